#include "converter/application/child_frame.h"

#include "resources/ids.h"

namespace converter {

Ck4vConvChildFrame::Ck4vConvChildFrame() {
    // File > Close closes the frame as its close box does.
    Commands().On(res::cmd::FileClose, [this] { OnClose(); });
}

void Ck4vConvChildFrame::OnUpdateFrameTitle() {
    CZFChildFrame::OnUpdateFrameTitle();
    if (MainFrame() != nullptr) {
        MainFrame()->OnUpdateFrameTitle();
    }
}

}  // namespace converter
