#include "framework/list_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

#include "framework/app.h"
#include "framework/tree_view.h"
#include "hierarchy/hierarchy.h"
#include "platform/image/qimage_bridge.h"

namespace framework {

namespace {

constexpr int kThumbnailEdge = 64;
constexpr int kLargeThumbnailEdge = 96;

// A row owns its item.
class ListRow final : public QListWidgetItem {
  public:
    explicit ListRow(std::unique_ptr<CListViewItem> owned) : item(std::move(owned)) {}
    bool operator<(const QListWidgetItem& other) const override;
    std::unique_ptr<CListViewItem> item;
};

CListViewItem* ItemOf(QListWidgetItem* row) {
    auto* own = dynamic_cast<ListRow*>(row);
    return own != nullptr ? own->item.get() : nullptr;
}

QIcon IconOf(const hierarchy::Picture& picture) {
    if (!picture || picture->empty()) {
        return {};
    }
    return QIcon(QPixmap::fromImage(image::ToQImage(*picture)));
}

}  // namespace

ui::Size GetListIconSize(bool large) {
    const int edge = large ? kLargeThumbnailEdge : kThumbnailEdge;
    return {edge, edge};
}

int CListViewItem::GetIndex() const {
    return view_ != nullptr ? view_->IndexOf(this) : -1;
}

// The rows answer the mouse for drags and menus; labels are committed through the item.
class CExListView::Widget final : public QListWidget {
  public:
    Widget(CExListView& owner, QWidget* parent) : QListWidget(parent), owner_(owner) {
        setItemDelegate(new LabelDelegate(owner, this));
        setEditTriggers(QAbstractItemView::EditKeyPressed);
        setDragEnabled(false);
        setMouseTracking(true);
        connect(this, &QListWidget::currentItemChanged, [](QListWidgetItem* row, QListWidgetItem*) {
            if (CListViewItem* item = ItemOf(row)) {
                item->OnSelected();
            }
        });
        connect(this, &QListWidget::itemDoubleClicked, [](QListWidgetItem* row) {
            if (CListViewItem* item = ItemOf(row)) {
                item->OnDefaultAction();
            }
        });
    }

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (owner_.dragging_ && e->button() == Qt::RightButton) {
            owner_.DragManager().OnRightButtonDown(Global(e));
            owner_.EndDrag(Global(e), false);
            return;
        }
        pressPoint_ = e->pos();
        pressed_ = e->button() == Qt::LeftButton ? ItemOf(itemAt(e->pos())) : nullptr;
        QListWidget::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (owner_.dragging_) {
            owner_.DragMove(Global(e));
            return;
        }
        if (pressed_ != nullptr && (e->buttons() & Qt::LeftButton) &&
            (e->pos() - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
            CListViewItem* pressed = pressed_;
            pressed_ = nullptr;
            owner_.BeginDrag(pressed);
            return;
        }
        QListWidget::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        pressed_ = nullptr;
        if (owner_.dragging_ && e->button() == Qt::LeftButton) {
            owner_.EndDrag(Global(e), true);
            // The view still counts the button as pressed, and would take the next click
            // for the end of this press.
            setState(QAbstractItemView::NoState);
            return;
        }
        QListWidget::mouseReleaseEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (owner_.dragging_ && e->key() == Qt::Key_Escape) {
            owner_.EndDrag({}, false);
            return;
        }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (CListViewItem* item = ItemOf(currentItem());
                item != nullptr && state() != EditingState) {
                item->OnDefaultAction();
                return;
            }
        }
        QListWidget::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        if (owner_.dragging_) {
            owner_.EndDrag({}, false);
        }
        QListWidget::focusOutEvent(e);
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        owner_.ShowContextMenuAt({e->pos().x(), e->pos().y()});
    }

