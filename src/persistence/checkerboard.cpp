#include "persistence/checkerboard.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "platform/image/qimage_bridge.h"

namespace persistence {

void FillCheckerboard(QPainter& painter, int width, int height, int cellWidth, int cellHeight,
                      std::uint32_t firstColor, std::uint32_t secondColor) {
    cellWidth = std::max(cellWidth, 1);
    cellHeight = std::max(cellHeight, 1);
    QImage tile(2 * cellWidth, 2 * cellHeight, QImage::Format_ARGB32);
    tile.fill(QColor::fromRgba(firstColor));
    {
        QPainter tilePainter(&tile);
        tilePainter.setCompositionMode(QPainter::CompositionMode_Source);
        const QColor second = QColor::fromRgba(secondColor);
        tilePainter.fillRect(0, 0, cellWidth, cellHeight, second);
        tilePainter.fillRect(cellWidth, cellHeight, cellWidth, cellHeight, second);
    }
    painter.save();
    painter.setBrushOrigin(0, 0);
    painter.fillRect(0, 0, width, height, QBrush(tile));
    painter.restore();
}

void DrawCheckerboardOnImage(image::Bitmap& bitmap, int cellWidth, int cellHeight,
                             std::uint32_t firstColor, std::uint32_t secondColor) {
    if (bitmap.empty()) {
        return;
    }
    QImage canvas = image::ToQImage(bitmap);
    {
        QPainter painter(&canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        FillCheckerboard(painter, bitmap.width, bitmap.height, cellWidth, cellHeight, firstColor,
                         secondColor);
    }
    bitmap = image::FromQImage(canvas);
}

}  // namespace persistence
