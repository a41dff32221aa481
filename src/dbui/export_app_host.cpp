// The export run over the application: its database manager, its profile and message boxes.

#include "database/manager.h"
#include "dbui/export_run.h"
#include "framework/app.h"
#include "platform/base/format.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace dbui {

namespace {

constexpr const char* kUserDatabasesSection = "UserDBs";
constexpr const char* kLastUserDatabaseIdKey = "LastUserDBIdUsed";
constexpr std::uint32_t kRuntimeDatabaseWriteFeature = 143;

class AppExportHost final : public ExportHost {
  public:
    explicit AppExportHost(framework::CZFWinAppImpl& app) : app_(app) {}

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
    void ReportTargetRefused(std::string_view reason) override {
        ui::MessageBox(nullptr, reason, ui::kMbOk | ui::kMbIconInformation, {},
                       res::str::DbExportTargetRefused);
    }
    void ReportDeletionRefused() override {
        ui::MessageBox(nullptr, res::str::DbExportDeletionRefused,
                       ui::kMbOk | ui::kMbIconInformation);
    }
    void ReportExported(std::uint32_t objectCount) override {
        ui::MessageBox(nullptr, base::Format(ui::LoadString(res::str::DbExportDone), objectCount),
                       ui::kMbOk | ui::kMbIconInformation);
    }

  private:
    framework::CZFWinAppImpl& app_;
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
