#include "converter/application/main_frame.h"

#include "converter/application/app.h"
#include "converter/application/conversion_commands.h"
#include "converter/application/texture_paths_dialog.h"
#include "converter/player/player_control.h"
#include "engine/core/engine_root.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

constexpr std::uint32_t kSidePanelId = 2090;
constexpr ui::Rect kInitialFrameRect{80, 60, 80 + 1100, 60 + 760};

}  // namespace

Ck4vConvMainFrame::Ck4vConvMainFrame() {
    Commands().On(res::cmd::ConvConvertObject, [this] { ConvertSingleObjectCommand(false); });
    Commands().On(res::cmd::ConvConvertObjectBeside, [this] { ConvertSingleObjectCommand(true); });
    Commands().On(res::cmd::ConvConvertFolder, [this] { ConvertDirectoryCommand(false); });
    Commands().On(res::cmd::ConvConvertFolderInPlace, [this] { ConvertDirectoryCommand(true); });
    Commands().On(res::cmd::ConvTexturePaths, [this] { OnTexturePaths(); });
}

Ck4vConvMainFrame::~Ck4vConvMainFrame() {
    Destroy();
}

bool Ck4vConvMainFrame::LoadFrame(std::uint32_t resourceId) {
    if (!CreateFrame(kInitialFrameRect, ui::LoadString(res::str::AppTitle), nullptr, 0)) {
        return false;
    }
    SetDefaultMenu(ui::Resources::Get().LoadMenu(resourceId));
    if (auto keys = ui::Resources::Get().Accelerators(resourceId)) {
        SetAccelerators(*keys);
    }
    return true;
}

void Ck4vConvMainFrame::UpdateTitle(const std::string& documentName) {
    const std::string app = ui::LoadString(res::str::AppTitle);
    SetText(documentName.empty() ? app : app + " - " + documentName);
}

bool Ck4vConvMainFrame::CreateStatusBar() {
    if (!statusBar_.CreateStatusBar(*this)) {
        return false;
    }
    statusBar_.SetIndicators({ui::kIdSeparator, res::str::IndicatorCaps, res::str::IndicatorNum,
                              res::str::IndicatorScroll});
    return true;
}

void Ck4vConvMainFrame::CreateDockedPanes() {
    // The side panel waits hidden at the right edge until a panel is put into it.
    EnableDocking(ui::kBarAlignRight);
    if (container_.CreateBar(*this, ui::kStyleChild, ui::kBarAlignRight, kSidePanelId)) {
        container_.SetText("MatDB");
        DockControlBar(container_, ui::kIdDockBarRight);
        ui::FrameWindow::ShowControlBar(container_, false);
    }
    // The player instance of the frame shares the engine, so that a view's player can.
    auto player = std::make_unique<CPlayerControl>();
    if (player->AttachEngine(CurrentRoot()) == base::kOk) {
        playerObject_ = std::move(player);
    }
    RecalcLayout();
}

void Ck4vConvMainFrame::OnDestroy() {
    if (playerObject_) {
        playerObject_->AttachEngine(nullptr);
        playerObject_.reset();
    }
    CZFMainFrame::OnDestroy();
}

void Ck4vConvMainFrame::OnTexturePaths() {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    if (app == nullptr) {
        return;
    }
    CConversionSettings& settings = app->GetConversionSettings();
    std::vector<std::string> paths = settings.GetTexturePaths();
    CdlgTexturePaths dialog(paths, this);
    if (dialog.DoModal() == ui::kIdOk) {
        settings.SetTexturePaths(paths);
    }
}

void Ck4vConvMainFrame::ConvertSingleObjectCommand(bool beside) {
    RunSingleObjectConversion(this, beside);
}

void Ck4vConvMainFrame::ConvertDirectoryCommand(bool inPlace) {
    RunDirectoryConversion(this, inPlace);
}

}  // namespace converter
