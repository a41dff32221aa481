#include "dbui/sub_positions_dialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <array>

#include "framework/controls.h"
#include "platform/base/format.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace dbui {

namespace {

using database::DBProps::DBPropertyValue;
using database::DBProps::DBSupPropHeader;

struct ColumnSpec {
    std::uint32_t headerId;
    int width;
    const char* guid;  // null for the count
};

// The grid's columns: the count, then one property each; column 3 is a number.
const std::array<ColumnSpec, kSubPositionColumns> kColumns = {{
    {res::str::DbSubPositionCount, 50, nullptr},
    {res::str::DbSubPositionArticle, 90, "{D2735A7A-E4A0-46C1-A473-41C860C34A2C}"},
    {res::str::DbSubPositionText, 140, "{DAE8F6D2-C682-479F-99FC-ABE6C2178571}"},
    {res::str::DbSubPositionPrice, 80, "{BBFA3AC5-B079-46B9-8BE2-25B2D3F056BE}"},
    {res::str::DbSubPositionUnit, 60, "{0A648A83-DA26-4ED1-A503-85BA9BBDF95C}"},
    {res::str::DbSubPositionSize, 60, "{8FA214DF-E06F-4B07-8F32-4C0E8568D04B}"},
    {res::str::DbSubPositionColour, 60, "{440B2119-81FF-44C3-A43E-AA8C466C0B08}"},
    {res::str::DbSubPositionSupplier, 70, "{96EDBE76-BF99-4588-8771-EF9AB8F521C6}"},
    {res::str::DbSubPositionRemark, 120, "{7A722608-FCAD-4322-B9EE-3ABB715CFD8C}"},
}};
constexpr int kNumberColumn = 3;
constexpr int kLastColumn = kSubPositionColumns - 1;
constexpr int kNumberDecimals = 2;

bool IsEmptyValue(const DBPropertyValue& value) {
    return value.Type == database::DBProps::kNumberProperty ? value.DblVal == 0.0
                                                            : value.StrVal.empty();
}

}  // namespace

const base::Guid* SubPositionColumnGuid(int column) {
    static const auto guids = [] {
        std::array<std::optional<base::Guid>, kSubPositionColumns> parsed;
        for (int i = 0; i < kSubPositionColumns; ++i) {
            if (kColumns[i].guid != nullptr) {
                parsed[i] = base::Guid::Parse(kColumns[i].guid);
            }
        }
        return parsed;
    }();
    if (column < 0 || column >= kSubPositionColumns || !guids[column]) {
        return nullptr;
    }
    return &*guids[column];
}

// Clicks on the grid: beside every cell a new line; on a cell, its edit. Keys of the grid
// and of the cell's edit: Enter, Tab and Escape for the edit, Delete for the chosen line.
class CEditSubPositionsDlg::ClickFilter final : public QObject {
  public:
    explicit ClickFilter(CEditSubPositionsDlg& dialog) : dialog_(dialog) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (event->type() == QEvent::ShortcutOverride) {
                // Taken here before the dialog's own Enter and Escape handling sees them.
                const bool ours = key == Qt::Key_Escape || key == Qt::Key_Return ||
                                  key == Qt::Key_Enter || key == Qt::Key_Tab;
                if (ours && dialog_.edit_) {
                    event->accept();
                }
                return false;
            }
            return dialog_.OnGridKey(key);
        }
        if (event->type() != QEvent::MouseButtonPress) {
            return false;
        }
        auto* press = static_cast<QMouseEvent*>(event);
        QTableWidget* grid = dialog_.Grid();
        // A click inside the open edit belongs to the edit: it places the cursor there.
        if (press->button() != Qt::LeftButton || !dialog_.editable_ || grid == nullptr ||
            watched != grid->viewport()) {
            return false;
        }
        // The press goes no further, so the window is activated here, as a click would.
        grid->window()->activateWindow();
        const QModelIndex cell = grid->indexAt(press->position().toPoint());
        if (!cell.isValid()) {
            dialog_.AddLine();
            return true;
        }
        if (cell.row() != dialog_.editRow_ || cell.column() != dialog_.editColumn_) {
            dialog_.CommitEdit();
            grid->selectRow(cell.row());
            dialog_.OpenEdit(cell.row(), cell.column());
            return true;
        }
        return false;
    }

  private:
    CEditSubPositionsDlg& dialog_;
};

