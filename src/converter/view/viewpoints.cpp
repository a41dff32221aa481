#include "converter/view/viewpoints.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/view/view.h"
#include "converter/view/viewpoint_dialogs.h"
#include "engine/zv_api.h"
#include "platform/base/format.h"
#include "platform/gfx/types.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

// A stored window whose height differs from the fitted one by less than this is kept as is.
constexpr float kHeightTolerance = 0.001f;

// Names are UTF-8 and compared as the user reads them: "Ärger" and "ärger" are one name.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

void ReplaceViewpointEntries(ui::Menu& popup, int newEntry,
                             const std::vector<Viewpoint>& viewpoints) {
    for (int i = newEntry - 1; i >= 0; --i) {
        popup.Remove(i);
    }
    if (viewpoints.empty()) {
        return;
    }
    popup.Insert(0, ui::MenuItem::Separator());
    const std::size_t listed = std::min(viewpoints.size(), kMaxListedViewpoints);
    for (std::size_t i = listed; i-- > 0;) {
        popup.Insert(
            0, ui::MenuItem::Command(res::cmd::ConvViewpointFirst + static_cast<ui::CommandId>(i),
                                     viewpoints[i].name));
    }
}

}  // namespace

void BuildViewpointMenu(ui::Menu& bar, const std::vector<Viewpoint>& viewpoints) {
    for (int i = 0; i < bar.Count(); ++i) {
        ui::Menu* popup = bar.SubMenu(i);
        if (popup == nullptr) {
            continue;
        }
        if (const int newEntry = popup->Find(res::cmd::ConvNewViewpoint); newEntry >= 0) {
            ReplaceViewpointEntries(*popup, newEntry, viewpoints);
        }
    }
}

CameraRecord FitViewpointToViewport(const CameraRecord& stored, View_* view, ui::Size viewport) {
    CameraRecord camera = stored;
    const gfx::Rect rect{0, 0, viewport.width, viewport.height};
    const float width = stored.window[1] - stored.window[0];
    float height = 0;
    if (ZVScaleByViewportAspect(view, &rect, width, &height) != base::kOk) {
        return camera;  // no viewport to fit to
    }
    if (std::fabs((stored.window[2] - stored.window[3]) - height) > kHeightTolerance) {
        const float centre = (stored.window[2] + stored.window[3]) / 2;
        camera.window[2] = centre + height / 2;
        camera.window[3] = centre - height / 2;
    }
    return camera;
}

std::string OfferedViewpointName(std::size_t storedCount) {
    return base::Format("#%u", static_cast<unsigned>(storedCount + 1));
}

int FindViewpointByName(const std::vector<Viewpoint>& viewpoints, const std::string& name) {
    for (std::size_t i = 0; i < viewpoints.size(); ++i) {
        if (SameNameIgnoringCase(viewpoints[i].name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// --- The view's viewpoint commands -----------------------------------------------------------

void Ck4vConvChildView::BuildViewpointMenus() {
    Ck4vConvDoc* document = GetDocument();
    CK4VConverterApp* app = CK4VConverterApp::Get();
    Ck4vConvMainFrame* frame = app != nullptr ? app->MainFrame() : nullptr;
    if (document == nullptr || frame == nullptr || !frame->GetMenu()) {
        return;
    }
    BuildViewpointMenu(*frame->GetMenu(), document->GetViewpoints());
}

void Ck4vConvChildView::GoToViewpoint(ui::CommandId id) {
    Ck4vConvDoc* document = GetDocument();
    if (document == nullptr || !player_ || id < res::cmd::ConvViewpointFirst) {
        return;
    }
    const std::size_t index = id - res::cmd::ConvViewpointFirst;
    const std::vector<Viewpoint>& viewpoints = document->GetViewpoints();
    if (index >= viewpoints.size()) {
        return;
    }
    player_->SetCamera(FitViewpointToViewport(viewpoints[index].camera, player_->EngineView(),
                                              player_->ViewportSize()));
}

void Ck4vConvChildView::OnNewViewpoint() {
    if (!player_) {
        return;
    }
    if (tool_ == nullptr) {
        // A viewpoint wizard's fit ends here while its hint still takes room from the view.
        // The view gets that room back first, and the fitted camera keeps its width there, as
        // a stored viewpoint does when it is recalled: the scene stays on the picture it was
        // fitted to, and what is stored is what the view shows.
        const CameraRecord fitted = player_->GetCamera();
        if (CloseViewpointHint()) {
            player_->SetCamera(
                FitViewpointToViewport(fitted, player_->EngineView(), player_->ViewportSize()));
        }
    }
    Viewpoint viewpoint;
    viewpoint.camera = player_->GetCamera();
    viewpoint.camera.flags = 0;
    NameAndStoreViewpoint(std::move(viewpoint));
}

bool Ck4vConvChildView::NameAndStoreViewpoint(Viewpoint viewpoint) {
    Ck4vConvDoc* document = GetDocument();
    if (document == nullptr) {
        return false;
    }
    std::vector<Viewpoint>& viewpoints = document->GetViewpoints();
    if (viewpoint.name.empty()) {
        viewpoint.name = OfferedViewpointName(viewpoints.size());
    }
    for (;;) {
        CNewPovDlg naming(viewpoint.name, this);
        if (naming.DoModal() != ui::kIdOk) {
            return false;
        }
        const int same = FindViewpointByName(viewpoints, viewpoint.name);
        if (same < 0) {
            viewpoints.push_back(std::move(viewpoint));
            break;
        }
        if (ui::MessageBox(this,
                           base::Format(ui::LoadString(res::str::ConvViewpointOverwrite),
                                        viewpoints[static_cast<std::size_t>(same)].name),
                           ui::kMbYesNo | ui::kMbIconQuestion, {},
                           res::str::ConvViewpointOverwrite) == ui::kIdYes) {
            viewpoints[static_cast<std::size_t>(same)] = std::move(viewpoint);
            break;
        }
    }
    document->SetModified(true);
    BuildViewpointMenus();
    return true;
}

void Ck4vConvChildView::OnDeleteViewpoint() {
    Ck4vConvDoc* document = GetDocument();
    if (document == nullptr) {
        return;
    }
    std::vector<Viewpoint>& viewpoints = document->GetViewpoints();
    CDelPovDlg dialog(viewpoints, this);
    if (dialog.DoModal() != ui::kIdOk) {
        return;
    }
    const std::int32_t chosen = dialog.Chosen();
    if (chosen >= 0 && static_cast<std::size_t>(chosen) < viewpoints.size()) {
        viewpoints.erase(viewpoints.begin() + chosen);
        document->SetModified(true);
        BuildViewpointMenus();
    }
}

}  // namespace converter