  private:
    // Hands the edited text to the item; the row shows what the item answers afterwards.
    class LabelDelegate final : public QStyledItemDelegate {
      public:
        LabelDelegate(CExListView& owner, QObject* parent)
            : QStyledItemDelegate(parent), owner_(owner) {}
        void setModelData(QWidget* editor, QAbstractItemModel*,
                          const QModelIndex& index) const override {
            auto* line = qobject_cast<QLineEdit*>(editor);
            if (line != nullptr) {
                owner_.Commit(owner_.Item(index.row()), line->text().toStdString());
            }
        }

      private:
        CExListView& owner_;
    };

    static ui::Point Global(QMouseEvent* e) {
        const QPoint p = e->globalPosition().toPoint();
        return {p.x(), p.y()};
    }

    CExListView& owner_;
    QPoint pressPoint_;
    CListViewItem* pressed_ = nullptr;
};

bool ListRow::operator<(const QListWidgetItem& other) const {
    auto* view = dynamic_cast<const ListRow*>(&other);
    if (view == nullptr || !item || !view->item || item->View() == nullptr) {
        return QListWidgetItem::operator<(other);
    }
    return item->View()->CompareItems(*item, *view->item) < 0;
}

namespace {
bool sharedListOption = true;
}  // namespace

bool CExListView::GetSharedListOption() {
    return sharedListOption;
}

void CExListView::SetSharedListOption(bool on) {
    sharedListOption = on;
}

CExListView::CExListView() = default;

CExListView::~CExListView() {
    Clear();
    Destroy();
}

QWidget* CExListView::CreateWidget(QWidget* parent) {
    list_ = new Widget(*this, parent);
    return list_;
}

void CExListView::OnDestroy() {
    Clear();
    removed_.clear();
    list_ = nullptr;
}

bool CExListView::OnCreate() {
    ApplySettings();
    return true;
}

void CExListView::ApplySettings() {
    if (list_ == nullptr) {
        return;
    }
    list_->setSelectionMode(multiSelect_ ? QAbstractItemView::ExtendedSelection
                                         : QAbstractItemView::SingleSelection);
    if (thumbnails_) {
        const ui::Size icon = GetListIconSize(large_);
        list_->setViewMode(QListView::IconMode);
        list_->setIconSize(QSize(icon.width, icon.height));
        list_->setGridSize(QSize(icon.width + 40, icon.height + 36));
        list_->setMovement(QListView::Static);
        list_->setResizeMode(QListView::Adjust);
        list_->setWordWrap(true);
    } else {
        list_->setViewMode(QListView::ListMode);
        list_->setIconSize(QSize(16, 16));
        list_->setGridSize(QSize());
    }
    list_->setSortingEnabled(sorted_);
    if (sorted_) {
        list_->sortItems();
    }
}

void CExListView::SetMultiSelect(bool several) {
    multiSelect_ = several;
    ApplySettings();
}

void CExListView::SetThumbnails(bool thumbnails, bool large) {
    thumbnails_ = thumbnails;
    large_ = large;
    ApplySettings();
    for (int row = 0; row < Count(); ++row) {
        RefreshItem(Item(row));
    }
}

void CExListView::SetSorted(bool sorted) {
    sorted_ = sorted;
    ApplySettings();
}

CListViewItem* CExListView::AddItem(std::unique_ptr<CListViewItem> item) {
    if (!item || list_ == nullptr) {
        return nullptr;
    }
    CListViewItem* added = item.get();
    added->view_ = this;
    auto* row = new ListRow(std::move(item));
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    ShowRow(row);
    list_->addItem(row);
    if (sorted_) {
        list_->sortItems();
    }
    return added;
}

void CExListView::ShowRow(QListWidgetItem* row) {
    CListViewItem* item = ItemOf(row);
    row->setText(QString::fromStdString(item->GetText()));
    row->setToolTip(QString::fromStdString(item->GetInfoTipText()));
    if (thumbnails_) {
        row->setIcon(IconOf(item->GetThumbnail(GetListIconSize(large_).width)));
    } else {
        row->setIcon({});
    }
}

void CExListView::RefreshItem(CListViewItem* item) {
    if (QListWidgetItem* row = RowOf(item)) {
        ShowRow(row);
        if (sorted_) {
            list_->sortItems();
        }
    }
}

