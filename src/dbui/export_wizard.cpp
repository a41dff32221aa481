#include "dbui/export_wizard.h"

#include <QLineEdit>
#include <QTimer>
#include <filesystem>

#include "database/database.h"
#include "database/manager.h"
#include "database/value_encoding.h"
#include "dbui/database_selection_dialog.h"
#include "dbui/export_choices.h"
#include "framework/app.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace dbui {

namespace {

enum ExportWizardControl : std::uint32_t {
    kNewFileEdit = 4017,
    kBrowseExistingButton = 4019,
    kExistingFileEdit = 4020,
    kBrowseNewButton = 4022,
    kTargetFolderEdit = 4025,
    kTargetPreview = 4030,
    kPlaceInRootRadio = 4021,
    kPlaceInSelectedFolderRadio = 4023,
    kPlaceInTypedFolderRadio = 4024,
    kDatabaseIdEdit = 4032,
    kDatabaseNameEdit = 4034,
    kDatabaseIdSlider = 62251,
    kCopyReferencedCheck = 4026,
    kKeepReferencesCheck = 4027,
    kChooseDatabasesButton = 4028,
    kKeptDatabasesNote = 4029,
    kDeleteAfterExportCheck = 4047,
};

enum ExportWizardTemplate : std::uint32_t {
    kTargetPageTemplate = 4013,
    kFolderPageTemplate = 4016,
    kOptionsPageTemplate = 4018,
    kNewDatabasePageTemplate = 4031,
};

constexpr std::uint32_t kBandOfPage = 0;
// The application's switch that offers the new database's id on a slider.
constexpr std::uint32_t kBehaviourIdSlider = 89;  // bands are numbered by the page's template

std::vector<database::CZDBManager::DBDescription> ListedDatabases() {
    std::vector<database::CZDBManager::DBDescription> listed;
    framework::CZFWinAppImpl* app = framework::ZFGetApp();
    if (database::CZDBManager* manager = app != nullptr ? app->GetDatabaseManager() : nullptr) {
        manager->ListDatabases(listed);
    }
    return listed;
}

// Hidden databases, the targets of earlier exports among them, keep their ids.
std::vector<std::uint32_t> IdsInUse() {
    framework::CZFWinAppImpl* app = framework::ZFGetApp();
    database::CZDBManager* manager = app != nullptr ? app->GetDatabaseManager() : nullptr;
    return manager != nullptr ? manager->HeldDatabaseIds() : std::vector<std::uint32_t>{};
}

std::optional<std::uint32_t> StoredLastUserDatabaseId() {
    framework::CZFWinAppImpl* app = framework::ZFGetApp();
    const int stored = app != nullptr ? app->GetProfileInt("UserDBs", "LastUserDBIdUsed", -1) : -1;
    return stored < 0 ? std::nullopt : std::optional<std::uint32_t>(stored);
}

// A page of the wizard: it writes what it holds into the settings when it is left.
class ExportPage : public framework::CZFDialogImpl {
  public:
    ExportPage(std::uint32_t templateId, ExportSettings& settings)
        : CZFDialogImpl(templateId), settings_(settings) {}
    virtual void StoreSettings() {}

  protected:
    // Buttons follow what is typed, not only what was stored.
    void FollowTyping(std::uint32_t editId) {
        if (auto* edit = qobject_cast<QLineEdit*>(ItemWidget(editId))) {
            QObject::connect(edit, &QLineEdit::textChanged, edit,
                             [this] { NotifyWizardUpdate(false); });
        }
    }
    void OnWizardPageLeave(bool backwards) override {
        (void)backwards;
        StoreSettings();
    }
    // Finishing leaves no page: the page finished on stores what it shows as it closes.
    bool CanClose() override {
        if (!CZFDialogImpl::CanClose()) {
            return false;
        }
        StoreSettings();
        return true;
    }

    ExportSettings& settings_;
};

class CExportWizSelectDBPage final : public ExportPage {
  public:
    CExportWizSelectDBPage(ExportSettings& settings, framework::CZFWizardDlg& wizard)
        : ExportPage(kTargetPageTemplate, settings), wizard_(wizard) {
        AddStringEdit(kNewFileEdit, newPath_);
        AddStringEdit(kExistingFileEdit, existingPath_);
    }

