#pragma once
// The hierarchy viewer: a folder tree (in a tree frame with its header) beside a list of the
// selected folder's contents (in a list frame that can carry a tool bar), over one hierarchy.
//
// The viewer is lazy: a folder's children are read when the folder opens in the tree or is
// shown in the list, never before. It observes the hierarchy, so nodes added, moved or removed
// by anyone show at once in both views. Items are made by the viewer's node constructor.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/list_view.h"
#include "framework/node_constructor.h"
#include "framework/tree_view.h"
#include "hierarchy/hierarchy.h"
#include "platform/ui/window.h"

class QLabel;

namespace framework {
class CZFToolbar;
class CZFToolbarCollection;
}  // namespace framework

namespace ui {
class Dialog;
}

namespace framework {

struct CZFHierarchyViewerData {
    // `titleId` is a string id for the tree frame's header, or 0 for the root's text; the ids
    // are the control ids of the tree and the list.
    CZFHierarchyViewerData(hierarchy::RefPtr<hierarchy::CHierarchy> hierarchy,
                           std::shared_ptr<CZFNodeConstructor> constructor, std::uint32_t titleId,
                           std::uint32_t treeId, std::uint32_t listId, bool largeThumbnails,
                           bool singleSelection);
    // Default flags: small thumbnails, several rows may be selected.
    CZFHierarchyViewerData(hierarchy::RefPtr<hierarchy::CHierarchy> hierarchy,
                           std::shared_ptr<CZFNodeConstructor> constructor,
                           std::uint32_t titleId = 0, std::uint32_t treeId = 0,
                           std::uint32_t listId = 0);

    hierarchy::RefPtr<hierarchy::CHierarchy> hierarchy;
    std::shared_ptr<CZFNodeConstructor> constructor;
    std::uint32_t titleId = 0;
    std::uint32_t treeId = 0;
    std::uint32_t listId = 0;
    bool largeThumbnails = false;
    bool singleSelection = false;
};

// A tree view under a header line that names what the tree shows.
class CTreeFrame : public ui::Window {
  public:
    CTreeFrame(bool largeThumbnails, bool singleSelection, std::uint32_t frameWord);
    ~CTreeFrame() override;
    // The tree view, made with the frame.
    virtual CHTreeView& View();
    void SetHeaderText(const std::string& text);
    std::string HeaderText() const;

  protected:
    bool OnCreate() override;
    void OnSize(ui::Size client) override;
    virtual std::unique_ptr<CHTreeView> CreateView();

  private:
    std::unique_ptr<CHTreeView> view_;
    QLabel* header_ = nullptr;
};

// A list view beside its tool bar: the frame keeps a collection of bars whose default is the bar
// of the frame's resource id, when it has one. The shown bar's commands go to the items chosen
// in the list (and to the shown folder when none is). Without a bar the list takes the whole
// frame.
class CListFrameWithTBs : public ui::Window {
  public:
    CListFrameWithTBs(bool largeThumbnails, bool singleSelection, std::uint32_t frameWord);
    ~CListFrameWithTBs() override;
    virtual CExListView& View();
    // The bar shown; null when the frame has none.
    CZFToolbar* ToolBar() const;
    CZFToolbarCollection* ToolBars() const { return bars_.get(); }
    // The id of the frame's tool bar resource; 0 for none.
    virtual std::uint32_t GetFrameResourceId() const { return 0; }

  protected:
    bool OnCreate() override;
    void OnDestroy() override;
    void OnSize(ui::Size client) override;
    bool OnCommand(ui::CommandId id) override;
    virtual std::unique_ptr<CExListView> CreateView();

  private:
    void CreateToolBar();
    void Layout();
    std::unique_ptr<CExListView> view_;
    std::unique_ptr<CZFToolbarCollection> bars_;
    bool largeThumbnails_;
    bool singleSelection_;
};

class CZFHierarchyViewer : public hierarchy::CHierarchyObserverInterface {
  public:
    explicit CZFHierarchyViewer(CZFHierarchyViewerData data);
    ~CZFHierarchyViewer() override;
    CZFHierarchyViewer(const CZFHierarchyViewer&) = delete;
    CZFHierarchyViewer& operator=(const CZFHierarchyViewer&) = delete;

