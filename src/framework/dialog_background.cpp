#include "framework/dialog_background.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

#include "framework/dialog_container.h"
#include "framework/dialog_impl.h"
#include "platform/ui/resources.h"

namespace framework {

namespace {

QImage LoadImage(std::uint32_t id, std::uint32_t defaultId) {
    if (id == 0) {
        return {};
    }
    return ui::Resources::Get().Image(id == 1 ? defaultId : id);
}

// The nearest window above whose background the dialog continues: a framework dialog or a
// dialog container; null when there is none.
ui::Window* BackgroundHost(const CZFDialogImpl& dialog) {
    for (ui::Window* w = dialog.Parent(); w != nullptr; w = w->Parent()) {
        if (ZFGetDialogImpl(w) != nullptr || CZFDialogContainer::FromWindow(w) != nullptr) {
            return w;
        }
    }
    return nullptr;
}

QColor WindowColour(const CZFDialogImpl& dialog) {
    return dialog.widget() != nullptr ? dialog.widget()->palette().color(QPalette::Window)
                                      : QPalette().color(QPalette::Window);
}

}  // namespace

ui::MessageId DrawChildBackgroundMessage() {
    return ui::RegisterMessage("ZF_WM_DRAW_CHILD_BACKGROUND");
}

ui::MessageId BandIsStandardMessage() {
    return ui::RegisterMessage("wmZFDC_BandIsStandard");
}

void CZFDialogBackground::SetImages(std::uint32_t tileId, std::uint32_t bandId,
                                    std::uint32_t smallBandId) {
    SetImages(LoadImage(tileId, kDefaultTileImage), bandId == 1 ? QImage() : LoadImage(bandId, 0),
              LoadImage(smallBandId, kDefaultSmallBandImage));
    standardBand_ = smallBandId == 1 || smallBandId == kDefaultSmallBandImage;
}

void CZFDialogBackground::SetImages(QImage tile, QImage band, QImage smallBand) {
    tile_ = std::move(tile);
    band_ = std::move(band);
    smallBand_ = std::move(smallBand);
    standardBand_ = false;
    cache_ = QImage();
    state_ = State::Unknown;
}

bool CZFDialogBackground::SetStandardBand(bool standard) {
    if (standard == standardBand_) {
        return false;
    }
    standardBand_ = standard;
    smallBand_ = standard ? LoadImage(kDefaultSmallBandImage, 0) : QImage();
    DropCache();
    // A band makes a plain background patterned (and its loss may make it plain again): the
    // colour is found anew.
    state_ = State::Unknown;
    return true;
}

std::optional<QColor> CZFDialogBackground::UniformColour(const CZFDialogImpl& dialog) {
    if (state_ == State::Uniform) {
        return colour_;
    }
    if (HasBand()) {
        state_ = State::Mixed;
        return std::nullopt;
    }
    ui::Window* host = BackgroundHost(dialog);
    if (CZFDialogImpl* parent = ZFGetDialogImpl(host)) {
        return parent->Background().UniformColour(*parent);
    }
    if (host != nullptr) {
        return CZFDialogContainer::GetBackgroundColour(host);
    }
    // The top framework dialog decides.
    if (state_ == State::Mixed) {
        return std::nullopt;
    }
    if (tile_.isNull()) {
        colour_ = WindowColour(dialog);
        state_ = State::Uniform;
        return colour_;
    }
    const std::optional<QColor> single = SingleColourOf(tile_);
    state_ = single ? State::Uniform : State::Mixed;
    if (single) {
        colour_ = *single;
    }
    return single;
}

std::optional<QColor> SingleColourOf(const QImage& image) {
    if (image.isNull()) {
        return std::nullopt;
    }
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (row[x] != first) {
                return std::nullopt;
            }
        }
    }
    return QColor::fromRgba(first);
}

const QImage& CZFDialogBackground::Composed(const CZFDialogImpl& dialog) {
    const ui::Rect client = dialog.ClientRect();
    const QSize size(std::max(1, client.Width()), std::max(1, client.Height()));
    if (!cache_.isNull() && cache_.size() == size) {
        return cache_;
    }
    cache_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&cache_);
    ui::Window* host = BackgroundHost(dialog);
    CZFDialogImpl* parent = ZFGetDialogImpl(host);
    CZFDialogContainer* container =
        parent == nullptr ? CZFDialogContainer::FromWindow(host) : nullptr;
    const bool continuesParent =
        parent != nullptr && dialog.TemplateId() != 0 && (dialog.Style() & ui::kStyleChild) != 0;
    const bool continuesContainer = container != nullptr && dialog.TemplateId() != 0;
    bool painted = false;
    if (continuesContainer) {
        painted = container->DrawChildBackground(painter, dialog.ClientToScreen(client));
    } else if (continuesParent) {
        painted = parent->Background().Draw(*parent, painter,
                                            parent->ScreenToClient(dialog.ClientToScreen(client)));
    }
    if (!painted) {
        painter.fillRect(cache_.rect(), WindowColour(dialog));
        if (!tile_.isNull()) {
            for (int y = 0; y < size.height(); y += tile_.height()) {
                for (int x = 0; x < size.width(); x += tile_.width()) {
                    painter.drawImage(x, y, tile_);
                }
            }
        }
    }
    if (!band_.isNull()) {
        for (int y = 0; y < size.height(); y += band_.height()) {
            painter.drawImage(0, y, band_);
        }
    }
    if (!smallBand_.isNull()) {
        painter.drawImage(0, 0, smallBand_);
    }
    return cache_;
}

bool CZFDialogBackground::Draw(const CZFDialogImpl& dialog, QPainter& painter,
                               const ui::Rect& client) {
    if (noBackground_) {
        return false;
    }
    const QRect target(0, 0, client.Width(), client.Height());
    if (auto colour = UniformColour(dialog)) {
        painter.fillRect(target, *colour);
        return true;
    }
    painter.drawImage(target, Composed(dialog),
                      QRect(client.left, client.top, client.Width(), client.Height()));
    return true;
}

}  // namespace framework