    void OnWizardPageEnter(bool backwards) override {
        (void)backwards;
        newPath_ = settings_.createNewDatabase ? settings_.targetPath : std::string();
        existingPath_ = settings_.createNewDatabase ? std::string() : settings_.targetPath;
        ExchangeControlData(false, true);
        if (!following_) {
            FollowTyping(kNewFileEdit);
            FollowTyping(kExistingFileEdit);
            following_ = true;
        }
    }
    bool OnControlCommand(std::uint32_t id, bool* enabled, bool* shown) override {
        if (id == framework::CZFWizardDlg::kIdFinish) {
            *enabled = false;
            *shown = true;
            return true;
        }
        if (id == framework::CZFWizardDlg::kIdNext) {
            ExchangeControlData(true, true);
            // Which page follows depends on the kind of target typed so far.
            StoreSettings();
            std::error_code ec;
            *enabled = !newPath_.empty() ||
                       (!existingPath_.empty() && std::filesystem::exists(existingPath_, ec));
            *shown = true;
            return true;
        }
        return ExportPage::OnControlCommand(id, enabled, shown);
    }
    bool CanClose() override {
        if (!ExchangeControlData(true, false)) {
            return false;
        }
        settings_.replaceExistingFile = false;
        switch (CheckExportTarget(newPath_, existingPath_, ListedDatabases())) {
            case TargetVerdict::kMissing:
                return false;
            case TargetVerdict::kListed:
                ui::MessageBox(this, res::str::DbExportTargetListed, ui::kMbOk | ui::kMbIconError);
                return false;
            case TargetVerdict::kAskToReplace:
                // The file prompt asked already when the file was chosen through it.
                if (newPath_ == replaceConfirmedFor_) {
                    settings_.replaceExistingFile = true;
                    break;
                }
                if (ui::MessageBox(this, res::str::DbExportReplaceFile,
                                   ui::kMbYesNo | ui::kMbIconQuestion | ui::kMbDefaultButton2) !=
                    ui::kIdYes) {
                    return false;
                }
                settings_.replaceExistingFile = true;
                break;
            case TargetVerdict::kAccepted:
                break;
        }
        StoreSettings();
        return true;
    }
    void StoreSettings() override {
        settings_.createNewDatabase = !newPath_.empty();
        settings_.targetPath = settings_.createNewDatabase ? newPath_ : existingPath_;
    }
    bool OnCommand(ui::CommandId id) override {
        if (id == kBrowseExistingButton || id == kBrowseNewButton) {
            Browse(id == kBrowseExistingButton);
            return true;
        }
        return ExportPage::OnCommand(id);
    }

  private:
    // A chosen file goes into its edit, the other edit is emptied, and the wizard moves on.
    void Browse(bool existing) {
        ui::FileDialogRequest request;
        request.open = existing;
        request.filter = ui::LoadString(res::str::DbExportFileFilter);
        request.title =
            ui::LoadString(existing ? res::str::DbExportOpenTitle : res::str::DbExportSaveTitle);
        request.initialPath = ItemText(existing ? kExistingFileEdit : kNewFileEdit);
        request.defaultExtension = existing ? "" : "mdb";
        request.mustExist = existing;
        request.overwritePrompt = !existing;
        const auto chosen = ui::PromptForFile(this, request);
        if (!chosen) {
            return;
        }
        SetItemText(existing ? kNewFileEdit : kExistingFileEdit, "");
        SetItemText(existing ? kExistingFileEdit : kNewFileEdit, chosen->string());
        std::error_code ec;
        replaceConfirmedFor_ =
            !existing && std::filesystem::exists(*chosen, ec) ? chosen->string() : std::string();
        // The page that follows depends on the kind of target.
        ExchangeControlData(true, true);
        StoreSettings();
        wizard_.Next();
    }

    framework::CZFWizardDlg& wizard_;
    std::string newPath_;
    std::string existingPath_;
    // A new file that the file prompt agreed to replace.
    std::string replaceConfirmedFor_;
    bool following_ = false;
};

class CExportWizNewDbOptionsPage final : public ExportPage {
  public:
    explicit CExportWizNewDbOptionsPage(ExportSettings& settings)
        : ExportPage(kNewDatabasePageTemplate, settings),
          id_(static_cast<std::int32_t>(settings.newDatabaseId)),
          slider_(framework::ZFAppHasBehaviour(kBehaviourIdSlider)) {
        AddLongEdit(kDatabaseIdEdit, id_, {kFirstUserDatabaseId, kLastUserDatabaseId},
                    slider_ ? std::uint32_t{kDatabaseIdSlider} : 0u);
        AddStringEdit(kDatabaseNameEdit, settings.newDatabaseName);
    }