void CExListView::Sort() {
    if (list_ != nullptr) {
        list_->sortItems();
    }
}

bool CExListView::RemoveItem(CListViewItem* item) {
    QListWidgetItem* row = RowOf(item);
    if (row == nullptr) {
        return false;
    }
    if (hotRow_ == item) {
        hotRow_ = nullptr;
    }
    // The drag speaks for the items it carries: without one of them it ends.
    if (dragging_ && std::find(dragged_.begin(), dragged_.end(), item) != dragged_.end()) {
        EndDrag({}, false);
    }
    dragged_.erase(std::remove(dragged_.begin(), dragged_.end(), item), dragged_.end());
    auto* own = static_cast<ListRow*>(row);
    own->item->view_ = nullptr;
    removed_.push_back(std::move(own->item));
    // The row that becomes current meanwhile was not chosen by the user.
    const bool blocked = list_->blockSignals(true);
    delete list_->takeItem(list_->row(row));
    list_->blockSignals(blocked);
    FreeRemovedLater();
    return true;
}

void CExListView::FreeRemovedLater() {
    if (list_ == nullptr) {
        removed_.clear();
        return;
    }
    QTimer::singleShot(0, list_, [this] { removed_.clear(); });
}

void CExListView::Clear() {
    if (dragging_) {
        EndDrag({}, false);
    }
    while (Count() > 0) {
        RemoveItem(Item(0));
    }
}

int CExListView::Count() const {
    return list_ != nullptr ? list_->count() : 0;
}

CListViewItem* CExListView::Item(int row) const {
    return list_ != nullptr ? ItemOf(list_->item(row)) : nullptr;
}

QListWidgetItem* CExListView::RowOf(const CListViewItem* item) const {
    if (item == nullptr) {
        return nullptr;
    }
    for (int row = 0; row < Count(); ++row) {
        if (Item(row) == item) {
            return list_->item(row);
        }
    }
    return nullptr;
}

int CExListView::IndexOf(const CListViewItem* item) const {
    QListWidgetItem* row = RowOf(item);
    return row != nullptr ? list_->row(row) : -1;
}

CListViewItem* CExListView::FindItemOfNode(const hierarchy::CHierNodeBase* node) const {
    for (int row = 0; row < Count(); ++row) {
        if (Item(row)->GetNode() == node) {
            return Item(row);
        }
    }
    return nullptr;
}

CListViewItem* CExListView::ItemAt(ui::Point client) const {
    if (list_ == nullptr) {
        return nullptr;
    }
    const QPoint inViewport = list_->viewport()->mapFrom(list_, QPoint(client.x, client.y));
    return ItemOf(list_->itemAt(inViewport));
}

ui::Rect CExListView::ItemRect(const CListViewItem* item) const {
    QListWidgetItem* row = RowOf(item);
    if (row == nullptr) {
        return {};
    }
    const QRect inViewport = list_->visualItemRect(row);
    const QPoint topLeft = list_->viewport()->mapTo(list_, inViewport.topLeft());
    return {topLeft.x(), topLeft.y(), topLeft.x() + inViewport.width(),
            topLeft.y() + inViewport.height()};
}

std::vector<CListViewItem*> CExListView::SelectedItems() const {
    std::vector<CListViewItem*> selected;
    for (int row = 0; row < Count(); ++row) {
        if (list_->item(row)->isSelected()) {
            selected.push_back(Item(row));
        }
    }
    return selected;
}

void CExListView::Select(CListViewItem* item, bool keepOthers) {
    if (list_ == nullptr) {
        return;
    }
    if (!keepOthers) {
        list_->clearSelection();
    }
    if (QListWidgetItem* row = RowOf(item)) {
        row->setSelected(true);
        list_->setCurrentItem(row, QItemSelectionModel::NoUpdate);
    }
}

