#include "converter/view/list_tree_view.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <algorithm>

#include "converter/view/statistics_nodes.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

constexpr int kLargestHeaderWidth = 32000;

QTreeWidget* TreeOf(const framework::CHTreeView& view) {
    return qobject_cast<QTreeWidget*>(view.widget());
}

// A node item whose tip is the statistics node's description.
class CListTreeItem final : public framework::CNodeTVItem {
  public:
    using CNodeTVItem::CNodeTVItem;
    std::string GetInfoTipText() override {
        auto* stats = dynamic_cast<Ck4vStatsHierNode*>(&Node().Impl());
        return stats != nullptr ? stats->GetDescriptionText() : std::string();
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// View

CZFListTreeView::CZFListTreeView() {
    SetColumns(2);
    SetDragSwitches(false, false);
}

bool CZFListTreeView::OnCreate() {
    if (!CHTreeView::OnCreate()) {
        return false;
    }
    if (QTreeWidget* tree = TreeOf(*this)) {
        tree->setColumnWidth(0, valueColumn_);
        tree->setTextElideMode(Qt::ElideRight);
    }
    return true;
}

void CZFListTreeView::SetValueColumn(int x) {
    valueColumn_ = x;
    if (QTreeWidget* tree = TreeOf(*this)) {
        tree->setColumnWidth(0, x);
        tree->viewport()->update();
    }
}

// ---------------------------------------------------------------------------------------------
// Header

CZFListTreeHeader::~CZFListTreeHeader() {
    Destroy();
}

QWidget* CZFListTreeHeader::CreateWidget(QWidget* parent) {
    header_ = new QHeaderView(Qt::Horizontal, parent);
    auto* model = new QStandardItemModel(0, 2, header_);
    model->setHorizontalHeaderLabels(
        {QString::fromStdString(ui::LoadString(res::str::ConvStatsNameColumn)),
         QString::fromStdString(ui::LoadString(res::str::ConvStatsValueColumn))});
    header_->setModel(model);
    header_->setSectionsClickable(true);
    header_->setStretchLastSection(false);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setMinimumSectionSize(1);
    if (view_.widget() != nullptr) {
        header_->setFont(view_.widget()->font());
    }
    // Following the divider while it is dragged and when it is let go.
    QObject::connect(header_, &QHeaderView::sectionResized, header_, [this](int section, int, int) {
        if (section == 0) {
            SynchroniseValueColumn();
        }
    });
    return header_;
}

void CZFListTreeHeader::SizeColumns(int clientWidth) {
    const int first = std::max(clientWidth / 2, kFirstColumnMinimum);
    const int second = std::max(clientWidth - first - kRightMargin, kSecondColumnMinimum);
    SetColumnWidth(0, first);
    SetColumnWidth(1, second);
    SynchroniseValueColumn();
}

void CZFListTreeHeader::FitFirstColumn(int width, int clientWidth) {
    if (width <= ColumnWidth(0)) {
        return;
    }
    SetColumnWidth(0, width);
    SetColumnWidth(1, std::max(clientWidth - width - kRightMargin, kSecondColumnMinimum));
    SynchroniseValueColumn();
}

int CZFListTreeHeader::ColumnWidth(int column) const {
    return header_ != nullptr ? header_->sectionSize(column) : 0;
}

void CZFListTreeHeader::SetColumnWidth(int column, int width) {
    if (header_ != nullptr) {
        header_->resizeSection(column, width);
    }
}

void CZFListTreeHeader::SynchroniseValueColumn() {
    const int width = ColumnWidth(0);
    if (width >= CZFListTreeView::kSmallestValueColumn && width != view_.ValueColumn()) {
        view_.SetValueColumn(width);
    }
}

// ---------------------------------------------------------------------------------------------
// Frame

CZFListTreeFrame::CZFListTreeFrame(bool largeThumbnails, bool singleSelection,
                                   std::uint32_t frameWord)
    : CTreeFrame(largeThumbnails, singleSelection, frameWord) {}

CZFListTreeFrame::~CZFListTreeFrame() {
    header_.reset();
    if (view_) {
        view_->Destroy();
    }
    Destroy();
}

CZFListTreeView* CZFListTreeFrame::GetOrCreateView() {
    if (!view_) {
        auto view = std::make_unique<CZFListTreeView>();
        if (view->Create(this, ClientRect(), Id())) {
            view_ = std::move(view);
        }
    }
    return view_.get();
}

bool CZFListTreeFrame::OnCreate() {
    return GetOrCreateView() != nullptr && CreateHeader();
}

bool CZFListTreeFrame::CreateHeader() {
    header_ = std::make_unique<CZFListTreeHeader>(*view_);
    const ui::Rect client = ClientRect();
    if (!header_->Create(this, {0, 0, client.Width(), CZFListTreeHeader::kHeight}, 0,
                         ui::kStyleChild | ui::kStyleVisible)) {
        header_.reset();
        return false;
    }
    header_->SizeColumns(client.Width());
    return true;
}

void CZFListTreeFrame::OnSize(ui::Size client) {
    int top = 0;
    if (header_) {
        const int width = std::min(client.width, kLargestHeaderWidth);
        header_->Move({0, 0, width, CZFListTreeHeader::kHeight});
        top = CZFListTreeHeader::kHeight;
    }
    if (view_) {
        view_->Move({0, top, client.width, std::max(top, client.height)});
    }
}

// ---------------------------------------------------------------------------------------------
// Node constructor and viewer

std::unique_ptr<framework::CTreeViewItem> CZFListTreeNodeConstructor::CreateTreeItem(
    hierarchy::CHierNodeBase& node, framework::CZFHierarchyViewer& viewer) {
    return std::make_unique<CListTreeItem>(node, viewer);
}

std::unique_ptr<framework::CTreeFrame> Ck4vStatsHierarchyViewer::CreateTreeFrame() {
    return std::make_unique<CZFListTreeFrame>(GetFrameFirstFlag(), GetFrameSecondFlag(),
                                              GetFrameWord());
}

}  // namespace converter