CEditSubPositionsDlg::CEditSubPositionsDlg(const database::DBObjID& object,
                                           database::CZDBDatabase* database, ui::Window* parent)
    : framework::CZFDialogImpl(kTemplateSubPositions, parent),
      object_(object),
      database_(database) {}

CEditSubPositionsDlg::~CEditSubPositionsDlg() {
    edit_.reset();
    closedEdits_.clear();
    Destroy();
}

void CEditSubPositionsDlg::OnDestroy() {
    // The edits go before the grid that holds their widgets.
    edit_.reset();
    closedEdits_.clear();
    framework::CZFDialogImpl::OnDestroy();
}

QTableWidget* CEditSubPositionsDlg::Grid() const {
    return qobject_cast<QTableWidget*>(ItemWidget(kIdSubPositionGrid));
}

bool CEditSubPositionsDlg::OnInitDialog() {
    const bool focusLeft = framework::CZFDialogImpl::OnInitDialog();
    QTableWidget* grid = Grid();
    if (grid == nullptr || !database_) {
        return focusLeft;
    }
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setShowGrid(true);
    grid->verticalHeader()->hide();
    editable_ = database_->IsWritableItem(object_);
    SetUpColumns();
    ReadLines();
    CheckStoredColumns();
    clickFilter_ = std::make_unique<ClickFilter>(*this);
    grid->viewport()->installEventFilter(clickFilter_.get());
    grid->installEventFilter(clickFilter_.get());
    return focusLeft;
}

void CEditSubPositionsDlg::SetUpColumns() {
    QTableWidget* grid = Grid();
    grid->setColumnCount(kSubPositionColumns);
    for (int column = 0; column < kSubPositionColumns; ++column) {
        grid->setHorizontalHeaderItem(
            column, new QTableWidgetItem(QString::fromStdString(
                        ui::LoadString(kColumns[static_cast<std::size_t>(column)].headerId))));
        grid->setColumnWidth(column, kColumns[static_cast<std::size_t>(column)].width);
    }
}

void CEditSubPositionsDlg::ReadLines() {
    base::zoruVector<database::DBProps::DBPropertyHeader> properties;
    database_->GetPropertyDefinitions(properties);
    properties_.assign(properties.begin(), properties.end());
    base::zoruVector<DBSupPropHeader> headers;
    base::zoruVector<DBPropertyValue> values;
    if (!database_->GetSubProperties(object_.DBID, object_.ID, 0, headers, values)) {
        return;
    }
    headers_.assign(headers.begin(), headers.end());
    values_.assign(values.begin(), values.end());
    QTableWidget* grid = Grid();
    grid->setRowCount(static_cast<int>(headers_.size()));
    for (std::size_t row = 0; row < headers_.size(); ++row) {
        auto* count = new QTableWidgetItem(QString::number(headers_[row].Count));
        count->setData(Qt::UserRole, headers_[row].SubItem);
        grid->setItem(static_cast<int>(row), 0, count);
        for (int column = 1; column < kSubPositionColumns; ++column) {
            grid->setItem(static_cast<int>(row), column, new QTableWidgetItem());
        }
    }
    for (const DBPropertyValue& value : values_) {
        const int row = RowOfKey(value.SubItem);
        for (int column = 1; row >= 0 && column < kSubPositionColumns; ++column) {
            if (value.PropGuid == *SubPositionColumnGuid(column)) {
                grid->item(row, column)
                    ->setText(QString::fromStdString(CellDisplay(value, column)));
            }
        }
    }
}

bool CEditSubPositionsDlg::IsColumnStored(int column) const {
    return column >= 0 && column < kSubPositionColumns &&
           storedColumns_[static_cast<std::size_t>(column)];
}

void CEditSubPositionsDlg::CheckStoredColumns() {
    // The object's own library stores its lines; through the cache that is one of many.
    database::CZDBDatabase* owner = database_->GetDatabaseById(object_.DBID);
    base::zoruVector<database::DBProps::DBPropertyHeader> defined;
    const bool hasTables = owner != nullptr && owner->HasFlags(database::kProperties) &&
                           owner->HasFlags(database::kSubProperties) &&
                           owner->GetPropertyDefinitions(defined);
    std::string missing;
    QTableWidget* grid = Grid();
    storedColumns_[0] = hasTables;
    for (int column = 1; column < kSubPositionColumns; ++column) {
        const base::Guid& guid = *SubPositionColumnGuid(column);
        const bool stored =
            hasTables && std::any_of(defined.begin(), defined.end(), [&](const auto& property) {
                return property.PropGuid == guid;
            });
        storedColumns_[static_cast<std::size_t>(column)] = stored;
        if (!stored && hasTables) {
            QTableWidgetItem* header = grid->horizontalHeaderItem(column);
            header->setForeground(grid->palette().brush(QPalette::Disabled, QPalette::Text));
            missing += (missing.empty() ? "" : ", ") + header->text().toStdString();
        }
    }
    std::string note;
    if (editable_ && !hasTables) {
        editable_ = false;
        note = ui::LoadString(res::str::DbSubPositionsNoTables);
    } else if (editable_ && !missing.empty()) {
        note = base::Format(ui::LoadString(res::str::DbSubPositionsUndefinedColumns), missing);
    }
    SetItemText(kIdSubPositionNote, note);
}

