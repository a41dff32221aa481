#include "framework/caption_button.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include "framework/dialog_container_messages.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"

namespace framework {

namespace {

// Room the sub-band chooser takes at the right end of the caption.
constexpr int kChooserWidth = 18;
constexpr int kArrowMargin = 4;

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The pop-up entries that stand for sub-bands start here.
constexpr ui::CommandId kFirstSubBandCommand = 1;

}  // namespace

CZFDlgExpandButton::CZFDlgExpandButton(const QFont* captionFont, const QFont* smallFont,
                                       ui::Point textOffset)
    : captionFont_(captionFont), smallFont_(smallFont), textOffset_(textOffset) {}

CZFDlgExpandButton::~CZFDlgExpandButton() {
    Destroy();
}

void CZFDlgExpandButton::SetCaption(int index, BandId id) {
    index_ = index;
    id_ = id;
    title_ = FirstLine(ui::LoadString(BandCaptionStringId(id)));
    secondText_ = BandTabLabelStringId(id) != 0 ? ui::LoadString(BandTabLabelStringId(id)) : "";
    if (secondText_ == title_) {
        secondText_.clear();  // a group named as its band says nothing more
    }
    group_ = id;
    InvalidateCache();
}

void CZFDlgExpandButton::SetImages(const Images& images) {
    images_ = images;
    InvalidateCache();
}

void CZFDlgExpandButton::SetFonts(const QFont* captionFont, const QFont* smallFont,
                                  ui::Point textOffset) {
    captionFont_ = captionFont;
    smallFont_ = smallFont;
    textOffset_ = textOffset;
    InvalidateCache();
}

void CZFDlgExpandButton::SetExpanded(bool expanded) {
    const std::uint32_t state = expanded ? (state_ | kStateExpanded) : (state_ & ~kStateExpanded);
    if (state != state_) {
        state_ = state;
        InvalidateCache();
    }
}

void CZFDlgExpandButton::SetAfterVariableBand(bool after) {
    state_ = after ? (state_ | kStateAfterVariableBand) : (state_ & ~kStateAfterVariableBand);
}

void CZFDlgExpandButton::SetStyle(std::uint32_t style) {
    if (style != style_) {
        style_ = style;
        InvalidateCache();
    }
}

void CZFDlgExpandButton::SetNoToggle() {
    noToggle_ = true;
    style_ &= ~kStyleToggles;
    InvalidateCache();
}

void CZFDlgExpandButton::SetPropertyMark(bool mark) {
    if (mark != propertyMark_) {
        propertyMark_ = mark;
        InvalidateCache();
    }
}

void CZFDlgExpandButton::SetSubBands(std::vector<BandId> ids, int selection) {
    subBands_ = std::move(ids);
    selection_ = selection >= 0 && selection < static_cast<int>(subBands_.size()) ? selection : -1;
    InvalidateCache();
}

void CZFDlgExpandButton::SelectSubBand(int i) {
    if (i < 0 || i >= static_cast<int>(subBands_.size()) || Parent() == nullptr) {
        return;
    }
    selection_ = i;
    SetExpanded(true);
    ui::Window* parent = Parent();
    parent->Send(kMsgExpandBand, 1, index_);
    parent->Send(kMsgSelectSubBand, subBands_[static_cast<std::size_t>(i)], index_);
}

void CZFDlgExpandButton::ReselectSubBand() {
    if (selection_ >= 0 && Parent() != nullptr) {
        Parent()->Send(kMsgSelectSubBand, subBands_[static_cast<std::size_t>(selection_)], index_);
    }
}

void CZFDlgExpandButton::ShowDropMark(const std::string& text) {
    dropMark_ = text;
    InvalidateCache();
}

void CZFDlgExpandButton::ClearDropMark() {
    dropMark_.clear();
    InvalidateCache();
}

std::uint32_t CZFDlgExpandButton::HelpIdAt(ui::Point client) const {
    return ClientRect().Contains(client) ? BandCaptionStringId(id_) : 0;
}

void CZFDlgExpandButton::InvalidateCache() {
    if (Exists()) {
        Invalidate();
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse

ui::Rect CZFDlgExpandButton::SubBandChooserRect() const {
    const ui::Rect client = ClientRect();
    if (subBands_.size() < 2) {
        return {};
    }
    return {client.right - kChooserWidth, client.top, client.right, client.bottom};
}

void CZFDlgExpandButton::OnMouseDown(const ui::MouseEvent& e) {
    if (e.button != ui::kLeftButton) {
        return;
    }
    ui::Window* parent = Parent();
    if (parent != nullptr) {
        // The edge of the band above may lie under the caption's top pixels.
        DialogMousePoint point{e.screen.x, e.screen.y, e.buttons};
        parent->Send(ParentIsDialogContainerMessage(), kPassButtonDown,
                     reinterpret_cast<ui::LParam>(&point));
        if (ui::Window::GetCapture() == parent) {
            return;
        }
    }
    pressed_ = true;
    dragging_ = false;
    tearOffAsked_ = false;
    pressScreen_ = e.screen;
    SetCapture();
}

void CZFDlgExpandButton::OnMouseMove(const ui::MouseEvent& e) {
    if (!pressed_) {
        if (Parent() != nullptr) {
            DialogMousePoint point{e.screen.x, e.screen.y, e.buttons};
            Parent()->Send(ParentIsDialogContainerMessage(), kPassMouseMove,
                           reinterpret_cast<ui::LParam>(&point));
        }
        return;
    }
    if (!dragging_ && ui::IsBeyondDragThreshold(pressScreen_, e.screen)) {
        dragging_ = true;
        SetCursor(ui::CursorShape::SizeAll);
    }
    // Out of its container the band leaves it, and the drag goes on with what takes it.
    if (dragging_ && !tearOffAsked_ && Parent() != nullptr &&
        !Parent()->WindowRect().Contains(e.screen)) {
        tearOffAsked_ = true;
        TearOff(e.screen);
    }
}

void CZFDlgExpandButton::OnMouseUp(const ui::MouseEvent& e) {
    if (!pressed_ || e.button != ui::kLeftButton) {
        return;
    }
    const bool dragged = dragging_;
    pressed_ = false;
    dragging_ = false;
    ReleaseCapture();
    SetCursor(ui::CursorShape::Arrow);
    ui::Window* parent = Parent();
    if (parent == nullptr) {
        return;
    }
    if (dragged) {
        // Let go outside its container, the band leaves it.
        if (!tearOffAsked_ && !parent->WindowRect().Contains(e.screen)) {
            TearOff(e.screen);
        }
        return;
    }
    if (SubBandChooserRect().Contains(e.pos)) {
        ChooseSubBand();
    } else if (Toggles()) {
        Toggle();
    }
}

void CZFDlgExpandButton::OnCaptureLost(Window* newOwner) {
    (void)newOwner;
    pressed_ = false;
    dragging_ = false;
}

void CZFDlgExpandButton::Toggle() {
    const bool expand = !IsExpanded();
    SetExpanded(expand);
    Parent()->Send(kMsgExpandBand, expand ? 1 : 0, index_);
}

void CZFDlgExpandButton::ChooseSubBand() {
    auto menu = std::make_shared<ui::Menu>();
    for (std::size_t i = 0; i < subBands_.size(); ++i) {
        ui::MenuItem item =
            ui::MenuItem::Command(kFirstSubBandCommand + static_cast<ui::CommandId>(i),
                                  FirstLine(ui::LoadString(BandCaptionStringId(subBands_[i]))));
        item.checked = static_cast<int>(i) == selection_;
        menu->Append(std::move(item));
    }
    const ui::Rect chooser = ClientToScreen(SubBandChooserRect());
    const ui::CommandId chosen =
        ui::TrackPopupMenu(menu, {chooser.left, chooser.bottom}, nullptr, true);
    if (chosen >= kFirstSubBandCommand) {
        SelectSubBand(static_cast<int>(chosen - kFirstSubBandCommand));
    }
}

void CZFDlgExpandButton::TearOff(ui::Point screen) {
    TearOffRequest request{screen.x, screen.y, index_, -1};
    Parent()->Send(kMsgTearOff, 0, reinterpret_cast<ui::LParam>(&request));
}

// ---------------------------------------------------------------------------------------------
// Painting

void CZFDlgExpandButton::OnPaint(QPainter& painter, const ui::Rect&) {
    const ui::Rect client = ClientRect();
    PaintBar(painter, client);
    PaintTexts(painter, client);
}

void CZFDlgExpandButton::PaintBar(QPainter& painter, const ui::Rect& client) const {
    const QRect area = ui::ToQt(client);
    const QImage* bar = images_[IsExpanded() ? kImageExpandedBar : kImageCollapsedBar];
    if (bar == nullptr || bar->isNull()) {
        bar = images_[kImageExpandedBar];
    }
    if (bar != nullptr && !bar->isNull()) {
        painter.drawImage(area, *bar);
    } else {
        const QPalette palette = widget()->palette();
        painter.fillRect(area, palette.color(QPalette::Mid));
    }
    if (!dropMark_.empty()) {
        painter.fillRect(area.adjusted(1, 1, -1, -1), QColor(255, 255, 255, 90));
    }
    // The arrow says which way a click goes: down to open, up to close.
    const QImage* arrow = images_[IsExpanded() ? kImageExpandedArrow : kImageCollapsedArrow];
    const int size = std::max(4, client.Height() - 2 * kArrowMargin);
    const QRect arrowArea(client.left + kArrowMargin, client.top + kArrowMargin, size, size);
    if (!Toggles()) {
        return;
    }
    if (arrow != nullptr && !arrow->isNull()) {
        painter.drawImage(arrowArea, *arrow);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255));
    const QPointF c = QRectF(arrowArea).center();
    const qreal r = size / 3.0;
    const QPolygonF triangle =
        IsExpanded()
            ? QPolygonF(
                  {{c.x() - r, c.y() + r / 2}, {c.x() + r, c.y() + r / 2}, {c.x(), c.y() - r}})
            : QPolygonF(
                  {{c.x() - r, c.y() - r / 2}, {c.x() + r, c.y() - r / 2}, {c.x(), c.y() + r}});
    painter.drawPolygon(triangle);
}

void CZFDlgExpandButton::PaintTexts(QPainter& painter, const ui::Rect& client) const {
    const QFont font = captionFont_ != nullptr ? *captionFont_ : widget()->font();
    const int textLeft = client.left + client.Height() + textOffset_.x;
    const ui::Rect chooser = SubBandChooserRect();
    const int textRight = chooser.IsEmpty() ? client.right - kArrowMargin : chooser.left;
    QRect textArea(textLeft, client.top + textOffset_.y, std::max(0, textRight - textLeft),
                   client.Height() - textOffset_.y);
    painter.setPen(QColor(255, 255, 255));
    painter.setFont(font);
    // A band of several sub-bands is called by the one it shows.
    std::string title = dropMark_.empty() ? title_ : dropMark_;
    if (selection_ >= 0 && dropMark_.empty()) {
        const std::string sub = FirstLine(
            ui::LoadString(BandCaptionStringId(subBands_[static_cast<std::size_t>(selection_)])));
        if (!sub.empty()) {
            title = sub;
        }
    }
    const QFontMetrics metrics(font);
    const QString shown =
        metrics.elidedText(QString::fromStdString(title), Qt::ElideRight, textArea.width());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (!secondText_.empty() && smallFont_ != nullptr) {
        painter.setFont(*smallFont_);
        const int used = metrics.horizontalAdvance(shown) + kArrowMargin * 2;
        textArea.setLeft(textArea.left() + used);
        const QFontMetrics small(*smallFont_);
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         small.elidedText(QString::fromStdString(secondText_), Qt::ElideRight,
                                          textArea.width()));
    }
    if (!chooser.IsEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255));
        const QPointF c = QRectF(ui::ToQt(chooser)).center();
        painter.drawPolygon(
            QPolygonF({{c.x() - 4, c.y() - 2}, {c.x() + 4, c.y() - 2}, {c.x(), c.y() + 3}}));
    }
    if (propertyMark_) {
        painter.setBrush(QColor(255, 200, 40));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(textRight - 6, client.top + client.Height() / 2.0), 3, 3);
    }
}

}  // namespace framework
