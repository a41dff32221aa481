#include "dbui/database_selection_dialog.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace dbui {

namespace {

constexpr int kIdColumnWidth = 80;
constexpr int kNameColumnWidth = 240;

}  // namespace

CStdDBSelectionDlg::CStdDBSelectionDlg(ui::Window* parent,
                                       std::vector<database::CZDBManager::DBDescription> listed,
                                       std::vector<std::uint32_t>& chosen)
    : ui::Dialog(kTemplateStandardDatabases, parent), listed_(std::move(listed)), chosen_(chosen) {
    // Write targets are the user's own databases: their objects always travel.
    std::erase_if(listed_, [](const database::CZDBManager::DBDescription& description) {
        return (description.Mode & database::CZDBManager::kUserWriteDatabase) != 0;
    });
}

bool CStdDBSelectionDlg::OnInitDialog() {
    if (auto* list = qobject_cast<QTreeWidget*>(ItemWidget(kIdStandardDatabaseList))) {
        list->setColumnCount(2);
        list->setHeaderLabels(
            {QString::fromStdString(ui::LoadString(res::str::DbStandardDatabaseIdColumn)),
             QString::fromStdString(ui::LoadString(res::str::DbStandardDatabaseNameColumn))});
        list->setColumnWidth(0, kIdColumnWidth);
        list->setColumnWidth(1, kNameColumnWidth);
        for (const auto& description : listed_) {
            auto* row = new QTreeWidgetItem(list, {QString::number(description.DBID),
                                                   QString::fromStdString(description.Name)});
            row->setData(0, Qt::UserRole, description.DBID);
            const bool chosen =
                std::find(chosen_.begin(), chosen_.end(), description.DBID) != chosen_.end();
            row->setCheckState(0, chosen ? Qt::Checked : Qt::Unchecked);
        }
    }
    return ui::Dialog::OnInitDialog();
}

void CStdDBSelectionDlg::CheckAll(bool checked) {
    if (auto* list = qobject_cast<QTreeWidget*>(ItemWidget(kIdStandardDatabaseList))) {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            list->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        }
    }
}

bool CStdDBSelectionDlg::OnCommand(ui::CommandId id) {
    if (id == kIdCheckAllDatabases || id == kIdUncheckAllDatabases) {
        CheckAll(id == kIdCheckAllDatabases);
        return true;
    }
    return ui::Dialog::OnCommand(id);
}

void CStdDBSelectionDlg::OnOK() {
    if (auto* list = qobject_cast<QTreeWidget*>(ItemWidget(kIdStandardDatabaseList))) {
        chosen_.clear();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = list->topLevelItem(i);
            if (row->checkState(0) == Qt::Checked) {
                chosen_.push_back(row->data(0, Qt::UserRole).toUInt());
            }
        }
    }
    ui::Dialog::OnOK();
}

}  // namespace dbui
