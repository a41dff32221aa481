#pragma once
// The main frame's status line as windows inside it write to it, and the drawing of a clipped
// part of an image. A window outside any main frame writes nowhere.

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <string>

namespace ui {
class Window;
}

namespace framework {

// Shows the text in the status line of the main frame that holds the window.
void ZFSetStatusText(ui::Window* window, const std::string& text);
// The same with a string resource: its status part, before the line feed.
void ZFSetStatusMessage(ui::Window* window, std::uint32_t stringId);
// Shows the frame's saved status text again, or the idle message when none is saved.
void ZFRestoreStatusText(ui::Window* window);

// Draws the part of the image that falls into the box (x, y, width, height) when the image is
// shifted by (sourceX, sourceY): a negative source offset moves the picture right or down in
// the box, a positive one starts it that far into the image. Nothing when no pixel falls in.
void ZFDrawImagePart(QPainter& painter, const QImage& image, int x, int y, int width, int height,
                     int sourceX, int sourceY);

}  // namespace framework