bool CExListView::EditLabel(CListViewItem* item) {
    QListWidgetItem* row = RowOf(item);
    if (row == nullptr || !item->CanRename()) {
        return false;
    }
    list_->setCurrentItem(row);
    list_->editItem(row);
    return true;
}

void CExListView::Commit(CListViewItem* item, const std::string& text) {
    if (item == nullptr || text.empty() || text == item->GetText() || !item->CanRename()) {
        return;
    }
    item->Rename(text);
    // Renaming may have moved the item elsewhere; show what it answers now.
    RefreshItem(item);
}

void CExListView::SetBackgroundItem(std::unique_ptr<CListViewItem> item) {
    if (background_) {
        removed_.push_back(std::move(background_));
        FreeRemovedLater();
    }
    background_ = std::move(item);
}

void CExListView::ShowContextMenuAt(ui::Point client) {
    CListViewItem* item = ItemAt(client);
    if (item != nullptr) {
        if (RowOf(item)->isSelected() == false) {
            Select(item);
        }
    } else {
        item = background_.get();
    }
    if (item == nullptr) {
        return;
    }
    // A row's menu speaks for every chosen row; the background's for the shown folder.
    const ui::CommandId chosen = item->TrackContextMenu(ClientToScreen(client));
    if (chosen == 0) {
        return;
    }
    if (item == background_.get()) {
        item->ExecuteCommand(chosen);
    } else {
        ExecuteOnChosen(chosen);
    }
}

bool CExListView::ExecuteOnChosen(ui::CommandId id) {
    std::vector<CListViewItem*> chosen = SelectedItems();
    if (chosen.empty()) {
        return background_ != nullptr && background_->ExecuteCommand(id);
    }
    if (!chosen.front()->IsPerItemCommand(id)) {
        return chosen.front()->ExecuteCommand(id);
    }
    // A command may remove its own row (and others'): each item is asked only while it is
    // still listed. Removed items are freed after this event, so the pointers stay good.
    bool handled = false;
    for (CListViewItem* item : chosen) {
        if (item->View() == this) {
            handled = item->ExecuteCommand(id) || handled;
        }
    }
    return handled;
}

int CExListView::CompareItems(CListViewItem& a, CListViewItem& b) {
    const bool aFolder = a.IsFolder();
    const bool bFolder = b.IsFolder();
    if (aFolder != bFolder) {
        return aFolder ? -1 : 1;
    }
    const std::string aText = a.GetText();
    const std::string bText = b.GetText();
    if (hierarchy::DisplayTextLess(aText, bText)) {
        return -1;
    }
    return hierarchy::DisplayTextLess(bText, aText) ? 1 : 0;
}

CZFDragManager& CExListView::DragManager() {
    if (dragManager_ != nullptr) {
        return *dragManager_;
    }
    CZFWinAppImpl* app = ZFGetApp();
    return app != nullptr ? app->GetDragManager() : ownDragManager_;
}

void CExListView::BeginDrag(CListViewItem* pressed) {
    if (pressed == nullptr || RowOf(pressed) == nullptr) {
        return;
    }
    dragged_ = SelectedItems();
    if (std::find(dragged_.begin(), dragged_.end(), pressed) == dragged_.end()) {
        Select(pressed);
        dragged_ = {pressed};
    }
    dragClient_ = std::make_unique<CItemDragClient>(*pressed, "CExListView::DragName()");
    dragging_ = DragManager().BeginDrag(dragClient_.get());
}

void CExListView::SetHotRow(CListViewItem* item) {
    if (hotRow_ == item) {
        return;
    }
    if (QListWidgetItem* old = RowOf(hotRow_)) {
        old->setBackground(QBrush());
    }
    hotRow_ = item;
    if (QListWidgetItem* row = RowOf(hotRow_)) {
        row->setBackground(list_->palette().highlight().color().lighter(160));
    }
}

