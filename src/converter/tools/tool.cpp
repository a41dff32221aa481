#include "converter/tools/tool.h"

#include <QCursor>
#include <QPixmap>

#include "converter/player/player_control.h"
#include "framework/toolbar_manager.h"
#include "platform/ui/resources.h"

namespace converter {

namespace {

constexpr int kCursorSize = 32;
constexpr int kCursorTip = 1;  // the arrow's tip in every cursor picture

}  // namespace

CToolImpl::CToolImpl(CPlayerControl* control, std::int32_t toolMode, std::uint32_t commandId,
                     std::uint32_t cursorImage)
    : control_(control), commandId_(commandId) {
    if (control_ == nullptr) {
        return;
    }
    if (cursorImage != 0) {
        const QImage image = ui::Resources::Get().Image(cursorImage, {kCursorSize, kCursorSize});
        // Without its picture the tool still shows that it is active.
        cursor_ = image.isNull() ? QCursor(Qt::CrossCursor)
                                 : QCursor(QPixmap::fromImage(image), kCursorTip, kCursorTip);
        control_->SetToolCursor(&*cursor_);
    } else {
        control_->SetToolMode(toolMode);
    }
}

CToolImpl::~CToolImpl() {
    if (commandId_ != 0) {
        framework::ZFGetToolBarManager().SetCommandButtonStyle(commandId_, false);
    }
    // The control goes back to navigating, with its own cursor.
    if (control_ != nullptr) {
        control_->SetToolCursor(nullptr);
        control_->SetToolMode(kToolModeNavigate);
    }
}

void CToolImpl::Release() {
    if (control_ != nullptr) {
        control_->SetToolMode(kToolModeNavigate);
    }
}

bool CToolWithClickOnLButtonUp::QueryState(int kind, bool set) {
    if (kind != 1) {
        return false;
    }
    if (set) {
        pressed_ = true;
        return true;
    }
    return std::exchange(pressed_, false);
}

}  // namespace converter
