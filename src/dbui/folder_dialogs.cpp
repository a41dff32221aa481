#include "dbui/folder_dialogs.h"

#include <QIcon>
#include <QListWidget>
#include <QWidget>

#include "dbui/resource_image.h"
#include "framework/app.h"
#include "framework/controls.h"
#include "framework/file_dialogs.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace dbui {

namespace {

constexpr std::uint32_t kIdHelpButton = 9;
constexpr std::uint32_t kIconProgram = 128;

}  // namespace

CMissingDBsDlg::CMissingDBsDlg(ui::Window* parent, std::vector<std::string> texts)
    : ui::Dialog(kTemplateMissingDatabases, parent), texts_(std::move(texts)) {}

bool CMissingDBsDlg::OnInitDialog() {
    const QImage icon = ProgramImage(kIconProgram);
    if (!icon.isNull()) {
        widget()->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    }
    if (auto* list = qobject_cast<QListWidget*>(ItemWidget(kIdMissingList))) {
        for (const std::string& text : texts_) {
            list->addItem(QString::fromStdString(text));
        }
    }
    return ui::Dialog::OnInitDialog();
}

bool CMissingDBsDlg::OnCommand(ui::CommandId id) {
    if (id == ui::kIdRetry) {
        EndDialog(ui::kIdRetry);
        return true;
    }
    if (id == kIdHelpButton) {
        if (framework::CZFWinAppImpl* app = framework::ZFGetApp()) {
            app->WinHelp(kTemplateMissingDatabases, framework::CZFWinAppImpl::kHelpContext);
        }
        return true;
    }
    return ui::Dialog::OnCommand(id);
}

CDBNewFolderPropsDlg::CDBNewFolderPropsDlg(ui::Window* parent, std::string name, QImage image)
    : framework::CZFDialogImpl(kTemplateFolderProperties, parent),
      name_(std::move(name)),
      image_(std::move(image)) {}

void CDBNewFolderPropsDlg::CreateControls() {
    AddStringEdit(kIdFolderName, name_);
    preview_ = AddImageViewer(kIdFolderPreview);
}

bool CDBNewFolderPropsDlg::OnInitDialog() {
    const bool focusLeft = framework::CZFDialogImpl::OnInitDialog();
    preview_->SetEnlargeSmall(true);
    preview_->SetKeepProportions(true);
    if (image_.isNull()) {
        image_ = ProgramImage(res::img::DbDefaultFolderImage);
    }
    ShowImage();
    UpdateOkButton();
    return focusLeft;
}

void CDBNewFolderPropsDlg::ShowImage() {
    if (preview_ != nullptr) {
        preview_->SetImage(image_);
        preview_->Invalidate();
    }
}

void CDBNewFolderPropsDlg::UpdateOkButton() {
    EnableItem(ui::kIdOk, !ItemText(kIdFolderName).empty() && !image_.isNull());
}

bool CDBNewFolderPropsDlg::ChooseImageFile(const std::string& file) {
    if (preview_ != nullptr) {
        preview_->Clear();
    }
    // The old picture is gone before the new one is read: a file that does not load leaves
    // the dialog without a picture rather than with a stale one.
    image_ = QImage();
    image_.load(QString::fromStdString(file));
    ShowImage();
    UpdateOkButton();
    return !image_.isNull();
}

bool CDBNewFolderPropsDlg::OnCommand(ui::CommandId id) {
    if (id == kIdChooseFolderImage) {
        std::string filter;
        framework::CZFImageFileDialog prompt(true, {}, {}, filter, this);
        if (prompt.DoModalWithFilter(true) == ui::kIdOk) {
            ChooseImageFile(prompt.GetPathName().string());
        }
        return true;
    }
    return framework::CZFDialogImpl::OnCommand(id);
}

void CDBNewFolderPropsDlg::OnControlChanged(std::uint32_t id) {
    if (id == kIdFolderName) {
        UpdateOkButton();
    }
    framework::CZFDialogImpl::OnControlChanged(id);
}

int ZDBUIEditFolderProps(ui::Window* parent, int command, std::string& name, QImage& image) {
    switch (command) {
        case kEditFolder:
        case kEditFolderFromOpenDialog:
        case kEditFolderOther:
            break;
        case kNewFolder:
            name.clear();
            image = QImage();
            break;
        default:
            return 0;
    }
    CDBNewFolderPropsDlg dialog(parent, name, image);
    const int result = dialog.DoModal();
    // Handed back whatever the answer: the caller owns what the dialog held.
    name = dialog.Name();
    image = dialog.Image();
    return result;
}

}  // namespace dbui
