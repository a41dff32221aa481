// The background of a dialog container: one picture under all bands, which the dialogs and
// controls inside it continue, and the placeholder text of bands without a dialog.

#include <QPainter>
#include <QPalette>
#include <QWidget>

#include "framework/dialog_container.h"
#include "framework/dialog_impl.h"

namespace framework {

namespace {

QColor FaceColour(const ui::Window& window) {
    return window.widget() != nullptr ? window.widget()->palette().color(QPalette::Window)
                                      : QPalette().color(QPalette::Window);
}

}  // namespace

const QImage& CZFDialogContainer::BackgroundImage() {
    const ui::Rect window = WindowRect();
    const QSize size(std::max(1, window.Width()), std::max({1, window.Height(), contentHeight_}));
    if (!background_.isNull() && background_.size() == size) {
        return background_;
    }
    background_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    background_.fill(FaceColour(*this));
    if (tileImage_ != nullptr && !tileImage_->isNull()) {
        QPainter painter(&background_);
        for (int y = 0; y < size.height(); y += tileImage_->height()) {
            for (int x = 0; x < size.width(); x += tileImage_->width()) {
                painter.drawImage(x, y, *tileImage_);
            }
        }
    }
    return background_;
}

bool CZFDialogContainer::DrawChildBackground(QPainter& painter, const ui::Rect& screen) {
    // Inside a framework dialog or another container, the background is theirs.
    ui::Window* parent = Parent();
    if (parent != nullptr) {
        if (CZFDialogContainer* outer = FromWindow(parent)) {
            return outer->DrawChildBackground(painter, screen);
        }
        if (ZFGetDialogImpl(parent) != nullptr) {
            parent->Send(DrawChildBackgroundMessage(), reinterpret_cast<ui::WParam>(&painter),
                         reinterpret_cast<ui::LParam>(&screen));
            return true;
        }
    }
    const ui::Rect client = ScreenToClient(screen);
    const QImage& image = BackgroundImage();
    painter.save();
    painter.drawImage(QRect(0, 0, client.Width(), client.Height()), image,
                      QRect(client.left, client.top, client.Width(), client.Height()));
    painter.restore();
    return true;
}

std::optional<QColor> CZFDialogContainer::GetBackgroundColour(ui::Window* window) {
    CZFDialogContainer* outermost = nullptr;
    for (ui::Window* w = window; w != nullptr; w = w->Parent()) {
        if (CZFDialogImpl* dialog = ZFGetDialogImpl(w); dialog != nullptr && w != window) {
            return dialog->Background().UniformColour(*dialog);
        }
        if (CZFDialogContainer* container = FromWindow(w)) {
            outermost = container;
        }
    }
    if (outermost == nullptr) {
        return std::nullopt;
    }
    if (outermost->tileImage_ == nullptr || outermost->tileImage_->isNull()) {
        return FaceColour(*outermost);
    }
    return SingleColourOf(*outermost->tileImage_);
}

void CZFDialogContainer::OnPaint(QPainter& painter, const ui::Rect& dirty) {
    (void)dirty;
    const ui::Rect client = ClientRect();
    painter.drawImage(QPoint(0, 0), BackgroundImage(), ui::ToQt(client));
    if (!sideImage_.isNull()) {
        for (int y = 0; y < client.Height(); y += std::max(1, sideImageHeight_)) {
            painter.drawImage(0, y, sideImage_);
        }
    }
    if (tabMode_ || captionFont_ == std::nullopt) {
        return;
    }
    painter.setFont(*captionFont_);
    painter.setPen(QColor(0, 0, 0));
    for (const BandRecord& band : bands_) {
        if (!band.Has(kBandPlaceholder) || band.dialog != nullptr || !IsShown(band)) {
            continue;
        }
        const int top = band.top - scrollPosition_ + (HasCaption(band) ? captionHeight_ : 0);
        const QRect area(0, top, client.Width(), band.height);
        if (!area.intersects(ui::ToQt(client))) {
            continue;
        }
        const QString text = painter.fontMetrics().elidedText(
            QString::fromStdString(placeholderText_), Qt::ElideRight, area.width());
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}

}  // namespace framework
