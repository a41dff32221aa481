// The toolbar's drawing: the cached picture of the whole bar, backgrounds and gradients, the
// eight button states, labels and their fonts, and the composition of button images and hit
// masks.

#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "framework/dialog_background.h"
#include "framework/dialog_impl.h"
#include "framework/toolbar.h"
#include "framework/toolbar_manager.h"
#include "platform/ui/resources.h"

namespace framework {

std::shared_ptr<const QImage> LoadToolImage(std::uint32_t id);

namespace {

constexpr std::uint32_t kStrDefaultFace = 2124;
constexpr std::uint32_t kStrEmptyBarFirst = 2172;
constexpr std::uint32_t kStrEmptyBarSecond = 2173;
constexpr int kFallbackPixelSize = 12;
constexpr int kHitAlphaThreshold = 3;
constexpr int kNormalState = 4;
constexpr int kCheckedState = 0;

QColor FromArgb(std::uint32_t argb) {
    return QColor::fromRgba(argb);
}

QRectF ToQt(const ToolRect& r) {
    return QRectF(r.left, r.top, r.Width(), r.Height());
}

// Draws the image onto the canvas at the offset. One larger than the canvas is shrunk into it:
// under an overlay the room keeps the offset on both sides and one pixel more, and the image
// goes one pixel further in; without an overlay the offset plays no part in the shrinking.
void DrawInto(QPainter& painter, const QImage& image, QPoint offset, QSize canvas,
              bool underOverlay) {
    if (image.width() <= canvas.width() - offset.x() &&
        image.height() <= canvas.height() - offset.y()) {
        painter.drawImage(offset, image);
        return;
    }
    const QPoint inset = underOverlay ? offset : QPoint(0, 0);
    const QSize room(canvas.width() - 2 * inset.x() - 2, canvas.height() - 2 * inset.y() - 2);
    if (room.width() <= 0 || room.height() <= 0) {
        return;
    }
    const QImage shrunk = image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(inset + QPoint(1, 1), shrunk);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pure steps, testable on their own

std::uint32_t ChooseButtonState(const ButtonStateInput& in) {
    std::uint32_t state;
    if (in.disabled) {
        state = in.checkedLook ? 3 : 7;
        if (!in.hasImage[state]) {
            state = 7;
        }
    } else if (in.pressed) {
        state = in.previousState == 6 || in.previousState == 4 ? 5 : 1;
    } else if (in.hot) {
        state = in.checkedLook ? 2 : 6;
        if (!in.hasImage[state]) {
            state = in.checkedLook ? kCheckedState : kNormalState;
        }
    } else {
        state = in.checkedLook ? kCheckedState : kNormalState;
    }
    if (!in.hasImage[state]) {
        state = kNormalState;
    }
    return state;
}

std::vector<std::uint8_t> BuildHitMask(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    std::vector<std::uint8_t> mask(static_cast<std::size_t>((h + 7) / 8) * w, 0);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (qAlpha(row[x]) >= kHitAlphaThreshold) {
                mask[static_cast<std::size_t>(y / 8) * w + x] |=
                    static_cast<std::uint8_t>(1u << (y % 8));
            }
        }
    }
    return mask;
}

bool HitMaskBit(const std::vector<std::uint8_t>& mask, int width, int x, int y) {
    if (x < 0 || y < 0 || x >= width) {
        return false;
    }
    const std::size_t at = static_cast<std::size_t>(y / 8) * width + x;
    return at < mask.size() && (mask[at] & (1u << (y % 8))) != 0;
}

int FitLabelHeight(const ToolRect& textRect, const std::function<LabelMeasurement(int)>& measure) {
    int size = 10, step = 10, best = 10;
    // Each size is tried at most once per direction change, and the step halves at every
    // change, so the search ends; the bound guards against sizes without a font, which move
    // the search on without turning it.
    for (int round = 0; round < 64 && step != 0 && size >= 1; ++round) {
        const LabelMeasurement measured = measure(size);
        if (measured.outcome == LabelMeasurement::Failed) {
            break;
        }
        if (measured.outcome == LabelMeasurement::Measured) {
            const bool fits =
                textRect.Width() > measured.width && textRect.Height() > measured.height;
            if (fits) {
                best = size;
                if (step < 0) {
                    step = step < -1 ? -step / 2 : -step;
                }
            } else if (step >= 1) {
                step = -(step / 2);
            }
        }
        size += step;
    }
    return best;
}

QImage ComposeStateImage(const QImage& image, const QImage* background, const QImage* overlay,
                         QPoint offset, QPoint overlayOffset) {
    const QSize canvas =
        background != nullptr ? background->size() : image.size() + QSize(offset.x(), offset.y());
    QImage composed(canvas, QImage::Format_ARGB32);
    composed.fill(Qt::transparent);
    QPainter painter(&composed);
    if (background != nullptr) {
        painter.drawImage(0, 0, *background);
    }
    DrawInto(painter, image, offset, canvas, overlay != nullptr);
    if (overlay != nullptr) {
        painter.drawImage(overlayOffset, *overlay);
    }
    painter.end();
    return composed;
}

// ---------------------------------------------------------------------------------------------
// Images and fonts

void CZFToolbar::ComposeImages(ToolButtonInfo& button) {
    std::vector<std::shared_ptr<const QImage>> backgrounds, overlays;
    ToolStateImages overlayOffsets{};
    if (button.imageSets[0] != 0) {
        Manager().GetImageSet(button.sourceId, static_cast<std::uint16_t>(button.imageSets[0]),
                              backgrounds);
        if (backgrounds.empty()) {
            backgrounds = SetImagesOfOwnDesc(button.imageSets[0]);
        }
    }
    if (button.imageSets[1] != 0) {
        Manager().GetImageTripleSet(button.sourceId,
                                    static_cast<std::uint16_t>(button.imageSets[1]), overlays,
                                    overlayOffsets);
        if (overlays.empty()) {
            overlays = TripleImagesOfOwnDesc(button.imageSets[1], overlayOffsets);
        }
    }
    for (int s = 0; s < kToolStateCount; ++s) {
        const ToolStateImage& state = button.stateImages[s];
        std::shared_ptr<const QImage> image = LoadToolImage(state.imageId);
        const auto background = s < static_cast<int>(backgrounds.size()) ? backgrounds[s] : nullptr;
        const auto overlay = s < static_cast<int>(overlays.size()) ? overlays[s] : nullptr;
        if (!image || (!background && !overlay)) {
            button.images[s] = image;
            continue;
        }
        const QImage composed =
            ComposeStateImage(*image, background.get(), overlay.get(), QPoint(state.x, state.y),
                              QPoint(overlayOffsets[s].x, overlayOffsets[s].y));
        button.images[s] = std::make_shared<const QImage>(std::move(composed));
    }
    if (!button.subItems.empty()) {
        ComposeSubItems(button);
        return;
    }
    if (const auto& normal = button.images[kNormalState]) {
        button.width = normal->width();
        button.height = normal->height();
    } else {
        button.width = button.hitRect.right;
        button.height = button.hitRect.bottom;
    }
    button.hitMask.clear();
    if (button.hitRect.IsEmpty() && button.images[kNormalState]) {
        button.hitMask = BuildHitMask(*button.images[kNormalState]);
    }
}

void CZFToolbar::ComposeSubItems(ToolButtonInfo& button) {
    int width = 0, height = 0;
    for (const ToolButtonSubItem& sub : button.subItems) {
        if (auto image = LoadToolImage(sub.states[kNormalState].imageId)) {
            width = std::max(width, sub.dx + image->width());
            height = std::max(height, sub.dy + image->height());
        }
    }
    for (int s = 0; s < kToolStateCount; ++s) {
        QImage composed(std::max(1, width), std::max(1, height), QImage::Format_ARGB32);
        composed.fill(Qt::transparent);
        QPainter painter(&composed);
        for (const ToolButtonSubItem& sub : button.subItems) {
            if (auto image = LoadToolImage(sub.states[s].imageId)) {
                painter.drawImage(sub.dx, sub.dy, *image);
            }
        }
        painter.end();
        button.images[s] = std::make_shared<const QImage>(std::move(composed));
    }
    button.width = width;
    button.height = height;
    button.hitRect = {0, 0, width, height};
    button.hitMask.clear();
}

std::vector<std::shared_ptr<const QImage>> CZFToolbar::SetImagesOfOwnDesc(std::uint32_t id) const {
    std::vector<std::shared_ptr<const QImage>> out;
    for (const ToolDescImageSet& set : ownDesc_.imageSets) {
        if (set.id == id) {
            for (std::uint32_t image : set.images) {
                out.push_back(LoadToolImage(image));
            }
        }
    }
    return out;
}

std::vector<std::shared_ptr<const QImage>> CZFToolbar::TripleImagesOfOwnDesc(
    std::uint32_t id, ToolStateImages& offsets) const {
    std::vector<std::shared_ptr<const QImage>> out;
    for (const ToolDescImageTripleSet& set : ownDesc_.tripleSets) {
        if (set.id == id) {
            offsets = set.images;
            for (const ToolStateImage& image : set.images) {
                out.push_back(LoadToolImage(image.imageId));
            }
        }
    }
    return out;
}

void CZFToolbar::MakeFonts() {
    const auto& values = ownDesc_.headerValues;
    const std::uint32_t faceId =
        values[kHeaderFontFace] != 0 ? values[kHeaderFontFace] : kStrDefaultFace;
    std::string face = ui::LoadString(faceId);
    QFont base = face.empty() ? QApplication::font() : QFont(QString::fromStdString(face));
    if (!face.empty() && !QFontInfo(base).exactMatch()) {
        base = QApplication::font();
    }
    base.setStyleStrategy(QFont::PreferAntialias);
    int best = 0;
    for (const ToolButtonInfo& b : buttons_) {
        if (b.label.empty()) {
            continue;
        }
        const QString text = QString::fromStdString(b.label);
        const int fit = FitLabelHeight(b.textRect, [&](int height) {
            QFont f = base;
            f.setPixelSize(height);
            const QRectF r = QFontMetricsF(f).boundingRect(QRectF(0, 0, 20000, 2000),
                                                           Qt::AlignLeft | Qt::AlignTop, text);
            return LabelMeasurement{LabelMeasurement::Measured, static_cast<int>(r.width() + 0.5),
                                    static_cast<int>(r.height() + 0.5)};
        });
        best = best == 0 ? fit : std::min(best, fit);
    }
    normalFont_ = base;
    normalFont_.setPixelSize(best >= 1 && best <= 99 ? best : kFallbackPixelSize);
    checkedFont_ = normalFont_;
    const std::uint32_t normalWeight = values[kHeaderNormalWeight];
    const std::uint32_t checkedWeight = values[kHeaderCheckedWeight];
    normalFont_.setWeight(normalWeight != 0
                              ? static_cast<QFont::Weight>(std::clamp<int>(normalWeight, 100, 900))
                              : QFont::Normal);
    checkedFont_.setWeight(
        checkedWeight != 0 ? static_cast<QFont::Weight>(std::clamp<int>(checkedWeight, 100, 900))
                           : QFont::Bold);
    hasFonts_ = true;
}

// ---------------------------------------------------------------------------------------------
// Painting

void CZFToolbar::DropCachedDrawing() {
    cachedDrawing_.reset();
    if (Exists()) {
        Invalidate();
    }
}

QImage CZFToolbar::RenderDrawing() {
    const ui::Size content = ContentSize();
    const QSize size(std::max(1, content.width + scrollX_), std::max(1, content.height + scrollY_));
    if (!cachedDrawing_ || cachedDrawing_->size() != size) {
        QImage drawing(size, QImage::Format_ARGB32_Premultiplied);
        drawing.fill(Qt::transparent);
        PaintDrawing(drawing);
        cachedDrawing_ = std::move(drawing);
    }
    return *cachedDrawing_;
}

void CZFToolbar::OnPaint(QPainter& painter, const ui::Rect& dirty) {
    ui::ControlBar::OnPaint(painter, dirty);
    const QImage drawing = RenderDrawing();
    const ui::Point origin = Origin();
    const ui::Size content = ContentSize();
    painter.save();
    painter.setClipRect(QRect(origin.x, origin.y, content.width, content.height));
    painter.drawImage(origin.x - scrollX_, origin.y - scrollY_, drawing);
    painter.restore();
}

void CZFToolbar::PaintDrawing(QImage& target) {
    QPainter painter(&target);
    if ((controlStyle_ & kToolbarDropDown) != 0) {
        PaintDropDown(painter, {target.width(), target.height()});
        return;
    }
    PaintBackground(painter, {target.width(), target.height()});
    if (buttons_.empty() && controls_.empty() && images_.empty() &&
        (barFlags_ & kBarFlagNoHint) == 0 && !IsWrapping()) {
        PaintHint(painter);
        return;
    }
    const QPoint shiftToStrip(scrollX_, scrollY_);
    std::vector<int> order = UncheckedGroupOrder();
    for (int i = 0; i < ButtonCount(); ++i) {
        if ((buttons_[i].style & ZFTBS_CHECKGROUP) != 0 &&
            (buttons_[i].style & kCheckedLook) != 0) {
            order.push_back(i);
        }
    }
    auto drawButton = [&](int i) {
        ToolButtonInfo& b = buttons_[i];
        if (!IsShownButton(b) ||
            (customising_ && highlightKind_ == kItemButton && InHighlightedGroup(i))) {
            return;
        }
        if ((controlStyle_ & kToolbarWrapable) == 0 && (b.style & ZFTBS_TRAILING) == 0 &&
            direction_ == 2) {
            if (b.x < scrollX_ || b.x + b.width - scrollX_ >= visibleLength_ + 1) {
                return;
            }
        }
        const ui::Point at = ToDisplay(b.x, b.y);
        DrawButtonAt(painter, b, {at.x + shiftToStrip.x(), at.y + shiftToStrip.y()}, hotItem_,
                     nullptr);
    };
    for (int i : order) {
        drawButton(i);
    }
    for (int i = 0; i < ItemCount(kItemImage); ++i) {
        const ToolImageInfo& m = images_[i];
        if (!Admits(m.modeMask) ||
            (customising_ && highlightKind_ == kItemImage && highlightIndex_ == i)) {
            continue;
        }
        const ui::Point at = ToDisplay(static_cast<int>(m.x), static_cast<int>(m.y));
        const QRectF box(at.x + scrollX_, at.y + scrollY_, m.width, m.height);
        if (m.image) {
            painter.drawImage(box, *m.image);
        } else if (customising_) {
            painter.setPen(Qt::black);
            painter.drawRect(box);
        }
    }
    if (customising_) {
        for (int i = 0; i < ItemCount(kItemControl); ++i) {
            const ToolControlInfo& c = controls_[i];
            ToolRect r;
            if (c.snapshot && GetItemRect(i, kItemControl, r)) {
                painter.drawImage(ToQt(r), *c.snapshot);
            }
        }
    }
    for (int i = 0; i < ButtonCount(); ++i) {
        if ((buttons_[i].style & ZFTBS_CHECKGROUP) == 0) {
            drawButton(i);
        }
    }
    PaintArrows(painter);
}

bool CZFToolbar::InHighlightedGroup(int index) const {
    if (highlightIndex_ == index) {
        return true;
    }
    const ToolButtonInfo* lit = Button(highlightIndex_);
    const ToolButtonInfo& b = buttons_[index];
    if (lit == nullptr || lit->groupOffset < 0 || b.groupOffset < 0) {
        return false;
    }
    return index - b.groupOffset == highlightIndex_ - lit->groupOffset;
}

void CZFToolbar::PaintChildBackground(QPainter& painter, const ui::Rect& screen) {
    const QImage drawing = RenderDrawing();
    const ui::Rect client = ScreenToClient(screen);
    const ui::Point origin = Origin();
    const QRect box(0, 0, client.Width(), client.Height());
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawImage(box, drawing,
                      QRect(client.left - origin.x + scrollX_, client.top - origin.y + scrollY_,
                            client.Width(), client.Height()));
    painter.restore();
}

void CZFToolbar::PaintBackground(QPainter& painter, ui::Size size) {
    const QRect area(0, 0, size.width, size.height);
    // A framework dialog, or any parent that paints its children's background (a container,
    // another bar), gives the part under the bar.
    ui::Window* parent = Parent();
    bool painted = false;
    if (parent != nullptr && (ui::SendMessage(parent, IsDialogImplMessage()) != 0 ||
                              ui::SendMessage(parent, DrawChildBackgroundMessage()) != 0)) {
        ui::Rect screen = WindowRect();
        painted = ui::SendMessage(parent, DrawChildBackgroundMessage(),
                                  reinterpret_cast<ui::WParam>(&painter),
                                  reinterpret_cast<ui::LParam>(&screen)) != 0;
    }
    if (!painted && (controlStyle_ & kToolbarDropDown) == 0) {
        painter.fillRect(area, QApplication::palette().color(QPalette::Window));
    }
    if (backgroundInUse_ >= 0 && backgroundInUse_ < static_cast<int>(backgrounds_.size())) {
        const BackgroundSet& set = backgrounds_[backgroundInUse_];
        if (set.tile && !set.tile->isNull()) {
            const int tw = set.tile->width(), th = set.tile->height();
            for (int y = 0, row = 0; y < size.height; y += th, ++row) {
                for (int x = 0; x < size.width; x += tw) {
                    const bool first = direction_ == 2 ? x == 0 : row == 0;
                    const QImage& tile = first && set.firstTile ? *set.firstTile : *set.tile;
                    painter.drawImage(x, y, tile);
                }
                if (direction_ == 2 && set.end) {
                    painter.drawImage(size.width - set.end->width(), y, *set.end);
                }
            }
            if (direction_ == 1 && set.end) {
                for (int x = 0; x < size.width; x += std::max(1, set.end->width())) {
                    painter.drawImage(x, size.height - set.end->height(), *set.end);
                }
            }
        }
    }
    for (const ToolDescColourEntry& g : gradients_) {
        if (!Admits(g.modeMask)) {
            continue;
        }
        const QRectF box(g.margins[0], g.margins[1], size.width - g.margins[0] - g.margins[2],
                         size.height - g.margins[1] - g.margins[3]);
        QPointF from = box.topLeft(), to = box.topRight();
        if (g.direction == 1) {
            to = box.bottomLeft();
        } else if (g.direction == 2) {
            to = box.bottomRight();
        } else if (g.direction == 3) {
            from = box.bottomLeft();
            to = box.topRight();
        }
        QLinearGradient gradient(from, to);
        gradient.setColorAt(0, FromArgb(g.colour1));
        gradient.setColorAt(1, FromArgb(g.colour2));
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(box, gradient);
        painter.restore();
    }
}

void CZFToolbar::PaintHint(QPainter& painter) {
    const QString first = QString::fromStdString(ui::LoadString(kStrEmptyBarFirst));
    const QString second = QString::fromStdString(ui::LoadString(kStrEmptyBarSecond));
    const QFont font = hasFonts_ ? checkedFont_ : QApplication::font();
    const QFontMetricsF metrics(font);
    const ui::Size client = ContentSize();
    const double h1 = metrics.height(), h2 = metrics.height();
    const double top = (client.height - h1 - h2 - 7) * 0.5;
    painter.setFont(font);
    painter.setPen(FromArgb(checkedText_));
    painter.drawText(QRectF(scrollX_, scrollY_ + top, client.width, h1 + 2), Qt::AlignCenter,
                     first);
    painter.drawText(QRectF(scrollX_, scrollY_ + top + h1 + 3, client.width, h2 + 2),
                     Qt::AlignCenter, second);
}

void CZFToolbar::PaintArrows(QPainter& painter) {
    const bool horizontal = direction_ != 1;
    const ui::Size client = ContentSize();
    int farEdge = 0;
    for (const ToolButtonInfo& b : buttons_) {
        if (IsShownButton(b) && (b.style & ZFTBS_TRAILING) == 0) {
            farEdge = std::max(farEdge, (horizontal ? b.x + b.width : b.y + b.height));
        }
    }
    forwardArrow_ = {};
    backArrow_ = {};
    if (farEdge - ScrollOffset() > visibleLength_ && wraps_.empty()) {
        if (auto arrow = ArrowImage(horizontal ? 3349 : 3348)) {
            const int x = horizontal ? visibleLength_ : (client.width - arrow->width()) / 2;
            const int y = horizontal ? (client.height - arrow->height()) / 2 : visibleLength_;
            forwardArrow_ = ui::Rect::FromSize({x, y}, {arrow->width(), arrow->height()});
            painter.drawImage(x + scrollX_, y + scrollY_, *arrow);
        }
    }
    if (ScrollOffset() > 0 && !IsWrapping()) {
        if (auto arrow = ArrowImage(horizontal ? 3350 : 3347)) {
            const int x = horizontal ? 1 : (client.width - arrow->width()) / 2;
            const int y = horizontal ? (client.height - arrow->height()) / 2 : 1;
            backArrow_ = ui::Rect::FromSize({x, y}, {arrow->width(), arrow->height()});
            painter.drawImage(x + scrollX_, y + scrollY_, *arrow);
        }
    }
}

void CZFToolbar::DrawButtonAt(QPainter& painter, ToolButtonInfo& b, ui::Point origin,
                              std::uint32_t hotCommand, const ToolRect* box) {
    if ((b.style & ZFTBS_HIDDEN) != 0) {
        return;
    }
    ButtonStateInput in;
    in.checkedLook = (b.style & kCheckedLook) != 0;
    in.disabled = (b.style & ZFTBS_DISABLED) != 0;
    if (hotCommand != 0 && b.command == hotCommand) {
        const Qt::MouseButtons down = QGuiApplication::mouseButtons();
        in.pressed = (down & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) != 0;
        in.hot = !in.pressed;
    }
    in.previousState = b.lastState;
    for (int s = 0; s < kToolStateCount; ++s) {
        in.hasImage[s] = b.images[s] != nullptr;
    }
    const std::uint32_t state = ChooseButtonState(in);
    b.lastState = state;
    QRectF target(origin.x, origin.y, b.width, b.height);
    double scale = 1.0;
    if (box != nullptr && (box->Width() < b.width || box->Height() < b.height) && b.width > 0 &&
        b.height > 0) {
        scale = std::min(static_cast<double>(box->Width()) / b.width,
                         static_cast<double>(box->Height()) / b.height);
        const int w = static_cast<int>(b.width * scale + 0.5);
        const int h = static_cast<int>(b.height * scale + 0.5);
        target =
            QRectF(box->left + (box->Width() - w) / 2, box->top + (box->Height() - h) / 2, w, h);
    }
    if (const auto& image = b.images[state]) {
        painter.drawImage(target, *image);
    }
    if (b.label.empty()) {
        return;
    }
    QRectF text(target.left() + b.textRect.left * scale, target.top() + b.textRect.top * scale,
                b.textRect.Width() * scale + 1, b.textRect.Height() * scale + 1);
    if (in.checkedLook) {
        text.translate(b.pressedTextOffset[0], b.pressedTextOffset[1]);
    }
    painter.setFont(in.checkedLook ? checkedFont_ : normalFont_);
    painter.setPen(FromArgb(in.disabled      ? disabledText_
                            : in.checkedLook ? checkedText_
                                             : normalText_));
    Qt::Alignment align = Qt::AlignVCenter;
    align |= (b.style & ZFTBS_TEXTNEAR) != 0  ? Qt::AlignLeft
             : (b.style & ZFTBS_TEXTFAR) != 0 ? Qt::AlignRight
                                              : Qt::AlignHCenter;
    painter.drawText(text, static_cast<int>(align) | Qt::TextDontClip,
                     QString::fromStdString(b.label));
}

}  // namespace framework