    void OnWizardPageEnter(bool backwards) override {
        (void)backwards;
        if (!following_) {
            FollowTyping(kDatabaseNameEdit);
            following_ = true;
        }
        ShowItem(kDatabaseIdSlider, slider_);
        if (QWidget* name = ItemWidget(kDatabaseNameEdit)) {
            name->setFocus();
        }
        // The id took the focus first as the page showed: once the focus has moved on, its
        // text shows unselected.
        if (auto* id = qobject_cast<QLineEdit*>(ItemWidget(kDatabaseIdEdit))) {
            QTimer::singleShot(0, id, [id] {
                if (!id->hasFocus()) {
                    id->deselect();
                }
            });
        }
    }
    bool OnControlCommand(std::uint32_t id, bool* enabled, bool* shown) override {
        if (id == framework::CZFWizardDlg::kIdNext || id == framework::CZFWizardDlg::kIdFinish) {
            *enabled = !ItemText(kDatabaseNameEdit).empty();
            *shown = true;
            return true;
        }
        return ExportPage::OnControlCommand(id, enabled, shown);
    }
    bool CanClose() override {
        if (!ExchangeControlData(true, false)) {
            return false;
        }
        if (!IsFreeUserDatabaseId(static_cast<std::uint32_t>(id_), IdsInUse())) {
            ui::MessageBox(this, res::str::DbExportIdInUse, ui::kMbOk | ui::kMbIconError);
            return false;
        }
        StoreSettings();
        return true;
    }
    void StoreSettings() override { settings_.newDatabaseId = static_cast<std::uint32_t>(id_); }

  private:
    std::int32_t id_;
    const bool slider_;
    bool following_ = false;
};

class CExportWizSelectHierTargetPage final : public ExportPage {
  public:
    explicit CExportWizSelectHierTargetPage(ExportSettings& settings)
        : ExportPage(kFolderPageTemplate, settings),
          mode_(static_cast<std::int32_t>(settings.placement)) {
        AddRadioButton(kPlaceInRootRadio, mode_, 0, {}, {kTargetFolderEdit});
        AddRadioButton(kPlaceInSelectedFolderRadio, mode_, 1, {}, {kTargetFolderEdit});
        AddRadioButton(kPlaceInTypedFolderRadio, mode_, 2, {kTargetFolderEdit}, {});
        AddStringEdit(kTargetFolderEdit, settings.targetFolderText);
    }

    void OnWizardPageEnter(bool backwards) override {
        (void)backwards;
        if (!following_) {
            FollowTyping(kTargetFolderEdit);
            following_ = true;
        }
        UpdatePreview();
    }
    bool OnControlCommand(std::uint32_t id, bool* enabled, bool* shown) override {
        if (id == framework::CZFWizardDlg::kIdNext) {
            UpdatePreview();
        }
        return ExportPage::OnControlCommand(id, enabled, shown);
    }
    ui::LResult OnRadioStatusChanged(ui::WParam control, ui::LParam state) override {
        const ui::LResult result = ExportPage::OnRadioStatusChanged(control, state);
        NotifyWizardUpdate(false);
        return result;
    }
    void StoreSettings() override {
        ExchangeControlData(true, true);
        settings_.placement = static_cast<ExportPlacement>(mode_);
    }

  private:
    void UpdatePreview() {
        StoreSettings();
        if (settings_.placement == ExportPlacement::kTypedFolder &&
            settings_.targetFolderText.empty() && !settings_.entryPreviews.empty()) {
            settings_.targetFolderText = "\\" + settings_.entryPreviews.front().entryName;
            SetItemText(kTargetFolderEdit, settings_.targetFolderText);
        }
        SetItemText(kTargetPreview, TargetPathPreview(settings_));
    }

