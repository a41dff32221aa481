#include "dbui/plant_image_buttons.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

#include "dbui/range_display.h"
#include "dbui/resource_image.h"

namespace dbui {

void SetAllStates(framework::CZFImageButton& button, const QImage& picture) {
    QImage images[framework::CZFImageButton::kStateCount];
    for (QImage& image : images) {
        image = picture;
    }
    button.SetImages(images);
}

// Lets the button paint itself, then writes the caption over it.
class CZFImageTextButton::CaptionPainter final : public QObject {
  public:
    explicit CaptionPainter(const std::string& caption) : caption_(caption) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || event->type() != QEvent::Paint || painting_) {
            return false;
        }
        // The widget paints first; this filter lets the nested delivery through.
        painting_ = true;
        QCoreApplication::sendEvent(widget, event);
        painting_ = false;
        if (!caption_.empty()) {
            QPainter painter(widget);
            painter.setPen(QColor(255, 0, 0));
            painter.setBackgroundMode(Qt::TransparentMode);
            painter.drawText(widget->rect(), Qt::AlignCenter | Qt::TextSingleLine,
                             QString::fromStdString(caption_));
        }
        return true;
    }

  private:
    const std::string& caption_;
    bool painting_ = false;
};

CZFImageTextButton::CZFImageTextButton() = default;

CZFImageTextButton::~CZFImageTextButton() {
    if (painter_ != nullptr && widget() != nullptr) {
        widget()->removeEventFilter(painter_.get());
    }
}

bool CZFImageTextButton::LoadPictureFile(const std::string& path) {
    QImage picture;
    if (!picture.load(QString::fromStdString(path))) {
        return false;
    }
    return SetPicture(picture);
}

bool CZFImageTextButton::SetPicture(const QImage& picture) {
    if (picture.isNull()) {
        return false;
    }
    const bool tooLarge = !fitSize_.isEmpty() && (picture.width() > fitSize_.width() ||
                                                  picture.height() > fitSize_.height());
    SetAllStates(*this,
                 tooLarge ? picture.scaled(fitSize_, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                          : picture);
    return true;
}

void CZFImageTextButton::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    Invalidate();
}

void CZFImageTextButton::OnAttached() {
    framework::CZFImageButton::OnAttached();
    if (painter_ == nullptr && widget() != nullptr) {
        painter_ = std::make_unique<CaptionPainter>(caption_);
        widget()->installEventFilter(painter_.get());
    }
}

void CZFCustomImageButton::SetPicture(const QImage& picture) {
    SetAllStates(*this, picture);
}

void CZFDimImageButton::ShowImage(std::uint32_t imageId, bool dimmed) {
    SetAllStates(*this, ProgramImage(imageId));
    if (dimmed) {
        Dim();
    }
}

void CZFDimImageButton::Dim() {
    QImage images[kStateCount];
    for (int i = 0; i < kStateCount; ++i) {
        images[i] = StateImage(i);
        DimImage(images[i]);
    }
    SetImages(images);
}

}  // namespace dbui
