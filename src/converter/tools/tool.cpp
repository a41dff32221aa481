#include "converter/tools/tool.h"

#include <QCursor>

#include "converter/player/player_control.h"

namespace converter {

CToolImpl::CToolImpl(CPlayerControl* control, std::int32_t toolMode, std::uint32_t commandId,
                     std::optional<Qt::CursorShape> cursor)
    : control_(control), commandId_(commandId) {
    if (control_ == nullptr) {
        return;
    }
    if (cursor) {
        const QCursor shape(*cursor);
        control_->SetToolCursor(&shape);
    } else {
        control_->SetToolMode(toolMode);
    }
}

CToolImpl::~CToolImpl() {
    // The control goes back to navigating, with its own cursor.
    if (control_ != nullptr) {
        control_->SetToolCursor(nullptr);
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
