#include "converter/application/texture_paths_dialog.h"

#include <QListWidget>
#include <algorithm>

#include "platform/ui/file_dialog.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

CdlgTexturePaths::CdlgTexturePaths(std::vector<std::string>& paths, ui::Window* owner)
    : CZFDialogImpl(res::dlg::ConvTexturePathsDialog, owner), target_(paths), edited_(paths) {}

bool CdlgTexturePaths::OnInitDialog() {
    const bool result = CZFDialogImpl::OnInitDialog();
    if (auto* list = qobject_cast<QListWidget*>(ItemWidget(kIdFolders))) {
        QObject::connect(list, &QListWidget::currentRowChanged, list,
                         [this](int) { UpdateButtons(); });
    }
    ShowList(edited_.empty() ? -1 : 0);
    return result;
}

bool CdlgTexturePaths::OnCommand(ui::CommandId id) {
    switch (id) {
        case kIdAdd:
            AddFolder();
            return true;
        case kIdRemove:
            RemoveSelected();
            return true;
        case kIdMoveUp:
            MoveSelected(-1);
            return true;
        case kIdMoveDown:
            MoveSelected(1);
            return true;
        default:
            return CZFDialogImpl::OnCommand(id);
    }
}

void CdlgTexturePaths::OnOK() {
    target_ = edited_;
    CZFDialogImpl::OnOK();
}

void CdlgTexturePaths::AddFolder() {
    const std::filesystem::path start =
        edited_.empty() ? std::filesystem::path() : std::filesystem::path(edited_.back());
    const auto folder =
        ui::PromptForFolder(this, ui::LoadString(res::str::ConvTexturePathFolderTitle), start);
    if (!folder) {
        return;
    }
    const std::string path = folder->string();
    auto known = std::find(edited_.begin(), edited_.end(), path);
    if (known == edited_.end()) {
        edited_.push_back(path);
        known = edited_.end() - 1;
    }
    ShowList(static_cast<int>(known - edited_.begin()));
}

void CdlgTexturePaths::RemoveSelected() {
    auto* list = qobject_cast<QListWidget*>(ItemWidget(kIdFolders));
    const int row = list != nullptr ? list->currentRow() : -1;
    if (row < 0 || row >= static_cast<int>(edited_.size())) {
        return;
    }
    edited_.erase(edited_.begin() + row);
    ShowList(std::min(row, static_cast<int>(edited_.size()) - 1));
}

void CdlgTexturePaths::MoveSelected(int step) {
    auto* list = qobject_cast<QListWidget*>(ItemWidget(kIdFolders));
    const int row = list != nullptr ? list->currentRow() : -1;
    const int other = row + step;
    if (row < 0 || other < 0 || other >= static_cast<int>(edited_.size())) {
        return;
    }
    std::swap(edited_[static_cast<std::size_t>(row)], edited_[static_cast<std::size_t>(other)]);
    ShowList(other);
}

void CdlgTexturePaths::ShowList(int selected) {
    if (auto* list = qobject_cast<QListWidget*>(ItemWidget(kIdFolders))) {
        const QSignalBlocker quiet(list);
        list->clear();
        for (const std::string& path : edited_) {
            list->addItem(QString::fromStdString(path));
        }
        list->setCurrentRow(selected);
    }
    UpdateButtons();
}

void CdlgTexturePaths::UpdateButtons() {
    auto* list = qobject_cast<QListWidget*>(ItemWidget(kIdFolders));
    const int row = list != nullptr ? list->currentRow() : -1;
    const int count = static_cast<int>(edited_.size());
    EnableItem(kIdRemove, row >= 0 && row < count);
    EnableItem(kIdMoveUp, row > 0 && row < count);
    EnableItem(kIdMoveDown, row >= 0 && row + 1 < count);
}

}  // namespace converter
