#pragma once
// A tree with a value column: the nodes' names on the left and their second texts in a column
// that begins where the first divider of the header above the tree stands. Dragging the divider
// moves the column, but never closer than 21 pixels to the left edge. The tip of an item is its
// node's description.
//
// Ck4vStatsHierarchyViewer shows a fixed tree of statistics nodes in such a frame.

#include <cstdint>
#include <memory>

#include "framework/hierarchy_viewer.h"
#include "framework/node_constructor.h"
#include "framework/tree_view.h"

class QHeaderView;

namespace converter {

class CZFListTreeView : public framework::CHTreeView {
  public:
    static constexpr int kInitialValueColumn = 80;
    static constexpr int kSmallestValueColumn = 21;

    CZFListTreeView();
    // Where the value column begins, in pixels from the left edge.
    int ValueColumn() const { return valueColumn_; }
    void SetValueColumn(int x);

  protected:
    bool OnCreate() override;

  private:
    int valueColumn_ = kInitialValueColumn;
};

// The header above the tree: two titled columns, the first one's width is where the values
// begin.
class CZFListTreeHeader : public ui::Window {
  public:
    static constexpr int kHeight = 20;
    static constexpr int kFirstColumnMinimum = 120;
    static constexpr int kSecondColumnMinimum = 40;
    static constexpr int kRightMargin = 20;

    explicit CZFListTreeHeader(CZFListTreeView& view) : view_(view) {}
    ~CZFListTreeHeader() override;
    // Half the width for the names (at least 120 pixels), the rest less 20 for the values (at
    // least 40).
    void SizeColumns(int clientWidth);
    // Widens the first column to `width` when it is narrower; the second keeps the rest, at
    // least its smallest width.
    void FitFirstColumn(int width, int clientWidth);
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    // The view's value column follows the first column's width, from 21 pixels on.
    void SynchroniseValueColumn();

  protected:
    QWidget* CreateWidget(QWidget* parent) override;

  private:
    QHeaderView* header_ = nullptr;
    CZFListTreeView& view_;
};

class CZFListTreeFrame : public framework::CTreeFrame {
  public:
    CZFListTreeFrame(bool largeThumbnails, bool singleSelection, std::uint32_t frameWord);
    ~CZFListTreeFrame() override;

    framework::CHTreeView& View() override { return *GetOrCreateView(); }
    CZFListTreeView* GetOrCreateView();
    CZFListTreeHeader* Header() const { return header_.get(); }

  protected:
    bool OnCreate() override;
    void OnSize(ui::Size client) override;
    bool CreateHeader();

  private:
    std::unique_ptr<CZFListTreeView> view_;
    std::unique_ptr<CZFListTreeHeader> header_;
};

// Tree items whose tip is the node's description; no children are made by the user.
class CZFListTreeNodeConstructor : public framework::CZFNodeConstructorImpl {
  public:
    std::unique_ptr<framework::CTreeViewItem> CreateTreeItem(
        hierarchy::CHierNodeBase& node, framework::CZFHierarchyViewer& viewer) override;
    bool CanCreateChildren(hierarchy::CHierNodeBase&) override { return false; }
};

class Ck4vStatsHierarchyViewer final : public framework::CZFHierarchyViewer {
  public:
    using CZFHierarchyViewer::CZFHierarchyViewer;
    std::uint32_t GetFrameWord() const override { return 1; }
    CZFListTreeFrame* ListTreeFrame() const { return static_cast<CZFListTreeFrame*>(TreeFrame()); }

  protected:
    std::unique_ptr<framework::CTreeFrame> CreateTreeFrame() override;
};

}  // namespace converter
