// The export run over the application: its database manager, its profile and message boxes.

#include <QWidget>
#include <memory>

#include "database/manager.h"
#include "dbui/export_run.h"
#include "framework/app.h"
#include "platform/base/clock.h"
#include "platform/base/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace dbui {

namespace {

constexpr const char* kUserDatabasesSection = "UserDBs";
constexpr const char* kLastUserDatabaseIdKey = "LastUserDBIdUsed";
constexpr std::uint32_t kRuntimeDatabaseWriteFeature = 143;

constexpr std::uint32_t kProgressTemplate = 4352;
constexpr std::uint32_t kProgressCount = 4353;
constexpr std::uint32_t kProgressRefreshMs = 350;

// The count of exported objects while the run works; it is redrawn at once, as the run keeps
// the event loop waiting.
class CDBExportProgressDlg final : public ui::Dialog {
  public:
    explicit CDBExportProgressDlg(ui::Window* owner) : ui::Dialog(kProgressTemplate, owner) {}

    void Show(std::uint32_t count) {
        SetItemText(kProgressCount, std::to_string(count));
        if (widget() != nullptr) {
            widget()->repaint();
        }
    }
};

}  // namespace

std::string DeletionRefusalText(DeletionRefusal why, std::string_view objectName) {
    const std::string name(objectName);
    switch (why) {
        case DeletionRefusal::kNothingExported:
            return ui::LoadString(res::str::DbExportKeptNothingExported);
        case DeletionRefusal::kFiledElsewhere:
            return base::Format(ui::LoadString(res::str::DbExportKeptFiledElsewhere), name);
        case DeletionRefusal::kCopyIncomplete:
            return base::Format(ui::LoadString(res::str::DbExportKeptCopyIncomplete), name);
        case DeletionRefusal::kDataStays:
            return base::Format(ui::LoadString(res::str::DbExportDeletionRefused), name);
        case DeletionRefusal::kNoSingleOwner:
            break;
    }
    return ui::LoadString(res::str::DbExportKeptSeveralDatabases);
}

namespace {

class AppExportHost final : public ExportHost {
  public:
    explicit AppExportHost(framework::CZFWinAppImpl& app) : app_(app) {}
    ~AppExportHost() { EndProgress(); }

    database::CZDBManager* Manager() override { return app_.GetDatabaseManager(); }
    std::optional<std::uint32_t> LastUserDatabaseId() override {
        const int stored = app_.GetProfileInt(kUserDatabasesSection, kLastUserDatabaseIdKey, -1);
        return stored < 0 ? std::nullopt : std::optional<std::uint32_t>(stored);
    }
    void RememberLastUserDatabaseId(std::uint32_t id) override {
        app_.WriteProfileInt(kUserDatabasesSection, kLastUserDatabaseIdKey, static_cast<int>(id));
    }
    bool AllowDatabaseWrite() override {
        return app_.IsFeatureAvailable(kRuntimeDatabaseWriteFeature);
    }
    // The manager's reason, or, for a file it could not find, the plain refusal.
    void ReportTargetRefused(std::string_view reason) override {
        const std::string text =
            reason.empty() ? ui::LoadString(res::str::DbExportTargetRefused) : std::string(reason);
        ui::MessageBox(nullptr, text, ui::kMbOk | ui::kMbIconInformation, {},
                       res::str::DbExportTargetRefused);
    }
    void ReportDeletionRefused(DeletionRefusal why, std::string_view objectName) override {
        ui::MessageBox(nullptr, DeletionRefusalText(why, objectName),
                       ui::kMbOk | ui::kMbIconInformation);
    }
    void ReportExported(std::uint32_t objectCount) override {
        ui::MessageBox(nullptr, base::Format(ui::LoadString(res::str::DbExportDone), objectCount),
                       ui::kMbOk | ui::kMbIconInformation);
    }

    void ReportMaterialModelKept() override {
        // Once while the program runs: the answer is the same for every later export.
        static bool told = false;
        if (!std::exchange(told, true)) {
            ui::MessageBox(nullptr, res::str::DbExportMaterialModelKept,
                           ui::kMbOk | ui::kMbIconInformation);
        }
    }
    void ShowProgress(std::uint32_t exportedCount) override {
        const std::uint32_t now = base::NowMs();
        if (!progress_) {
            ui::Application* ui = ui::Application::Current();
            ui::Window* owner = ui != nullptr ? ui->MainWindow() : nullptr;
            progress_ = std::make_unique<CDBExportProgressDlg>(owner);
            if (!progress_->CreateModeless(owner)) {
                progress_.reset();
                return;
            }
            progress_->CenterWindow(owner);
        } else if (now - lastShownMs_ < kProgressRefreshMs) {
            return;
        }
        lastShownMs_ = now;
        progress_->Show(exportedCount);
    }
    void EndProgress() override { progress_.reset(); }

  private:
    framework::CZFWinAppImpl& app_;
    std::unique_ptr<CDBExportProgressDlg> progress_;
    std::uint32_t lastShownMs_ = 0;
};

}  // namespace

bool RunDatabaseExport(database::CZDBDatabase* source, ExportSettings& settings,
                       const std::vector<std::string>& selection,
                       const std::vector<std::string>& context) {
    framework::CZFWinAppImpl* app = framework::ZFGetApp();
    if (app == nullptr) {
        return false;
    }
    AppExportHost host(*app);
    return RunDatabaseExport(host, source, settings, selection, context);
}

}  // namespace dbui
