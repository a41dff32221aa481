#include "converter/view/statistics_commands.h"

#include "converter/application/app.h"
#include "converter/application/conversion_progress.h"
#include "converter/document/conversion_job.h"
#include "converter/document/document.h"
#include "converter/view/statistics_dialog.h"
#include "platform/base/format.h"
#include "platform/base/xdg_folders.h"
#include "platform/ui/application.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

std::filesystem::path StatisticsScratchFolder() {
    return base::UserFolder(base::XdgFolder::Cache) / "Tempor\xC3\xA4re Objekte";
}

void ShowStatisticsOfChosenFile(ui::Window* owner) {
    ui::FileDialogRequest request;
    request.open = true;
    request.title = ui::TipText(res::cmd::ConvSceneInformation);
    request.filter = GetE3DFileFilter();
    request.defaultExtension = kE3DDefaultExtension;
    if (auto chosen = ui::PromptForFile(owner, request)) {
        ShowObjectStatistics(chosen->string(), nullptr);
    }
}

void ShowStatisticsOfScene(ui::Window* owner, Ck4vConvDoc& document) {
    Ck4vConversionJob* job = document.GetConversionJob();
    if (job == nullptr || !job->HasLoadedObjects()) {
        ui::MessageBox(owner, res::str::ConvNoObjects, ui::kMbOk | ui::kMbIconError);
        return;
    }
    const std::filesystem::path source = job->GetObjectSet().SourcePath();
    const std::filesystem::path folder = StatisticsScratchFolder();
    const std::filesystem::path target = folder / MakeE3DFileName(source).filename();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string error = ec ? ec.message() : std::string();
    bool converted = false;
    if (!ec) {
        CConvProgDialog progress;
        if (!progress.Start(owner, source, target)) {
            return;
        }
        converted = document.ExportContainer(target, progress.ConversionCallback(), &error);
        if (progress.Cancelled()) {
            return;  // the user stopped it: there is nothing to show
        }
    }
    if (ui::QuitRequested()) {
        return;
    }
    if (!converted) {
        ui::MessageBox(owner,
                       base::Format(ui::LoadString(res::str::ConvConversionFailed), source.string(),
                                    target.string()) +
                           (error.empty() ? "" : "\n" + error),
                       ui::kMbOk | ui::kMbIconError);
        return;
    }
    if (CK4VConverterApp* app = CK4VConverterApp::Get()) {
        app->OpenWithShell(target.string());
    }
    ShowObjectStatistics(target.string(), owner);
}

}  // namespace converter