void CExListView::DragMove(ui::Point screen) {
    if (!dragging_) {
        return;
    }
    if (auto* tree = static_cast<CHTreeView*>(highlightedTree_.get())) {
        tree->SetDropHighlight(nullptr);
    }
    ui::Window* window = WindowAtScreenPoint(screen);
    bool accepted = false;
    CListViewItem* hot = nullptr;
    if (window == this) {
        DragManager().SetNoTarget();
        CListViewItem* row = ItemAt(ScreenToClient(screen));
        accepted = row != nullptr && CanDropOnRow(*row, dragged_);
        hot = accepted ? row : nullptr;
    } else if (window != nullptr) {
        accepted = HitTestDrop(*window, screen, dragged_);
    } else {
        DragManager().SetNoTarget();
    }
    SetHotRow(hot);
    const ui::CursorShape cursor = !accepted ? ui::CursorShape::NoEntry
                                             : (window == this || DragManager().Target() == nullptr
                                                    ? ui::CursorShape::Hand
                                                    : DragManager().GetDragCursor());
    if (QApplication::overrideCursor() == nullptr) {
        QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    SetCursor(cursor);
    QApplication::changeOverrideCursor(widget()->cursor());
}

void CExListView::EndDrag(ui::Point screen, bool drop) {
    if (!dragging_) {
        return;
    }
    dragging_ = false;
    SetHotRow(nullptr);
    if (auto* tree = static_cast<CHTreeView*>(highlightedTree_.get())) {
        tree->SetDropHighlight(nullptr);
    }
    while (QApplication::overrideCursor() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
    SetCursor(ui::CursorShape::Arrow);
    const std::vector<CListViewItem*> dragged = dragged_;
    if (drop && !DragManager().IsCancelled()) {
        ui::Window* window = WindowAtScreenPoint(screen);
        if (window == this) {
            CListViewItem* row = ItemAt(ScreenToClient(screen));
            if (row != nullptr && CanDropOnRow(*row, dragged)) {
                DropOnRow(*row, dragged);
            }
        } else if (window != nullptr) {
            DropOnWindow(*window, screen, dragged);
        }
    }
    DragManager().EndDrag();
    dragClient_.reset();
    dragged_.clear();
}

bool CExListView::CanDropOnRow(CListViewItem& row, const std::vector<CListViewItem*>& dragged) {
    if (dragged.empty() || row.GetNode() == nullptr || !row.IsFolder()) {
        return false;
    }
    return std::find(dragged.begin(), dragged.end(), &row) == dragged.end();
}

bool CExListView::DropOnRow(CListViewItem& row, const std::vector<CListViewItem*>& dragged) {
    std::vector<hierarchy::CHierNodeBase*> nodes;
    for (CListViewItem* item : dragged) {
        nodes.push_back(item->GetNode());
    }
    return MoveNodesInto(nodes, row.GetNode());
}

bool CExListView::HitTestDrop(ui::Window& window, ui::Point screen,
                              const std::vector<CListViewItem*>& dragged) {
    if (auto* tree = TreeViewOf(&window)) {
        DragManager().SetNoTarget();
        CTreeViewItem* target = tree->ItemAt(tree->ScreenToClient(screen));
        const bool accepted = target != nullptr && !dragged.empty() &&
                              CanMoveNodeInto(dragged.front()->GetNode(), target->GetNode());
        tree->SetDropHighlight(accepted ? target : nullptr);
        highlightedTree_ = tree->Ref();
        return accepted;
    }
    return DragManager().QueryTarget(screen);
}

bool CExListView::DropOnWindow(ui::Window& window, ui::Point screen,
                               const std::vector<CListViewItem*>& dragged) {
    if (auto* tree = TreeViewOf(&window)) {
        tree->SetDropHighlight(nullptr);
        CTreeViewItem* target = tree->ItemAt(tree->ScreenToClient(screen));
        if (target == nullptr || target->GetNode() == nullptr) {
            return false;
        }
        std::vector<hierarchy::CHierNodeBase*> nodes;
        for (CListViewItem* item : dragged) {
            nodes.push_back(item->GetNode());
        }
        return MoveNodesInto(nodes, target->GetNode());
    }
    return DragManager().DropAt(screen);
}

}  // namespace framework