std::string CEditSubPositionsDlg::CellDisplay(const DBPropertyValue& value, int column) const {
    return column == kNumberColumn ? base::Format("%.02f", value.DblVal) : value.StrVal;
}

int CEditSubPositionsDlg::RowCount() const {
    return Grid() != nullptr ? Grid()->rowCount() : 0;
}

std::string CEditSubPositionsDlg::CellText(int row, int column) const {
    QTableWidgetItem* item = Grid() != nullptr ? Grid()->item(row, column) : nullptr;
    return item != nullptr ? item->text().toStdString() : std::string();
}

int CEditSubPositionsDlg::RowOfKey(std::uint32_t key) const {
    for (int row = 0; row < RowCount(); ++row) {
        if (KeyOfRow(row) == key) {
            return row;
        }
    }
    return -1;
}

std::uint32_t CEditSubPositionsDlg::KeyOfRow(int row) const {
    QTableWidgetItem* item = Grid()->item(row, 0);
    return item != nullptr ? item->data(Qt::UserRole).toUInt() : 0;
}

DBSupPropHeader* CEditSubPositionsDlg::HeaderOf(std::uint32_t key) {
    const auto found = std::find_if(headers_.begin(), headers_.end(),
                                    [key](const DBSupPropHeader& h) { return h.SubItem == key; });
    return found != headers_.end() ? &*found : nullptr;
}

DBPropertyValue& CEditSubPositionsDlg::ValueFor(std::uint32_t key, int column) {
    const base::Guid& guid = *SubPositionColumnGuid(column);
    for (DBPropertyValue& value : values_) {
        if (value.SubItem == key && value.PropGuid == guid) {
            return value;
        }
    }
    DBPropertyValue made;
    made.PropGuid = guid;
    made.SubItem = key;
    made.Type = column == kNumberColumn ? database::DBProps::kNumberProperty
                                        : database::DBProps::kTextProperty;
    for (const auto& property : properties_) {
        if (property.PropGuid == guid) {
            made.PropName = property.Name;
        }
    }
    values_.push_back(made);
    return values_.back();
}

void CEditSubPositionsDlg::OpenEdit(int row, int column) {
    if (!editable_ || row < 0 || row >= RowCount() || !IsColumnStored(column)) {
        return;
    }
    CancelEdit();
    const std::uint32_t key = KeyOfRow(row);
    if (column == 0) {
        DBSupPropHeader* header = HeaderOf(key);
        if (header == nullptr) {
            return;
        }
        editedCount_ = static_cast<std::int32_t>(header->Count);
        edit_ = std::make_unique<framework::CZFLongEdit>(editedCount_);
    } else if (column == kNumberColumn) {
        edit_ = std::make_unique<framework::CZFDoubleEdit>(ValueFor(key, column).DblVal,
                                                           kNumberDecimals);
    } else {
        edit_ = std::make_unique<framework::CZFStringEdit>(ValueFor(key, column).StrVal);
    }
    QTableWidget* grid = Grid();
    auto* line = new QLineEdit(grid->viewport());
    line->setFont(grid->font());
    line->setGeometry(grid->visualRect(grid->model()->index(row, column)));
    edit_->Attach(line, kIdSubPositionGrid + 1, true);
    edit_->OnAttached();
    edit_->UpdateData(false, true, nullptr);
    line->installEventFilter(clickFilter_.get());
    line->show();
    line->selectAll();
    line->setFocus();
    editRow_ = row;
    editColumn_ = column;
}

