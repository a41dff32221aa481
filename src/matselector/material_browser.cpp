#include "matselector/material_browser.h"

#include "framework/app.h"
#include "framework/tree_view.h"
#include "platform/ui/frame_window.h"

namespace matselector {

namespace {

// The command of the list's tool bar that saves the scene's material into the library; the
// main window carries it out.
constexpr ui::CommandId kSaveMaterialCommand = 564;

}  // namespace

// --- List

CExtDnDListView::CExtDnDListView(Ck4vMatHierarchyViewer& viewer, bool creationFlag)
    : viewer_(viewer), creationFlag_(creationFlag) {
    SetSorted(true);
    SetMultiSelect(true);
}

int CExtDnDListView::CompareItems(framework::CListViewItem& a, framework::CListViewItem& b) {
    const hierarchy::CHierNodeBase* aNode = a.GetNode();
    const hierarchy::CHierNodeBase* bNode = b.GetNode();
    if (aNode == nullptr && bNode == nullptr) {
        return &a < &b ? -1 : (&a == &b ? 0 : 1);
    }
    if (aNode == nullptr || bNode == nullptr) {
        return aNode == nullptr ? -1 : 1;
    }
    return framework::CExListView::CompareItems(a, b);
}

bool CExtDnDListView::IsForeignTree(ui::Window& window) const {
    framework::CHTreeView* tree = framework::TreeViewOf(&window);
    return tree != nullptr && tree != viewer_.Tree();
}

bool CExtDnDListView::HitTestDrop(ui::Window& window, ui::Point screen,
                                  const std::vector<framework::CListViewItem*>& dragged) {
    return !IsForeignTree(window) && framework::CExListView::HitTestDrop(window, screen, dragged);
}

bool CExtDnDListView::DropOnWindow(ui::Window& window, ui::Point screen,
                                   const std::vector<framework::CListViewItem*>& dragged) {
    return !IsForeignTree(window) && framework::CExListView::DropOnWindow(window, screen, dragged);
}

// --- List frame

CExtDnDListFrame::CExtDnDListFrame(Ck4vMatHierarchyViewer& viewer, bool largeThumbnails,
                                   bool singleSelection, std::uint32_t frameWord)
    : framework::CListFrameWithTBs(largeThumbnails, singleSelection, frameWord),
      viewer_(viewer),
      largeThumbnails_(largeThumbnails) {}

std::unique_ptr<framework::CExListView> CExtDnDListFrame::CreateView() {
    auto view = std::make_unique<CExtDnDListView>(viewer_, true);
    view->SetThumbnails(true, largeThumbnails_);
    return view;
}

bool CExtDnDListFrame::OnCommand(ui::CommandId id) {
    if (id == kSaveMaterialCommand) {
        if (framework::CZFWinAppImpl* app = framework::ZFGetApp();
            app != nullptr && app->MainWindow() != nullptr) {
            app->MainWindow()->PostCommand(kSaveMaterialCommand);
        }
        return true;
    }
    return framework::CListFrameWithTBs::OnCommand(id);
}

// --- Tree

Ck4vMatTreeViewWithDrag::Ck4vMatTreeViewWithDrag() {
    SetDragSwitches(/*dropInside=*/true, /*dragOut=*/false);
}

std::unique_ptr<framework::CHTreeView> Ck4vMatTreeFrameWithDrag::CreateView() {
    return std::make_unique<Ck4vMatTreeViewWithDrag>();
}

// --- Viewer

Ck4vMatHierarchyViewer::Ck4vMatHierarchyViewer(framework::CZFHierarchyViewerData data)
    : framework::CZFHierarchyViewer(std::move(data)) {}

std::unique_ptr<framework::CTreeFrame> Ck4vMatHierarchyViewer::CreateTreeFrame() {
    return std::make_unique<Ck4vMatTreeFrameWithDrag>(GetFrameFirstFlag(), GetFrameSecondFlag(),
                                                      GetFrameWord());
}

std::unique_ptr<framework::CListFrameWithTBs> Ck4vMatHierarchyViewer::CreateListFrame() {
    return std::make_unique<CExtDnDListFrame>(*this, GetFrameFirstFlag(), GetFrameSecondFlag(),
                                              GetFrameWord());
}

}  // namespace matselector
