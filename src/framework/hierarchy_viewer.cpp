#include "framework/hierarchy_viewer.h"

#include <QLabel>
#include <QWidget>

#include "framework/app.h"
#include "framework/toolbar.h"
#include "framework/toolbar_collection.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"

namespace framework {

namespace {

constexpr int kHeaderPadding = 6;

bool IsBelowOrSame(const hierarchy::CHierNodeBase* node, const hierarchy::CHierNodeBase* top) {
    for (const hierarchy::CHierNodeBase* up = node; up != nullptr; up = up->GetParent()) {
        if (up == top) {
            return true;
        }
    }
    return false;
}

}  // namespace

CZFHierarchyViewerData::CZFHierarchyViewerData(hierarchy::RefPtr<hierarchy::CHierarchy> tree,
                                               std::shared_ptr<CZFNodeConstructor> maker,
                                               std::uint32_t title, std::uint32_t treeControl,
                                               std::uint32_t listControl, bool large, bool single)
    : hierarchy(std::move(tree)),
      constructor(std::move(maker)),
      titleId(title),
      treeId(treeControl),
      listId(listControl),
      largeThumbnails(large),
      singleSelection(single) {}

CZFHierarchyViewerData::CZFHierarchyViewerData(hierarchy::RefPtr<hierarchy::CHierarchy> tree,
                                               std::shared_ptr<CZFNodeConstructor> maker,
                                               std::uint32_t title, std::uint32_t treeControl,
                                               std::uint32_t listControl)
    : CZFHierarchyViewerData(std::move(tree), std::move(maker), title, treeControl, listControl,
                             false, false) {}

// --- Tree frame

CTreeFrame::CTreeFrame(bool, bool, std::uint32_t) {}

CTreeFrame::~CTreeFrame() {
    if (view_) {
        view_->Destroy();
    }
    Destroy();
}

CHTreeView& CTreeFrame::View() {
    return *view_;
}

std::unique_ptr<CHTreeView> CTreeFrame::CreateView() {
    return std::make_unique<CHTreeView>();
}

bool CTreeFrame::OnCreate() {
    header_ = new QLabel(widget());
    header_->setIndent(kHeaderPadding / 2);
    header_->show();
    view_ = CreateView();
    return view_ && view_->Create(this, ClientRect(), Id());
}

void CTreeFrame::OnSize(ui::Size client) {
    if (header_ == nullptr || !view_) {
        return;
    }
    const int headerHeight = header_->fontMetrics().height() + kHeaderPadding;
    header_->setGeometry(0, 0, client.width, headerHeight);
    view_->Move({0, headerHeight, client.width, std::max(headerHeight, client.height)});
}

void CTreeFrame::SetHeaderText(const std::string& text) {
    if (header_ != nullptr) {
        header_->setText(QString::fromStdString(text));
    }
}

std::string CTreeFrame::HeaderText() const {
    return header_ != nullptr ? header_->text().toStdString() : std::string();
}

// --- List frame

CListFrameWithTBs::CListFrameWithTBs(bool largeThumbnails, bool singleSelection, std::uint32_t)
    : largeThumbnails_(largeThumbnails), singleSelection_(singleSelection) {}

CListFrameWithTBs::~CListFrameWithTBs() {
    Destroy();
}

CExListView& CListFrameWithTBs::View() {
    return *view_;
}

std::unique_ptr<CExListView> CListFrameWithTBs::CreateView() {
    auto view = std::make_unique<CExListView>();
    view->SetThumbnails(true, largeThumbnails_);
    view->SetMultiSelect(!singleSelection_);
    return view;
}

bool CListFrameWithTBs::OnCreate() {
    view_ = CreateView();
    if (!view_ || !view_->Create(this, ClientRect(), Id())) {
        return false;
    }
    CreateToolBar();
    Layout();
    return true;
}

CZFToolbar* CListFrameWithTBs::ToolBar() const {
    return bars_ ? bars_->GetCurrentBar() : nullptr;
}

void CListFrameWithTBs::CreateToolBar() {
    bars_ = std::make_unique<CZFToolbarCollection>(*this, [this] { Layout(); });
    const std::uint32_t resourceId = GetFrameResourceId();
    if (resourceId == 0) {
        return;
    }
    bars_->SetDefaultBar(resourceId);
    // The bar's buttons act on the list's rows, so its commands come here.
    if (CZFToolBarEx* bar = bars_->GetBar(resourceId)) {
        bar->SetCommandTarget(this);
    }
}

void CListFrameWithTBs::OnDestroy() {
    bars_.reset();
    if (view_) {
        view_->Destroy();
    }
}

void CListFrameWithTBs::OnSize(ui::Size) {
    Layout();
}

void CListFrameWithTBs::Layout() {
    if (!view_ || !Exists()) {
        return;
    }
    const ui::Rect client = ClientRect();
    ui::Rect list = {0, 0, client.Width(), client.Height()};
    CZFToolBarEx* bar = bars_ ? bars_->GetCurrentBar() : nullptr;
    if (CZFToolbarCollection::IsShownInOwner(bar)) {
        if ((bar->BarStyle() & ui::kBarOrientVertical) != 0) {
            const int width = bar->CalcFixedLayout(false, false).width;
            bar->Move({0, 0, width, client.Height()});
            list.left = width;
        } else {
            const int height = bar->CalcFixedLayout(false, true).height;
            bar->Move({0, 0, client.Width(), height});
            list.top = height;
        }
    }
    list.right = std::max(list.left, list.right);
    list.bottom = std::max(list.top, list.bottom);
    view_->Move(list);
}

bool CListFrameWithTBs::OnCommand(ui::CommandId id) {
    // The bar's commands act on the chosen rows, else on the shown folder.
    if (view_ && view_->ExecuteOnChosen(id)) {
        return true;
    }
    return ui::Window::OnCommand(id);
}

// --- Viewer

CZFHierarchyViewer::CZFHierarchyViewer(CZFHierarchyViewerData data) : data_(std::move(data)) {}

CZFHierarchyViewer::~CZFHierarchyViewer() {
    Close();
}

std::unique_ptr<CTreeFrame> CZFHierarchyViewer::CreateTreeFrame() {
    return std::make_unique<CTreeFrame>(GetFrameFirstFlag(), GetFrameSecondFlag(), GetFrameWord());
}

std::unique_ptr<CListFrameWithTBs> CZFHierarchyViewer::CreateListFrame() {
    if (CZFWinAppImpl* app = ZFGetApp()) {
        return app->CreateListFrameWithToolBars(GetFrameFirstFlag(), GetFrameSecondFlag(),
                                                GetFrameWord());
    }
    return std::make_unique<CListFrameWithTBs>(GetFrameFirstFlag(), GetFrameSecondFlag(),
                                               GetFrameWord());
}

CHTreeView* CZFHierarchyViewer::Tree() const {
    return treeFrame_ ? &treeFrame_->View() : nullptr;
}

CExListView* CZFHierarchyViewer::List() const {
    return listFrame_ ? &listFrame_->View() : nullptr;
}

bool CZFHierarchyViewer::Open(ui::Window& parent, const ui::Rect& rect) {
    const int split = rect.left + rect.Width() / 3;
    return CreateViews(parent, {rect.left, rect.top, split, rect.bottom},
                       {split, rect.top, rect.right, rect.bottom});
}

bool CZFHierarchyViewer::CreateViews(ui::Window& parent, const ui::Rect& treeRect,
                                     const ui::Rect& listRect) {
    hierarchy::CHierNodeBase* root = data_.hierarchy ? data_.hierarchy->GetRoot() : nullptr;
    if (IsOpen() || root == nullptr || !data_.constructor) {
        return false;
    }
    treeFrame_ = CreateTreeFrame();
    listFrame_ = CreateListFrame();
    if (!treeFrame_ || !listFrame_ || !treeFrame_->Create(&parent, treeRect, data_.treeId) ||
        !listFrame_->Create(&parent, listRect, data_.listId)) {
        listFrame_.reset();
        treeFrame_.reset();
        return false;
    }
    treeFrame_->SetHeaderText(data_.titleId != 0 ? ui::LoadString(data_.titleId)
                                                 : root->Impl().GetDisplayText());
    observing_ = data_.hierarchy->AddObserver(this);
    CTreeViewItem* top = Tree()->AddRoot(data_.constructor->CreateTreeItem(*root, *this));
    Tree()->Expand(top);
    Tree()->Select(top);
    return true;
}

void CZFHierarchyViewer::Close() {
    if (observing_) {
        data_.hierarchy->RemoveObserver(this);
        observing_ = false;
    }
    if (listFrame_) {
        List()->Clear();
        List()->SetBackgroundItem(nullptr);
    }
    listFrame_.reset();
    treeFrame_.reset();
    shownFolder_.reset();
}

hierarchy::CHierNodeBase* CZFHierarchyViewer::GetSelectedNode() const {
    CTreeViewItem* selected = Tree() != nullptr ? Tree()->Selected() : nullptr;
    return selected != nullptr ? selected->GetNode() : nullptr;
}

void CZFHierarchyViewer::ShowFolder(hierarchy::CHierNodeBase* folder) {
    CExListView* list = List();
    if (list == nullptr || folder == shownFolder_.get()) {
        return;
    }
    list->Clear();
    shownFolder_ = hierarchy::RefPtr<hierarchy::CHierNodeBase>(folder);
    list->SetBackgroundItem(folder != nullptr ? data_.constructor->CreateListItem(*folder, *this)
                                              : nullptr);
    if (folder == nullptr) {
        return;
    }
    for (const auto& child : folder->GetChildren()) {
        list->AddItem(data_.constructor->CreateListItem(*child, *this));
    }
    hierarchy::NodeList items;
    if (folder->GetFilteredChildren(items)) {
        for (const auto& item : items) {
            list->AddItem(data_.constructor->CreateListItem(*item, *this));
        }
    }
}

bool CZFHierarchyViewer::SelectNode(hierarchy::CHierNodeBase* node) {
    if (node == nullptr || node->GetHierarchy() != data_.hierarchy.get() || Tree() == nullptr) {
        return false;
    }
    hierarchy::CHierNodeBase* folder = node->Impl().IsFolderNode() ? node : node->GetParent();
    std::vector<hierarchy::CHierNodeBase*> path;
    for (hierarchy::CHierNodeBase* up = folder; up != nullptr; up = up->GetParent()) {
        path.insert(path.begin(), up);
    }
    CTreeViewItem* item = nullptr;
    for (hierarchy::CHierNodeBase* step : path) {
        if (item != nullptr) {
            Tree()->Expand(item);
        }
        item = Tree()->FindItemOfNode(step);
        if (item == nullptr) {
            return false;
        }
    }
    Tree()->Select(item);
    ShowFolder(folder);
    if (node != folder) {
        List()->Select(List()->FindItemOfNode(node));
    }
    return true;
}

void CZFHierarchyViewer::RefreshNode(hierarchy::CHierNodeBase* node) {
    if (Tree() == nullptr) {
        return;
    }
    Tree()->RefreshItem(Tree()->FindItemOfNode(node));
    List()->RefreshItem(List()->FindItemOfNode(node));
}

void CZFHierarchyViewer::AddToViews(hierarchy::CHierNodeBase* node,
                                    hierarchy::CHierNodeBase* parent) {
    if (node == nullptr || parent == nullptr || !IsOpen()) {
        return;
    }
    if (node->Impl().IsFolderNode()) {
        if (CTreeViewItem* parentItem = Tree()->FindItemOfNode(parent)) {
            Tree()->AddChild(*parentItem, data_.constructor->CreateTreeItem(*node, *this));
        }
    }
    if (parent == shownFolder_.get() && List()->FindItemOfNode(node) == nullptr) {
        List()->AddItem(data_.constructor->CreateListItem(*node, *this));
    }
}

void CZFHierarchyViewer::RemoveFromViews(hierarchy::CHierNodeBase* node) {
    if (!IsOpen()) {
        return;
    }
    Tree()->RemoveItem(Tree()->FindItemOfNode(node));
    List()->RemoveItem(List()->FindItemOfNode(node));
}

void CZFHierarchyViewer::OnNodeAdded(hierarchy::CHierNodeBase* node) {
    if (node != nullptr) {
        AddToViews(node, node->GetParent());
    }
}

void CZFHierarchyViewer::OnNodeMoved(hierarchy::CHierNodeBase* node, hierarchy::CHierNodeBase*,
                                     hierarchy::CHierNodeBase* newParent) {
    // A folder takes its sub-folders along: a selection inside it follows it to its new place.
    const hierarchy::RefPtr<hierarchy::CHierNodeBase> selected(GetSelectedNode());
    const bool selectionMoves = IsBelowOrSame(selected.get(), node);
    RemoveFromViews(node);
    AddToViews(node, newParent);
    if (selectionMoves) {
        SelectNode(selected.get());
    }
}

void CZFHierarchyViewer::OnNodeRemoved(hierarchy::CHierNodeBase* node,
                                       hierarchy::CHierNodeBase* parent) {
    const bool shownGoes = IsBelowOrSame(shownFolder_.get(), node);
    RemoveFromViews(node);
    if (shownGoes) {
        SelectNode(parent);
    }
}

// --- The open viewers

CZFHierarchyViewer* CZFHierarchyViewerCollection::Add(std::unique_ptr<CZFHierarchyViewer> viewer) {
    if (!viewer) {
        return nullptr;
    }
    viewers_.push_back(std::move(viewer));
    return viewers_.back().get();
}

bool CZFHierarchyViewerCollection::Remove(CZFHierarchyViewer* viewer) {
    const auto found = std::find_if(viewers_.begin(), viewers_.end(),
                                    [viewer](const auto& held) { return held.get() == viewer; });
    if (found == viewers_.end()) {
        return false;
    }
    viewers_.erase(found);
    return true;
}

void CZFHierarchyViewerCollection::CloseAll() {
    // Closed last first, each before it goes, so that no viewer outlives its windows.
    while (!viewers_.empty()) {
        viewers_.back()->Close();
        viewers_.pop_back();
    }
}

// --- In a dialog

CZFDlgHierarchyViewer::CZFDlgHierarchyViewer(CZFHierarchyViewerData data, std::uint32_t viewerFlags)
    : CZFHierarchyViewer(std::move(data)), viewerFlags_(viewerFlags) {}

bool CZFDlgHierarchyViewer::Create(ui::Dialog& dialog, const std::string& initialSelection,
                                   std::uint32_t treeId, std::uint32_t listId) {
    const ui::Rect treeRect = dialog.ItemRect(treeId);
    const ui::Rect listRect = dialog.ItemRect(listId);
    if (treeRect.Width() <= 0 || listRect.Width() <= 0) {
        return false;
    }
    dialog.ShowItem(treeId, false);
    dialog.ShowItem(listId, false);
    if (!CreateViews(dialog, treeRect, listRect)) {
        return false;
    }
    if (!initialSelection.empty()) {
        SelectNode(Hierarchy().FindInRoot(initialSelection));
    }
    return true;
}

}  // namespace framework
