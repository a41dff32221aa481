#pragma once
// The base of the dialogs that pick something out of a database through its folders: a folder
// tree beside a list of the chosen folder's contents, and the current selection (its key text,
// name, object record and whether it is a folder). Subclasses choose the root, which nodes the
// list shows, what a selection does, and what the alternative button (2152) answers.
//
// Without a database the dialog does not show itself: it ends at once with what the
// alternative button would answer (a file prompt, for textures and objects).

#include <memory>
#include <string>

#include "database/database.h"
#include "database/hier_node_db.h"
#include "framework/dialog_impl.h"
#include "framework/hierarchy_viewer.h"

namespace dbui {

using hierarchy::CHierarchy;
using hierarchy::CHierNodeBase;
using hierarchy::RefPtr;

inline constexpr std::uint32_t kIdTree = 2167;
inline constexpr std::uint32_t kIdList = 2170;
inline constexpr std::uint32_t kIdAlternative = 2152;

// The database of a dialog: the given one, else (when allowed) the manager's cache, whose
// reference is released at the end.
class ZFDBRef {
  public:
    ZFDBRef(database::CZDBDatabase* given, bool allowDefault);
    database::CZDBDatabase* get() const { return database_; }

  private:
    database::DBRef<database::CZDBDatabase> cache_;
    database::CZDBDatabase* database_ = nullptr;
};

class CZFGenericDBOpenDlg : public framework::CZFDialogImpl {
  public:
    // The root shown: the kind of tree, the string id of its caption, and whether a missing
    // root is made.
    struct RootFilter {
        std::uint32_t kind = 0;
        std::uint32_t captionId = 0;
        bool createRoot = false;
    };

    CZFGenericDBOpenDlg(ui::Window* parent, database::CZDBDatabase* database,
                        std::uint32_t templateId, std::string initialSelection);
    CZFGenericDBOpenDlg(ui::Window* parent, RefPtr<CHierarchy> hierarchy, std::uint32_t templateId,
                        std::string initialSelection);
    ~CZFGenericDBOpenDlg() override;

    virtual std::shared_ptr<framework::CZFNodeConstructor> CreateNodeConstructor();
    // The dialog's answer when the alternative button is pressed.
    virtual int OnAlternative() { return ui::kIdCancel; }
    virtual RootFilter GetRootFilter() const { return {}; }
    virtual RefPtr<hierarchy::CHierNodeConstrDB> CreateRootConstructor();
    virtual std::uint32_t GetViewerFlags() const { return 0; }
    // A list row was chosen; null when none is.
    virtual void OnListNodeSelected(CHierNodeBase* node) { SelectNode(node); }
    // The node becomes the selection (a folder chosen in the tree, say).
    virtual void SelectNode(CHierNodeBase* node);
    // Whether the list shows the node.
    virtual bool IsNodeListed(CHierNodeBase& node) {
        (void)node;
        return true;
    }
    void ResetSelection(bool folder);
    // The selection's key text (an object reference, or a file path), name and record.
    virtual void GetSelection(std::string& key, std::string& name,
                              hierarchy::NodeObjectRef* record = nullptr) const;
    RefPtr<CHierarchy> GetHierarchy();

    database::CZDBDatabase* Database() const { return database_.get(); }
    framework::CZFDlgHierarchyViewer* Viewer() const { return viewer_.get(); }
    bool IsSelectionFolder() const { return folder_; }
    bool IsOkEnabled();

  protected:
    bool OnInitDialog() override;
    bool OnCommand(ui::CommandId id) override;
    void OnDestroy() override;
    // Clean-up before the viewer goes.
    virtual void OnDestroyContents() {}

    std::string key_;
    std::string name_;

  private:
    hierarchy::NodeObjectRef record_{0, 0, 1};
    bool folder_ = true;
    RefPtr<CHierNodeBase> selected_;
    database::DBRef<database::CZDBDatabase> database_;
    std::unique_ptr<framework::CZFDlgHierarchyViewer> viewer_;
    std::string initialSelection_;
    RefPtr<CHierarchy> givenHierarchy_;
};

// The caption of a root: the name stored for the database's root of the kind, else the
// string resource.
std::string RootCaption(database::CZDBDatabase& database, std::uint32_t kind,
                        std::uint32_t captionId);

}  // namespace dbui