    // Opens the viewer in the parent: the tree takes the left third of the rectangle, the
    // list the rest. False when it is open already or the hierarchy has no root.
    virtual bool Open(ui::Window& parent, const ui::Rect& rect);
    // The two frames at their rectangles in the parent's client coordinates.
    bool CreateViews(ui::Window& parent, const ui::Rect& treeRect, const ui::Rect& listRect);
    void Close();
    bool IsOpen() const { return treeFrame_ != nullptr; }

    bool GetFrameFirstFlag() const { return data_.largeThumbnails; }
    bool GetFrameSecondFlag() const { return data_.singleSelection; }
    virtual std::uint32_t GetFrameWord() const { return 0; }

    hierarchy::CHierarchy& Hierarchy() const { return *data_.hierarchy; }
    CZFNodeConstructor& Constructor() const { return *data_.constructor; }
    CTreeFrame* TreeFrame() const { return treeFrame_.get(); }
    CListFrameWithTBs* ListFrame() const { return listFrame_.get(); }
    CHTreeView* Tree() const;
    CExListView* List() const;

    // The node of the selected tree item; null without selection.
    hierarchy::CHierNodeBase* GetSelectedNode() const;
    // The folder the list shows; null before one is shown.
    hierarchy::CHierNodeBase* ShownFolder() const { return shownFolder_.get(); }
    // The list shows the folder's child folders and items.
    void ShowFolder(hierarchy::CHierNodeBase* folder);
    // Opens the tree down to the node and selects it; an item is selected in its folder's
    // list. False for a node of another hierarchy.
    bool SelectNode(hierarchy::CHierNodeBase* node);
    // The node's texts and picture are shown again (after a rename, say).
    void RefreshNode(hierarchy::CHierNodeBase* node);

    void OnNodeAdded(hierarchy::CHierNodeBase* node) override;
    void OnNodeMoved(hierarchy::CHierNodeBase* node, hierarchy::CHierNodeBase* oldParent,
                     hierarchy::CHierNodeBase* newParent) override;
    void OnNodeRemoved(hierarchy::CHierNodeBase* node, hierarchy::CHierNodeBase* parent) override;

  protected:
    virtual std::unique_ptr<CTreeFrame> CreateTreeFrame();
    virtual std::unique_ptr<CListFrameWithTBs> CreateListFrame();

  private:
    void AddToViews(hierarchy::CHierNodeBase* node, hierarchy::CHierNodeBase* parent);
    void RemoveFromViews(hierarchy::CHierNodeBase* node);
    bool IsInsideShownFolder(hierarchy::CHierNodeBase* node) const;

    CZFHierarchyViewerData data_;
    std::unique_ptr<CTreeFrame> treeFrame_;
    std::unique_ptr<CListFrameWithTBs> listFrame_;
    hierarchy::RefPtr<hierarchy::CHierNodeBase> shownFolder_;
    bool observing_ = false;
};

// The viewers a frame has open; it owns them.
class CZFHierarchyViewerCollection {
  public:
    ~CZFHierarchyViewerCollection() { CloseAll(); }
    CZFHierarchyViewer* Add(std::unique_ptr<CZFHierarchyViewer> viewer);
    // Closes and frees the viewer; false when it is not one of these.
    bool Remove(CZFHierarchyViewer* viewer);
    void CloseAll();
    std::size_t Count() const { return viewers_.size(); }

  private:
    std::vector<std::unique_ptr<CZFHierarchyViewer>> viewers_;
};

// A hierarchy viewer inside a dialog: the tree and the list take the places of two controls
// of the dialog's template.
class CZFDlgHierarchyViewer final : public CZFHierarchyViewer {
  public:
    CZFDlgHierarchyViewer(CZFHierarchyViewerData data, std::uint32_t viewerFlags);
    // Places the views over the template's tree and list controls (which are hidden) and
    // selects the node whose key is `initialSelection` (the root when empty or not found).
    bool Create(ui::Dialog& dialog, const std::string& initialSelection, std::uint32_t treeId,
                std::uint32_t listId);
    // Selects the node and makes it visible.
    bool SelectAndShow(hierarchy::CHierNodeBase* node) { return SelectNode(node); }
    std::uint32_t ViewerFlags() const { return viewerFlags_; }

  private:
    std::uint32_t viewerFlags_;
};

}  // namespace framework
