#include "framework/toolbar_with_target.h"

namespace framework {

CZFToolbarWithCMDTarget::CZFToolbarWithCMDTarget(ui::Window* target) {
    SetCommandTarget(target);
}

ui::Window* CZFToolbarWithCMDTarget::SetCommandTarget(ui::Window* target) {
    target_ = target != nullptr ? target->Ref() : ui::WindowRef();
    return target;
}

ui::Window* CZFToolbarWithCMDTarget::GetCommandTarget() {
    if (ui::Window* target = target_.get()) {
        return target;
    }
    return CZFToolbar::GetCommandTarget();
}

void CZFToolbarWithCMDTarget::UpdateButtons(ui::CommandTarget& target, bool disableIfNoHandler) {
    ui::Window* stored = target_.get();
    CZFToolbar::UpdateButtons(stored != nullptr ? *stored : target, disableIfNoHandler);
}

}  // namespace framework
