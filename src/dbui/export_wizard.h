#pragma once
// The export wizard: where the chosen folders go (an existing database file or a new one),
// the new database's id and name, where in the target's tree the entries land, and which
// referenced objects travel with them. Finishing it leaves the export settings filled in for
// the export run.
//
// Pages: the target file, the new database's options (shown only for a new file), the target
// folder, and the options. A target that is one of the listed databases is refused; a new
// file over one that exists is made only when the user agrees to replace it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbui/export_run.h"
#include "framework/wizard_dialog.h"

namespace database {
class CZDBDatabase;
}

namespace dbui {

class CExportDBDlg : public framework::CZFWizardDlg {
  public:
    // `singleObject`: one entry chosen under itself, placed in the target's root.
    CExportDBDlg(database::CZDBDatabase* source, ui::Window* parent,
                 const std::vector<std::string>& selection, bool singleObject);
    ~CExportDBDlg() override;

    ExportSettings& Settings() { return settings_; }
    bool IsPageEnabled(ui::Window* page) override;

    framework::CZFDialogImpl* TargetPage() const { return targetPage_.get(); }
    framework::CZFDialogImpl* NewDatabasePage() const { return newDatabasePage_.get(); }
    framework::CZFDialogImpl* FolderPage() const { return folderPage_.get(); }
    framework::CZFDialogImpl* OptionsPage() const { return optionsPage_.get(); }

  protected:
    void AddPages() override;
    void OnOK() override;

  private:
    void BuildEntryPreviews();

    database::CZDBDatabase* source_;
    std::vector<std::string> selection_;
    ExportSettings settings_;
    std::unique_ptr<framework::CZFDialogImpl> targetPage_;
    std::unique_ptr<framework::CZFDialogImpl> newDatabasePage_;
    std::unique_ptr<framework::CZFDialogImpl> folderPage_;
    std::unique_ptr<framework::CZFDialogImpl> optionsPage_;
};

}  // namespace dbui