void CEditSubPositionsDlg::CommitEdit() {
    if (!edit_) {
        return;
    }
    edit_->UpdateData(true, true, nullptr);
    if (editColumn_ == 0) {
        if (DBSupPropHeader* header = HeaderOf(KeyOfRow(editRow_))) {
            header->Count = static_cast<std::uint32_t>(std::max(editedCount_, 0));
            Grid()->item(editRow_, 0)->setText(QString::number(header->Count));
        }
    } else {
        const DBPropertyValue& value = ValueFor(KeyOfRow(editRow_), editColumn_);
        Grid()
            ->item(editRow_, editColumn_)
            ->setText(QString::fromStdString(CellDisplay(value, editColumn_)));
    }
    CancelEdit();
}

void CEditSubPositionsDlg::CancelEdit() {
    if (edit_) {
        // The edit may be handling the key that closes it: it goes once that event is over.
        if (QWidget* line = edit_->widget()) {
            line->hide();
        }
        closedEdits_.push_back(std::move(edit_));
        if (widget() != nullptr) {
            QTimer::singleShot(0, widget(), [this] { closedEdits_.clear(); });
        } else {
            closedEdits_.clear();
        }
    }
    editRow_ = -1;
    editColumn_ = -1;
}

void CEditSubPositionsDlg::AddLine() {
    if (!editable_) {
        return;
    }
    CommitEdit();
    std::uint32_t key = 1;
    for (const DBSupPropHeader& header : headers_) {
        key = std::max(key, header.SubItem + 1);
    }
    headers_.push_back({key, 1});
    QTableWidget* grid = Grid();
    const int row = grid->rowCount();
    grid->setRowCount(row + 1);
    auto* count = new QTableWidgetItem("1");
    count->setData(Qt::UserRole, key);
    grid->setItem(row, 0, count);
    for (int column = 1; column < kSubPositionColumns; ++column) {
        grid->setItem(row, column, new QTableWidgetItem());
    }
    grid->selectRow(row);
    int first = 1;
    while (first <= kLastColumn && !IsColumnStored(first)) {
        ++first;
    }
    OpenEdit(row, first);
}

void CEditSubPositionsDlg::DeleteSelectedLine() {
    QTableWidget* grid = Grid();
    const auto selected =
        grid != nullptr ? grid->selectionModel()->selectedRows() : QModelIndexList{};
    if (!editable_ || selected.isEmpty()) {
        return;
    }
    CancelEdit();
    const int row = selected.front().row();
    const std::uint32_t key = KeyOfRow(row);
    std::erase_if(values_, [key](const DBPropertyValue& v) { return v.SubItem == key; });
    std::erase_if(headers_, [key](const DBSupPropHeader& h) { return h.SubItem == key; });
    grid->removeRow(row);
}

bool CEditSubPositionsDlg::OnGridKey(int key) {
    if (edit_) {
        const int row = editRow_;
        const int column = editColumn_;
        switch (key) {
            case Qt::Key_Escape:
                CancelEdit();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                CommitEdit();
                return true;
            case Qt::Key_Tab: {
                CommitEdit();
                // Columns the library cannot store are passed over.
                int next = column + 1;
                while (next <= kLastColumn && !IsColumnStored(next)) {
                    ++next;
                }
                OpenEdit(row, next);
                return true;
            }
            default:
                return false;
        }
    }
    if (key == Qt::Key_Delete) {
        DeleteSelectedLine();
        return true;
    }
    return false;
}

void CEditSubPositionsDlg::DropEmptyValues() {
    std::erase_if(values_, IsEmptyValue);
    std::erase_if(headers_, [this](const DBSupPropHeader& header) {
        return std::none_of(values_.begin(), values_.end(),
                            [&](const DBPropertyValue& v) { return v.SubItem == header.SubItem; });
    });
}

void CEditSubPositionsDlg::OnOK() {
    if (!editable_) {
        OnCancel();  // nothing may be written: closing keeps what is stored
        return;
    }
    CommitEdit();
    DropEmptyValues();
    base::zoruVector<DBSupPropHeader> headers;
    for (const auto& header : headers_) {
        headers.push_back(header);
    }
    base::zoruVector<DBPropertyValue> values;
    for (const auto& value : values_) {
        values.push_back(value);
    }
    if (!database_->SetSubProperties(object_.DBID, object_.ID, 0, headers, values)) {
        ui::MessageBox(this, res::str::DbSubPositionsNotWritten, ui::kMbOk | ui::kMbIconError,
                       res::str::DbSubPositionsNotWritten);
        return;
    }
    framework::CZFDialogImpl::OnOK();
}

}  // namespace dbui
