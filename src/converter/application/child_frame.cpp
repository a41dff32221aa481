#include "converter/application/child_frame.h"

#include "converter/application/main_frame.h"
#include "platform/ui/document.h"
#include "resources/ids.h"

namespace converter {

Ck4vConvChildFrame::Ck4vConvChildFrame() {
    // File > Close closes the frame as its close box does.
    Commands().On(res::cmd::FileClose, [this] { OnClose(); });
}

void Ck4vConvChildFrame::OnUpdateFrameTitle() {
    CZFChildFrame::OnUpdateFrameTitle();
    if (auto* main = dynamic_cast<Ck4vConvMainFrame*>(MainFrame())) {
        ui::Document* document = GetActiveDocument();
        main->UpdateTitle(document != nullptr ? document->Title() : std::string());
    }
}

}  // namespace converter
