#include "framework/tree_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include "framework/app.h"

namespace framework {

namespace {

// A row owns its item; its children are made when it first opens.
class TreeRow final : public QTreeWidgetItem {
  public:
    explicit TreeRow(std::unique_ptr<CTreeViewItem> owned) : item(std::move(owned)) {}
    std::unique_ptr<CTreeViewItem> item;
    bool childrenMade = false;
};

TreeRow* RowCast(QTreeWidgetItem* row) {
    return dynamic_cast<TreeRow*>(row);
}

CTreeViewItem* ItemOf(QTreeWidgetItem* row) {
    TreeRow* own = RowCast(row);
    return own != nullptr ? own->item.get() : nullptr;
}

ui::Point Global(QMouseEvent* e) {
    const QPoint p = e->globalPosition().toPoint();
    return {p.x(), p.y()};
}

}  // namespace

CHTreeView* TreeViewOf(ui::Window* window) {
    for (ui::Window* w = window; w != nullptr; w = w->Parent()) {
        if (auto* tree = dynamic_cast<CHTreeView*>(w)) {
            return tree;
        }
    }
    return nullptr;
}

class CHTreeView::Widget final : public QTreeWidget {
  public:
    Widget(CHTreeView& owner, QWidget* parent) : QTreeWidget(parent), owner_(owner) {
        setItemDelegate(new LabelDelegate(owner, this));
        setEditTriggers(QAbstractItemView::EditKeyPressed);
        setDragEnabled(false);
        setHeaderHidden(true);
        connect(this, &QTreeWidget::itemExpanded,
                [this](QTreeWidgetItem* row) { owner_.MakeChildren(row); });
        connect(this, &QTreeWidget::currentItemChanged, [](QTreeWidgetItem* row, QTreeWidgetItem*) {
            if (CTreeViewItem* item = ItemOf(row)) {
                item->OnSelected();
            }
        });
    }

    QTreeWidgetItem* dropRow = nullptr;

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (owner_.IsDragging() && e->button() == Qt::RightButton) {
            owner_.DragManager().OnRightButtonDown(Global(e));
            owner_.EndDrag(Global(e), false);
            return;
        }
        pressPoint_ = e->pos();
        pressed_ = e->button() == Qt::LeftButton ? ItemOf(itemAt(e->pos())) : nullptr;
        QTreeWidget::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (owner_.IsDragging()) {
            owner_.DragMove(Global(e));
            return;
        }
        if (pressed_ != nullptr && (e->buttons() & Qt::LeftButton) &&
            (e->pos() - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
            CTreeViewItem* pressed = pressed_;
            pressed_ = nullptr;
            owner_.BeginDrag(pressed);
            return;
        }
        QTreeWidget::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        pressed_ = nullptr;
        if (owner_.IsDragging() && e->button() == Qt::LeftButton) {
            owner_.EndDrag(Global(e), true);
            // The view still counts the button as pressed, and would take the next click
            // for the end of this press.
            setState(QAbstractItemView::NoState);
            return;
        }
        QTreeWidget::mouseReleaseEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (owner_.IsDragging() && e->key() == Qt::Key_Escape) {
            owner_.EndDrag({}, false);
            return;
        }
        QTreeWidget::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        if (owner_.IsDragging()) {
            owner_.EndDrag({}, false);
        }
        QTreeWidget::focusOutEvent(e);
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        const QPoint p = viewport()->mapTo(this, e->pos());
        owner_.ShowContextMenuAt({p.x(), p.y()});
    }

  private:
    class LabelDelegate final : public QStyledItemDelegate {
      public:
        LabelDelegate(CHTreeView& owner, QObject* parent)
            : QStyledItemDelegate(parent), owner_(owner) {}
        void setModelData(QWidget* editor, QAbstractItemModel*,
                          const QModelIndex& index) const override {
            auto* line = qobject_cast<QLineEdit*>(editor);
            auto* tree = static_cast<Widget*>(owner_.tree_);
            if (line != nullptr && tree != nullptr) {
                owner_.Commit(ItemOf(tree->itemFromIndex(index)), line->text().toStdString());
            }
        }

      private:
        CHTreeView& owner_;
    };

