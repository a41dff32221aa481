#include "converter/view/filter_dialogs.h"

#include <QListWidget>

#include "resources/ids.h"

namespace converter {

CDelPluginDlg::CDelPluginDlg(FilterPluginList& plugins, ui::Window* owner)
    : CZFDialogImpl(res::dlg::ConvFilterDeleteDialog, owner), plugins_(plugins) {}

bool CDelPluginDlg::OnInitDialog() {
    const bool result = CZFDialogImpl::OnInitDialog();
    if (auto* list = qobject_cast<QListWidget*>(ItemWidget(kIdFilters))) {
        QObject::connect(list, &QListWidget::currentRowChanged, list,
                         [this](int) { UpdateDeleteButton(); });
    }
    FillList();
    return result;
}

bool CDelPluginDlg::OnCommand(ui::CommandId id) {
    if (id != kIdDelete) {
        return CZFDialogImpl::OnCommand(id);
    }
    auto* list = qobject_cast<QListWidget*>(ItemWidget(kIdFilters));
    if (list != nullptr && list->currentItem() != nullptr) {
        plugins_.Remove(static_cast<std::size_t>(list->currentItem()->data(Qt::UserRole).toInt()));
        FillList();
    }
    return true;
}

void CDelPluginDlg::FillList() {
    auto* list = qobject_cast<QListWidget*>(ItemWidget(kIdFilters));
    if (list == nullptr) {
        return;
    }
    list->clear();
    for (std::size_t i = 0; i < plugins_.Count(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(plugins_.Entries()[i].name), list);
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
    list->setCurrentRow(-1);
    UpdateDeleteButton();
}

void CDelPluginDlg::UpdateDeleteButton() {
    auto* list = qobject_cast<QListWidget*>(ItemWidget(kIdFilters));
    if (QWidget* button = ItemWidget(kIdDelete)) {
        button->setEnabled(list != nullptr && list->currentItem() != nullptr);
    }
}

}  // namespace converter
