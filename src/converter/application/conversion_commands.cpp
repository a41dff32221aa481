#include "converter/application/conversion_commands.h"

#include <QProgressDialog>

#include "converter/application/app.h"
#include "converter/document/container_export.h"
#include "platform/base/format.h"
#include "platform/base/text_encoding.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "resources/ids.h"

namespace converter {

namespace {

// A progress dialog over the owner for one conversion; Cancel stops it.
class ConversionProgress {
  public:
    ConversionProgress(ui::Window* owner, const std::filesystem::path& source,
                       const std::filesystem::path& target)
        : dialog_(QString::fromStdString(source.string() + "\n" + target.string()),
                  QString::fromStdString(ui::LoadString(res::str::ConvProgressCancel)), 0, 1000,
                  owner != nullptr ? owner->widget() : nullptr) {
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(300);
        dialog_.setValue(0);
    }

    ProgressCallback Callback() {
        return [this](std::uint64_t done, std::uint64_t total) {
            dialog_.setValue(total == 0 ? 0 : static_cast<int>(done * 1000 / total));
            ui::PumpPendingMessages();
            return !dialog_.wasCanceled();
        };
    }

  private:
    QProgressDialog dialog_;
};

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

// The target of a conversion: a container, whatever name the user typed.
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
    {
        ConversionProgress progress(owner, *source, target);
        converted = ConvertSingleObject(
            *source, target, failures, progress.Callback(),
            &app->GetConversionSettings().GetParams(ConversionKind::SingleObject));
    }
    if (!converted) {
        std::string text = base::Format(ui::LoadString(res::str::ConvConversionFailed),
                                        source->string(), target.string());
        for (const std::string& failure : failures) {
            text += "\n" + failure;
        }
        ui::MessageBox(owner, text, ui::kMbOk | ui::kMbIconError | ui::kMbTaskModal);
        return;
    }
    ShowFailures(owner, failures);
    if (app->GetConversionSettings().GetOpenPlayerFlag()) {
        app->OpenWithShell(target.string());
    } else {
        ui::MessageBox(owner,
                       base::Format(ui::LoadString(res::str::ConvConversionDone), source->string(),
                                    target.string()),
                       ui::kMbOk | ui::kMbIconInformation | ui::kMbTaskModal);
    }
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
    {
        ConversionProgress progress(owner, *source, target);
        CConversionSettings& settings = app->GetConversionSettings();
        converted =
            ConvertDirectory(*source, target, settings.GetDirectoryFlags(), failures,
                             progress.Callback(), &settings.GetParams(ConversionKind::Directory));
    }
    std::string text = base::Format(
        ui::LoadString(converted ? res::str::ConvConversionDone : res::str::ConvConversionFailed),
        source->string(), target.string());
    for (const std::string& failure : failures) {
        text += "\n" + failure;
    }
    ui::MessageBox(owner, text,
                   (converted ? ui::kMbIconInformation : ui::kMbIconError) | ui::kMbTaskModal);
}

}  // namespace converter
