#pragma once
// The material browser: a hierarchy viewer over a material database whose folder tree and
// list move folders and materials by dragging them inside the database. List rows also drop
// on folders of the browser's own tree (several in selection order, stopping at the first
// refused), and materials are dragged out of the list onto other windows by the material
// messages of their items. A folder never moves into itself or one of its sub-folders: such
// a target shows as refused and a drop on it changes nothing.

#include <cstdint>
#include <memory>

#include "framework/hierarchy_viewer.h"

namespace matselector {

class Ck4vMatHierarchyViewer;

// The list: sorted (folders first, then by text ignoring case), several rows selected.
class CExtDnDListView final : public framework::CExListView {
  public:
    CExtDnDListView(Ck4vMatHierarchyViewer& viewer, bool creationFlag);

    // Items without nodes keep their order of addresses and come before items with nodes.
    int CompareItems(framework::CListViewItem& a, framework::CListViewItem& b) override;
    bool GetCreationFlag() const { return creationFlag_; }

  protected:
    // Trees other than the browser's own take nothing.
    bool HitTestDrop(ui::Window& window, ui::Point screen,
                     const std::vector<framework::CListViewItem*>& dragged) override;
    bool DropOnWindow(ui::Window& window, ui::Point screen,
                      const std::vector<framework::CListViewItem*>& dragged) override;

  private:
    bool IsForeignTree(ui::Window& window) const;

    Ck4vMatHierarchyViewer& viewer_;
    bool creationFlag_;
};

// The list frame; its tool bar is resource 1304, and the save-material command of the bar goes
// to the application's main window.
class CExtDnDListFrame final : public framework::CListFrameWithTBs {
  public:
    CExtDnDListFrame(Ck4vMatHierarchyViewer& viewer, bool largeThumbnails, bool singleSelection,
                     std::uint32_t frameWord);
    std::uint32_t GetFrameResourceId() const override { return 1304; }

  protected:
    std::unique_ptr<framework::CExListView> CreateView() override;
    bool OnCommand(ui::CommandId id) override;

  private:
    Ck4vMatHierarchyViewer& viewer_;
    bool largeThumbnails_;
};

// The tree: folders move onto other folders of the tree; nothing is dragged out of it.
class Ck4vMatTreeViewWithDrag final : public framework::CHTreeView {
  public:
    Ck4vMatTreeViewWithDrag();
};

class Ck4vMatTreeFrameWithDrag final : public framework::CTreeFrame {
  public:
    using framework::CTreeFrame::CTreeFrame;

  protected:
    std::unique_ptr<framework::CHTreeView> CreateView() override;
};

class Ck4vMatHierarchyViewer final : public framework::CZFHierarchyViewer {
  public:
    explicit Ck4vMatHierarchyViewer(framework::CZFHierarchyViewerData data);

  protected:
    std::unique_ptr<framework::CTreeFrame> CreateTreeFrame() override;
    std::unique_ptr<framework::CListFrameWithTBs> CreateListFrame() override;
};

}  // namespace matselector
