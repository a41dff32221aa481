#include "converter/application/conversion_commands.h"

#include "converter/application/app.h"
#include "converter/application/conversion_progress.h"
#include "converter/document/container_export.h"
#include "converter/document/document.h"
#include "platform/base/format.h"
#include "platform/base/text_encoding.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "resources/ids.h"

namespace converter {

namespace {

void ShowFailures(ui::Window* owner, const std::vector<std::string>& failures) {
    if (failures.empty()) {
        return;
    }
    std::string text = ui::LoadString(res::str::ConvFailureListHeader);
    for (const std::string& failure : failures) {
        text += "\n" + failure;
    }
    ui::MessageBox(owner, text, ui::kMbOk | ui::kMbIconWarning);
}

// True when there is no such file or the user agrees to replace it.
bool MayReplace(ui::Window* owner, const std::filesystem::path& path) {
    std::error_code ec;
    return !std::filesystem::exists(path, ec) ||
           ui::MessageBox(
               owner, base::Format(ui::LoadString(res::str::ConvOverwritePrompt), path.string()),
               ui::kMbYesNo | ui::kMbIconQuestion) == ui::kIdYes;
}

}  // namespace

std::optional<std::filesystem::path> PromptContainerName(ui::Window* owner,
                                                         const std::filesystem::path& initial) {
    ui::FileDialogRequest request;
    request.open = false;
    request.title = ui::TipText(res::cmd::ConvConvertObject);
    request.filter = GetE3DFileFilter();
    request.defaultExtension = kE3DDefaultExtension;
    request.initialPath = initial;
    request.overwritePrompt = true;
    auto chosen = ui::PromptForFile(owner, request);
    if (chosen && !base::AsciiEqualNoCase(chosen->extension().string(), ".e3d")) {
        // The prompt asked about the name as typed, not about the container's.
        std::filesystem::path container = chosen->string() + ".e3d";
        if (!MayReplace(owner, container)) {
            return std::nullopt;
        }
        chosen = std::move(container);
    }
    return chosen;
}

namespace {

void ReportCancel(ui::Window* owner, const std::filesystem::path& source,
                  const std::filesystem::path& target) {
    ui::MessageBox(owner,
                   base::Format(ui::LoadString(res::str::ConvConversionCancelled), source.string(),
                                target.string()),
                   ui::kMbOk | ui::kMbIconInformation | ui::kMbTaskModal);
}

void ReportConversion(ui::Window* owner, bool converted, const std::filesystem::path& source,
                      const std::filesystem::path& target,
                      const std::vector<std::string>& failures) {
    if (!converted) {
        std::string text = base::Format(ui::LoadString(res::str::ConvConversionFailed),
                                        source.string(), target.string());
        for (const std::string& failure : failures) {
            text += "\n" + failure;
        }
        ui::MessageBox(owner, text, ui::kMbOk | ui::kMbIconError | ui::kMbTaskModal);
        return;
    }
    ShowFailures(owner, failures);
    CK4VConverterApp* app = CK4VConverterApp::Get();
    if (app != nullptr && app->GetConversionSettings().GetOpenPlayerFlag()) {
        // The container opens here, as a scene of its own; a failed open says why itself.
        app->OpenDocumentFile(target);
    } else {
        ui::MessageBox(owner,
                       base::Format(ui::LoadString(res::str::ConvConversionDone), source.string(),
                                    target.string()),
                       ui::kMbOk | ui::kMbIconInformation | ui::kMbTaskModal);
    }
}

}  // namespace

void RunSingleObjectConversion(ui::Window* owner, bool beside) {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    if (app == nullptr) {
        return;
    }
    const auto source = app->PromptObjectFileName(res::cmd::FileOpen);
    if (!source) {
        return;
    }
    std::filesystem::path target = MakeE3DFileName(*source);
    if (beside) {
        // The save prompt asks before it replaces a file; the container beside the source is
        // not replaced without asking either.
        if (!MayReplace(owner, target)) {
            return;
        }
    } else {
        auto chosen = PromptContainerName(owner, target);
        if (!chosen) {
            return;
        }
        target = *chosen;
    }
    std::vector<std::string> failures;
    bool converted = false;
    bool cancelled = false;
    {
        CConvProgDialog progress;
        if (!progress.Start(owner, *source, target)) {
            return;
        }
        converted = ConvertSingleObject(
            *source, target, failures, progress.ConversionCallback(),
            &app->GetConversionSettings().GetParams(ConversionKind::SingleObject));
        // A cancel that came as the container was being finished came too late: it is written.
        cancelled = !converted && progress.Cancelled();
    }
    if (ui::QuitRequested()) {
        return;
    }
    if (cancelled) {
        ReportCancel(owner, *source, target);
        return;
    }
    ReportConversion(owner, converted, *source, target, failures);
}

void RunDirectoryConversion(ui::Window* owner, bool inPlace) {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    if (app == nullptr) {
        return;
    }
    const auto source = ui::PromptForFolder(owner, ui::LoadString(res::str::ConvSourceFolderTitle));
    if (!source) {
        return;
    }
    std::filesystem::path target = *source;
    if (!inPlace) {
        auto chosen = ui::PromptForFolder(owner, ui::LoadString(res::str::ConvTargetFolderTitle));
        if (!chosen) {
            return;
        }
        target = *chosen;
    }
    std::vector<std::string> failures;
    bool converted = false;
    DirectoryConversion outcome;
    {
        CConvProgDialog progress;
        if (!progress.Start(owner, *source, target)) {
            return;
        }
        CConversionSettings& settings = app->GetConversionSettings();
        converted = ConvertDirectory(
            *source, target, settings.GetDirectoryFlags(), failures, progress.ConversionCallback(),
            &settings.GetParams(ConversionKind::Directory), &outcome,
            [&progress](const std::filesystem::path& file, const std::filesystem::path& output) {
                progress.SetPaths(file, output);
            });
    }
    if (ui::QuitRequested()) {
        return;
    }
    std::string text;
    std::uint32_t icon = ui::kMbIconInformation;
    if (outcome.cancelled) {
        text =
            base::Format(ui::LoadString(res::str::ConvFolderConversionCancelled), source->string(),
                         outcome.converted, outcome.objectFiles, target.string());
    } else if (outcome.objectFiles == 0 && failures.empty()) {
        text = base::Format(ui::LoadString(res::str::ConvFolderHoldsNoObjects), source->string());
    } else {
        text = base::Format(ui::LoadString(converted ? res::str::ConvConversionDone
                                                     : res::str::ConvConversionFailed),
                            source->string(), target.string());
        icon = converted ? ui::kMbIconInformation : ui::kMbIconError;
    }
    for (const std::string& failure : failures) {
        text += "\n" + failure;
    }
    ui::MessageBox(owner, text, icon | ui::kMbTaskModal);
}

bool RunSceneConversion(ui::Window* owner, Ck4vConvDoc& document, bool beside) {
    Ck4vConversionJob* job = document.GetConversionJob();
    if (job == nullptr || !job->HasLoadedObjects()) {
        ui::MessageBox(owner, res::str::ConvNoObjects, ui::kMbOk | ui::kMbIconError);
        return false;
    }
    const std::filesystem::path source = job->GetObjectSet().SourcePath();
    std::filesystem::path target = MakeE3DFileName(source);
    if (beside) {
        if (!MayReplace(owner, target)) {
            return false;
        }
    } else {
        auto chosen = PromptContainerName(owner, target);
        if (!chosen) {
            return false;
        }
        target = *chosen;
    }
    std::string error;
    bool converted = false;
    bool cancelled = false;
    {
        CConvProgDialog progress;
        if (!progress.Start(owner, source, target)) {
            return false;
        }
        converted = document.ExportContainer(target, progress.ConversionCallback(), &error);
        cancelled = !converted && progress.Cancelled();
    }
    if (cancelled && !ui::QuitRequested()) {
        ReportCancel(owner, source, target);
        return false;
    }
    if (!ui::QuitRequested()) {
        std::vector<std::string> failures;
        if (!converted && !error.empty()) {
            failures.push_back(error);
        }
        ReportConversion(owner, converted, source, target, failures);
    }
    return converted;
}

}  // namespace converter