    std::int32_t mode_;
    bool following_ = false;
};

class CExportWizExportOptionsPage final : public ExportPage {
  public:
    explicit CExportWizExportOptionsPage(ExportSettings& settings)
        : ExportPage(kOptionsPageTemplate, settings),
          copyReferenced_(settings.copyReferencedObjects ? 1 : 0),
          keepReferences_(settings.keepReferences ? 1 : 0) {
        AddCheckBoxEx(kCopyReferencedCheck, copyReferenced_,
                      {kChooseDatabasesButton, kKeptDatabasesNote, kKeepReferencesCheck});
        AddCheckBoxEx(kKeepReferencesCheck, keepReferences_,
                      {kChooseDatabasesButton, kKeptDatabasesNote});
        AddCheckBox(kDeleteAfterExportCheck, settings.deleteAfterExport);
    }
    void OnWizardPageEnter(bool backwards) override {
        (void)backwards;
        // The keep box only counts while copying is on: its button follows both.
        ExchangeControlData(false, true);
        for (const std::uint32_t id : {kChooseDatabasesButton, kKeptDatabasesNote}) {
            EnableItem(id, copyReferenced_ != 0 && keepReferences_ != 0);
        }
    }
    bool OnCommand(ui::CommandId id) override {
        if (id == kChooseDatabasesButton) {
            ChooseDatabases();
            return true;
        }
        return ExportPage::OnCommand(id);
    }
    void StoreSettings() override {
        ExchangeControlData(true, true);
        settings_.copyReferencedObjects = copyReferenced_ != 0;
        settings_.keepReferences = keepReferences_ != 0;
    }

  private:
    // The chooser starts from the standard databases the first time it opens. Until the user
    // has chosen, and whenever none is chosen, nothing is kept: every referenced object
    // travels.
    void ChooseDatabases() {
        ExchangeControlData(true, true);
        if (settings_.chosenDatabases.empty()) {
            settings_.chosenDatabases = DefaultKeptDatabases(ListedDatabases());
        }
        CStdDBSelectionDlg dialog(this, ListedDatabases(), settings_.chosenDatabases);
        if (dialog.DoModal() == ui::kIdOk && settings_.chosenDatabases.empty()) {
            keepReferences_ = 0;
            settings_.keepReferences = false;
            ExchangeControlData(false, true);
        }
    }

    std::uint8_t copyReferenced_;
    std::uint8_t keepReferences_;
};

}  // namespace

CExportDBDlg::CExportDBDlg(database::CZDBDatabase* source, ui::Window* parent,
                           const std::vector<std::string>& selection, bool singleObject)
    : CZFWizardDlg(parent), source_(source), selection_(selection) {
    settings_.placement =
        singleObject ? ExportPlacement::kTargetRoot : ExportPlacement::kSelectedFolder;
    settings_.newDatabaseId =
        ProposeNewDatabaseId(StoredLastUserDatabaseId(), IdsInUse()).value_or(kFirstUserDatabaseId);
}

CExportDBDlg::~CExportDBDlg() {
    Destroy();
}

bool CExportDBDlg::IsPageEnabled(ui::Window* page) {
    return page != newDatabasePage_.get() || settings_.createNewDatabase;
}

void CExportDBDlg::BuildEntryPreviews() {
    if (source_ == nullptr) {
        return;
    }
    for (const std::string& text : selection_) {
        database::DBObjID entry;
        if (!database::IsObjectReference(text, entry)) {
            continue;
        }
        entry.Kind = database::kFolderKind;
        database::HierObjInfoItem info;
        database::CZDBDatabase* tree = FolderDatabase(*source_, entry.DBID);
        if (tree == nullptr || !tree->GetItemInfoNoPreview(entry, info)) {
            continue;
        }
        ExportSettings::EntryPreview preview{info.Name, {}};
        base::zoruVector<database::HierObjInfoItem> items;
        tree->GetNodeChildren(entry, items, true);
        if (items.empty()) {
            tree->GetObjectsOfNode(entry, items, true, nullptr);
        }
        for (const database::HierObjInfoItem& item : items) {
            preview.itemNames.push_back(item.Name);
        }
        settings_.entryPreviews.push_back(std::move(preview));
    }
}

void CExportDBDlg::AddPages() {
    BuildEntryPreviews();
    targetPage_ = std::make_unique<CExportWizSelectDBPage>(settings_, *this);
    newDatabasePage_ = std::make_unique<CExportWizNewDbOptionsPage>(settings_);
    folderPage_ = std::make_unique<CExportWizSelectHierTargetPage>(settings_);
    optionsPage_ = std::make_unique<CExportWizExportOptionsPage>(settings_);
    for (framework::CZFDialogImpl* page :
         {targetPage_.get(), newDatabasePage_.get(), folderPage_.get(), optionsPage_.get()}) {
        page->CreateChild(&Container());
        AddPage(page, page->TemplateId() + kBandOfPage);
    }
}

void CExportDBDlg::OnOK() {
    for (framework::CZFDialogImpl* page :
         {targetPage_.get(), newDatabasePage_.get(), folderPage_.get(), optionsPage_.get()}) {
        static_cast<ExportPage*>(page)->StoreSettings();
    }
    CZFWizardDlg::OnOK();
}

}  // namespace dbui