    CHTreeView& owner_;
    QPoint pressPoint_;
    CTreeViewItem* pressed_ = nullptr;
};

CHTreeView::CHTreeView() = default;

CHTreeView::~CHTreeView() {
    Clear();
    Destroy();
}

QWidget* CHTreeView::CreateWidget(QWidget* parent) {
    tree_ = new Widget(*this, parent);
    return tree_;
}

void CHTreeView::OnDestroy() {
    Clear();
    removed_.clear();
    tree_ = nullptr;
}

bool CHTreeView::OnCreate() {
    SetColumns(columns_);
    return true;
}

void CHTreeView::SetColumns(int columns) {
    columns_ = columns < 2 ? 1 : 2;
    if (tree_ != nullptr) {
        tree_->setColumnCount(columns_);
        tree_->header()->setStretchLastSection(true);
    }
}

void CHTreeView::SetDragSwitches(bool dropInside, bool dragOut) {
    dropInside_ = dropInside;
    dragOut_ = dragOut;
}

QTreeWidgetItem* CHTreeView::MakeRow(std::unique_ptr<CTreeViewItem> item) {
    item->view_ = this;
    auto* row = new TreeRow(std::move(item));
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    row->setChildIndicatorPolicy(row->item->HasChildren()
                                     ? QTreeWidgetItem::ShowIndicator
                                     : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    ShowRow(row);
    return row;
}

void CHTreeView::ShowRow(QTreeWidgetItem* row) {
    CTreeViewItem* item = ItemOf(row);
    row->setText(0, QString::fromStdString(item->GetText()));
    row->setToolTip(0, QString::fromStdString(item->GetInfoTipText()));
    if (columns_ > 1) {
        row->setText(1, QString::fromStdString(item->GetSecondText()));
    }
}

CTreeViewItem* CHTreeView::AddRoot(std::unique_ptr<CTreeViewItem> item) {
    if (!item || tree_ == nullptr) {
        return nullptr;
    }
    CTreeViewItem* added = item.get();
    tree_->addTopLevelItem(MakeRow(std::move(item)));
    return added;
}

CTreeViewItem* CHTreeView::AddChild(CTreeViewItem& parent, std::unique_ptr<CTreeViewItem> item) {
    TreeRow* parentRow = RowCast(RowOf(&parent));
    if (!item || parentRow == nullptr || !parentRow->childrenMade) {
        if (parentRow != nullptr) {
            parentRow->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
        return nullptr;
    }
    CTreeViewItem* added = item.get();
    QTreeWidgetItem* row = MakeRow(std::move(item));
    // Kept in the order of the texts, as the hierarchy sorts its children.
    int at = parentRow->childCount();
    for (int i = 0; i < parentRow->childCount(); ++i) {
        if (QString::localeAwareCompare(row->text(0), parentRow->child(i)->text(0)) < 0) {
            at = i;
            break;
        }
    }
    parentRow->insertChild(at, row);
    parentRow->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return added;
}

void CHTreeView::MakeChildren(QTreeWidgetItem* row) {
    TreeRow* own = RowCast(row);
    if (own == nullptr || own->childrenMade) {
        return;
    }
    own->childrenMade = true;
    std::vector<std::unique_ptr<CTreeViewItem>> children;
    own->item->CreateChildren(children);
    for (auto& child : children) {
        own->addChild(MakeRow(std::move(child)));
    }
    if (children.empty()) {
        own->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
}

void CHTreeView::TakeItems(QTreeWidgetItem* row) {
    for (int i = 0; i < row->childCount(); ++i) {
        TakeItems(row->child(i));
    }
    TreeRow* own = RowCast(row);
    if (own != nullptr && own->item) {
        if (dragged_ == own->item.get()) {
            EndDrag({}, false);
        }
        own->item->view_ = nullptr;
        removed_.push_back(std::move(own->item));
    }
    if (tree_ != nullptr && static_cast<Widget*>(tree_)->dropRow == row) {
        static_cast<Widget*>(tree_)->dropRow = nullptr;
    }
}

bool CHTreeView::RemoveItem(CTreeViewItem* item) {
    QTreeWidgetItem* row = RowOf(item);
    if (row == nullptr) {
        return false;
    }
    TakeItems(row);
    delete row;
    FreeRemovedLater();
    return true;
}

void CHTreeView::FreeRemovedLater() {
    if (tree_ == nullptr) {
        removed_.clear();
        return;
    }
    QTimer::singleShot(0, tree_, [this] { removed_.clear(); });
}

void CHTreeView::Clear() {
    if (tree_ == nullptr) {
        return;
    }
    while (tree_->topLevelItemCount() > 0) {
        RemoveItem(ItemOf(tree_->topLevelItem(0)));
    }
}

QTreeWidgetItem* CHTreeView::RowOf(const CTreeViewItem* item) const {
    if (item == nullptr || tree_ == nullptr) {
        return nullptr;
    }
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
        if (ItemOf(*it) == item) {
            return *it;
        }
    }
    return nullptr;
}

CTreeViewItem* CHTreeView::Parent(const CTreeViewItem* item) const {
    QTreeWidgetItem* row = RowOf(item);
    return row != nullptr ? ItemOf(row->parent()) : nullptr;
}

std::vector<CTreeViewItem*> CHTreeView::Children(const CTreeViewItem* item) const {
    std::vector<CTreeViewItem*> children;
    if (QTreeWidgetItem* row = RowOf(item)) {
        for (int i = 0; i < row->childCount(); ++i) {
            children.push_back(ItemOf(row->child(i)));
        }
    }
    return children;
}

std::vector<CTreeViewItem*> CHTreeView::Roots() const {
    std::vector<CTreeViewItem*> roots;
    for (int i = 0; tree_ != nullptr && i < tree_->topLevelItemCount(); ++i) {
        roots.push_back(ItemOf(tree_->topLevelItem(i)));
    }
    return roots;
}

bool CHTreeView::AreChildrenMade(const CTreeViewItem* item) const {
    TreeRow* row = RowCast(RowOf(item));
    return row != nullptr && row->childrenMade;
}

CTreeViewItem* CHTreeView::FindItemOfNode(const hierarchy::CHierNodeBase* node) const {
    if (node == nullptr || tree_ == nullptr) {
        return nullptr;
    }
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
        if (CTreeViewItem* item = ItemOf(*it); item != nullptr && item->GetNode() == node) {
            return item;
        }
    }
    return nullptr;
}

CTreeViewItem* CHTreeView::ItemAt(ui::Point client) const {
    if (tree_ == nullptr) {
        return nullptr;
    }
    const QPoint inViewport = tree_->viewport()->mapFrom(tree_, QPoint(client.x, client.y));
    return ItemOf(tree_->itemAt(inViewport));
}

ui::Rect CHTreeView::ItemRect(const CTreeViewItem* item) const {
    QTreeWidgetItem* row = RowOf(item);
    if (row == nullptr) {
        return {};
    }
    const QRect inViewport = tree_->visualItemRect(row);
    const QPoint topLeft = tree_->viewport()->mapTo(tree_, inViewport.topLeft());
    return {topLeft.x(), topLeft.y(), topLeft.x() + inViewport.width(),
            topLeft.y() + inViewport.height()};
}

void CHTreeView::RefreshItem(CTreeViewItem* item) {
    if (QTreeWidgetItem* row = RowOf(item)) {
        ShowRow(row);
    }
}

void CHTreeView::Expand(CTreeViewItem* item, bool open) {
    if (QTreeWidgetItem* row = RowOf(item)) {
        if (open) {
            MakeChildren(row);
        }
        row->setExpanded(open);
    }
}

bool CHTreeView::IsExpanded(const CTreeViewItem* item) const {
    QTreeWidgetItem* row = RowOf(item);
    return row != nullptr && row->isExpanded();
}

CTreeViewItem* CHTreeView::Selected() const {
    return tree_ != nullptr ? ItemOf(tree_->currentItem()) : nullptr;
}

void CHTreeView::Select(CTreeViewItem* item) {
    if (QTreeWidgetItem* row = RowOf(item)) {
        tree_->setCurrentItem(row);
        tree_->scrollToItem(row);
    }
}

bool CHTreeView::EditLabel(CTreeViewItem* item) {
    QTreeWidgetItem* row = RowOf(item);
    if (row == nullptr || !item->CanRename()) {
        return false;
    }
    tree_->setCurrentItem(row);
    tree_->editItem(row, 0);
    return true;
}

void CHTreeView::Commit(CTreeViewItem* item, const std::string& text) {
    if (item == nullptr || text.empty() || text == item->GetText() || !item->CanRename()) {
        return;
    }
    item->Rename(text);
    RefreshItem(item);
}

void CHTreeView::SetDropHighlight(CTreeViewItem* item) {
    auto* tree = static_cast<Widget*>(tree_);
    if (tree == nullptr) {
        return;
    }
    QTreeWidgetItem* row = RowOf(item);
    if (tree->dropRow == row) {
        return;
    }
    if (tree->dropRow != nullptr) {
        tree->dropRow->setBackground(0, QBrush());
    }
    tree->dropRow = row;
    if (row != nullptr) {
        row->setBackground(0, tree->palette().highlight().color().lighter(160));
    }
}

void CHTreeView::ShowContextMenuAt(ui::Point client) {
    if (CTreeViewItem* item = ItemAt(client)) {
        Select(item);
        item->ShowContextMenu(*this, ClientToScreen(client));
    }
}

CZFDragManager& CHTreeView::DragManager() {
    if (dragManager_ != nullptr) {
        return *dragManager_;
    }
    CZFWinAppImpl* app = ZFGetApp();
    return app != nullptr ? app->GetDragManager() : ownDragManager_;
}

void CHTreeView::BeginDrag(CTreeViewItem* pressed) {
    if (pressed == nullptr || (!dropInside_ && !dragOut_)) {
        return;
    }
    EndDrag({}, false);
    dragClient_ = std::make_unique<CItemDragClient>(*pressed, "CHTreeView::DragName()");
    if (DragManager().BeginDrag(dragClient_.get())) {
        dragged_ = pressed;
    }
}

void CHTreeView::DragMove(ui::Point screen) {
    if (dragged_ == nullptr) {
        return;
    }
    ui::Window* window = WindowAtScreenPoint(screen);
    bool accepted = false;
    CTreeViewItem* highlight = nullptr;
    ui::CursorShape cursor = ui::CursorShape::Hand;
    if (window != nullptr && TreeViewOf(window) == this) {
        DragManager().SetNoTarget();
        CTreeViewItem* target = ItemAt(ScreenToClient(screen));
        accepted = dropInside_ && target != nullptr && CanDropInside(*target, *dragged_);
        highlight = accepted ? target : nullptr;
    } else if (window != nullptr && dragOut_) {
        accepted = DragManager().QueryTarget(screen);
        cursor = DragManager().GetDragCursor();
    } else {
        DragManager().SetNoTarget();
    }
    SetDropHighlight(highlight);
    if (QApplication::overrideCursor() == nullptr) {
        QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    SetCursor(accepted ? cursor : ui::CursorShape::NoEntry);
    QApplication::changeOverrideCursor(widget()->cursor());
}

void CHTreeView::EndDrag(ui::Point screen, bool drop) {
    CTreeViewItem* dragged = dragged_;
    if (dragged == nullptr) {
        return;
    }
    dragged_ = nullptr;
    SetDropHighlight(nullptr);
    while (QApplication::overrideCursor() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
    SetCursor(ui::CursorShape::Arrow);
    if (drop && !DragManager().IsCancelled()) {
        ui::Window* window = WindowAtScreenPoint(screen);
        if (window != nullptr && TreeViewOf(window) == this) {
            CTreeViewItem* target = ItemAt(ScreenToClient(screen));
            if (dropInside_ && target != nullptr && CanDropInside(*target, *dragged)) {
                DropInside(*target, *dragged);
            }
        } else if (window != nullptr && dragOut_) {
            DragManager().DropAt(screen);
        }
    }
    DragManager().EndDrag();
    dragClient_.reset();
}

bool CHTreeView::CanDropInside(CTreeViewItem& target, CTreeViewItem& dragged) {
    if (&target == &dragged) {
        return false;
    }
    // Items of no hierarchy have nothing below them to refuse.
    return target.GetNode() == nullptr || dragged.GetNode() == nullptr ||
           CanMoveNodeInto(dragged.GetNode(), target.GetNode());
}

bool CHTreeView::DropInside(CTreeViewItem& target, CTreeViewItem& dragged) {
    return MoveNodesInto({dragged.GetNode()}, target.GetNode());
}

}  // namespace framework
