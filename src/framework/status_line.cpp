#include "framework/status_line.h"

#include <algorithm>

#include "framework/main_frame.h"
#include "platform/ui/resources.h"

namespace framework {

void ZFSetStatusText(ui::Window* window, const std::string& text) {
    if (CZFMainFrame* frame = ZFFindMainFrame(window)) {
        frame->SetMessageText(text);
    }
}

void ZFSetStatusMessage(ui::Window* window, std::uint32_t stringId) {
    if (CZFMainFrame* frame = ZFFindMainFrame(window)) {
        frame->ShowPrompt(stringId);
    }
}

void ZFRestoreStatusText(ui::Window* window) {
    CZFMainFrame* frame = ZFFindMainFrame(window);
    if (frame == nullptr) {
        return;
    }
    if (!frame->SavedStatusText().empty()) {
        frame->SetMessageText(frame->SavedStatusText());
    } else {
        frame->ShowPrompt(0);  // the idle message
    }
}

namespace {

// Along one axis: where the visible part starts in the image, how far it is moved into the
// box, and how long it is.
struct Span {
    int source = 0, shift = 0, length = 0;
};

Span VisibleSpan(int imageLength, int boxLength, int sourceOffset) {
    Span span;
    if (sourceOffset < 0) {
        span.shift = -sourceOffset;
        span.length = std::min(imageLength, boxLength - span.shift);
    } else {
        span.source = sourceOffset;
        span.length = std::min(imageLength - sourceOffset, boxLength);
    }
    return span;
}

}  // namespace

void ZFDrawImagePart(QPainter& painter, const QImage& image, int x, int y, int width, int height,
                     int sourceX, int sourceY) {
    if (sourceX == 0 && sourceY == 0 && width == image.width() && height == image.height()) {
        painter.drawImage(x, y, image);
        return;
    }
    const Span across = VisibleSpan(image.width(), width, sourceX);
    const Span down = VisibleSpan(image.height(), height, sourceY);
    if (across.length < 1 || down.length < 1) {
        return;
    }
    const QImage part = image.copy(across.source, down.source, across.length, down.length)
                            .convertToFormat(QImage::Format_ARGB32);
    painter.drawImage(x + across.shift, y + down.shift, part);
}

}  // namespace framework
