#include "dbui/range_display.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "dbui/resource_image.h"

namespace dbui {

namespace {

const QColor kFadeColour(255, 255, 255, 0xC0);

void Fade(QPainter& painter, int left, int right, int height) {
    if (right > left) {
        painter.fillRect(QRect(left, 0, right - left, height), kFadeColour);
    }
}

}  // namespace

void DimImage(QImage& image) {
    if (image.isNull()) {
        return;
    }
    const QImage::Format format = image.format();
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        painter.fillRect(image.rect(), kFadeColour);
    }
    image = image.convertToFormat(format);
}

QImage FadeOutsideRange(const QImage& image, double fromPercent, double toPercent) {
    if (image.isNull()) {
        return {};
    }
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawImage(0, 0, image);
    const int width = image.width();
    const auto pixel = [width](double percent) {
        return std::clamp(static_cast<int>(std::lround(percent * width / 100.0)), 0, width);
    };
    const int from = pixel(fromPercent);
    const int to = pixel(toPercent);
    if (fromPercent <= toPercent) {
        // A start on the first pixel is the image's edge: nothing lies before it.
        if (from > 1) {
            Fade(painter, 0, from, image.height());
        }
        Fade(painter, to, width, image.height());
    } else {
        Fade(painter, to, from, image.height());
    }
    painter.end();
    return result.convertToFormat(QImage::Format_ARGB32);
}

void CBmpRangeDisplay::SetImage(std::uint32_t imageId) {
    shown_ = QImage();
    source_ = ProgramImage(imageId);
    Show();
}

void CBmpRangeDisplay::SetRange(double fromPercent, double toPercent) {
    shown_ = FadeOutsideRange(source_, fromPercent, toPercent);
    Show();
}

void CBmpRangeDisplay::Show() {
    if (auto* label = As<QLabel>()) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setPixmap(shown_.isNull() ? QPixmap() : QPixmap::fromImage(shown_));
        Invalidate();
    }
}

}  // namespace dbui
