#pragma once
// The dialogs that choose a folder of a database: the folder picker (with a button that makes
// a new folder under the chosen one) and the save dialog, which takes a folder and a name to
// save under and lists what the folders hold, with rename and delete on its rows.

#include <QImage>
#include <string>

#include "dbui/db_open_dialog.h"

namespace dbui {

inline constexpr std::uint32_t kTemplateFolderPick = 2230;
inline constexpr std::uint32_t kIdPickNewFolder = 2231;
inline constexpr std::uint32_t kTemplateSave = 2153;
inline constexpr std::uint32_t kIdSaveNewFolder = 2154;
inline constexpr std::uint32_t kIdSaveName = 2180;
inline constexpr std::uint32_t kIdSaveExtra = 2213;

// A new folder under the chosen folder (or the chosen object's folder), named and pictured
// through the folder dialog, starting from the proposal; null when nothing is chosen, the
// dialog is cancelled or the database refuses.
CHierNodeBase* CreateNewFolder(CZFGenericDBOpenDlg& dialog, CHierNodeBase* chosen,
                               const std::string& proposedName, const QImage& proposedImage);

// Edits a folder's name and picture through the folder dialog; true when the node took both.
bool ZFRenameDBNode(CHierNodeBase& node, ui::Window* parent);

class CZFHierarchyDBOpenDlg final : public CZFGenericDBOpenDlg {
  public:
    CZFHierarchyDBOpenDlg(ui::Window* parent, RefPtr<CHierarchy> hierarchy, std::uint32_t rootKind,
                          bool offerNewFolder, std::string initialSelection);
    // What the new-folder button proposes.
    void SetNewFolderProposal(std::string name, QImage image);

    RootFilter GetRootFilter() const override;
    void OnListNodeSelected(CHierNodeBase* node) override;
    void SelectNode(CHierNodeBase* node) override;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(ui::CommandId id) override;

  private:
    std::uint32_t rootKind_;
    bool offerNewFolder_;
    std::string proposedName_;
    QImage proposedImage_;
    RefPtr<CHierNodeBase> chosen_;
};

class CGenericSaveDBDlg : public CZFGenericDBOpenDlg {
  public:
    CGenericSaveDBDlg(ui::Window* parent, database::CZDBDatabase* database,
                      std::string initialSelection);
    CGenericSaveDBDlg(ui::Window* parent, RefPtr<CHierarchy> hierarchy,
                      std::string initialSelection);

    std::shared_ptr<framework::CZFNodeConstructor> CreateNodeConstructor() override;
    void OnListNodeSelected(CHierNodeBase* node) override;
    void SelectNode(CHierNodeBase* node) override;
    // The name is the one entered.
    void GetSelection(std::string& key, std::string& name,
                      hierarchy::NodeObjectRef* record = nullptr) const override;
    const std::string& EnteredName() const { return entered_; }
    // The name the dialog proposes when it opens.
    void SetDefaultName(std::string name) { entered_ = std::move(name); }
    CHierNodeBase* ChosenNode() const { return chosen_.get(); }

    // The answer of the extra button; none shown here.
    virtual int OnExtraButton() { return ui::kIdCancel; }
    virtual bool HasExtraButton() const { return false; }
    bool HasName() const { return !entered_.empty(); }
    void UpdateOkButton();

  protected:
    bool OnInitDialog() override;
    bool OnCommand(ui::CommandId id) override;
    void OnControlChanged(std::uint32_t id) override;

  private:
    std::string entered_;
    RefPtr<CHierNodeBase> chosen_;
    bool fillingLists_ = false;
};

}  // namespace dbui
