#include "framework/file_dialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"

namespace framework {

namespace {
constexpr int kPreviewSide = 160;
}

CZFFileDialog::CZFFileDialog(bool open, std::string defaultExtension,
                             std::filesystem::path fileName, std::string filter, ui::Window* parent)
    : open_(open),
      defaultExtension_(std::move(defaultExtension)),
      initial_(std::move(fileName)),
      filter_(std::move(filter)),
      parent_(parent) {}

CZFFileDialog::~CZFFileDialog() = default;

int CZFFileDialog::DoModal() {
    ui::FileDialogRequest request;
    request.open = open_;
    request.title = title_;
    request.filter = filter_;
    request.defaultExtension = defaultExtension_;
    request.initialPath = initial_;
    request.customise = [this](QFileDialog& dialog) {
        QWidget* preview = CreatePreview();
        if (preview == nullptr) {
            return;
        }
        // Only the program's own prompt can hold a panel of ours.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
        }
        QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                         [this](const QString& file) { OnCurrentFile(file.toStdString()); });
    };
    const auto chosen = ui::PromptForFile(parent_, request);
    if (!chosen) {
        return ui::kIdCancel;
    }
    path_ = *chosen;
    return ui::kIdOk;
}

QWidget* CZFImageFileDialog::CreatePreview() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    auto* picture = new QLabel(panel);
    picture->setFixedSize(kPreviewSide, kPreviewSide);
    picture->setAlignment(Qt::AlignCenter);
    picture->setFrameShape(QFrame::StyledPanel);
    auto* caption = new QLabel(panel);
    caption->setAlignment(Qt::AlignHCenter);
    caption->setWordWrap(true);
    caption->setFixedWidth(kPreviewSide);
    layout->addWidget(picture);
    layout->addWidget(caption);
    layout->addStretch();
    panel_ = panel;
    picture_ = picture;
    caption_ = caption;
    return panel;
}

void CZFImageFileDialog::Preview(const std::filesystem::path& file) {
    image_ = QImage(QString::fromStdString(file.string()));
    if (!panel_) {
        CreatePreview();
    }
    if (image_.isNull()) {
        picture_->setPixmap({});
    } else {
        picture_->setPixmap(QPixmap::fromImage(
            image_.scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    caption_->setText(QString::fromStdString(PreviewCaption()));
}

std::string CZFImageFileDialog::PreviewCaption() const {
    if (image_.isNull()) {
        return {};
    }
    return std::to_string(image_.width()) + " x " + std::to_string(image_.height());
}

std::optional<std::filesystem::path> BrowseForFolder(ui::Window* owner, const std::string& title,
                                                     const std::filesystem::path& start) {
    return ui::PromptForFolder(owner, title, start);
}

}  // namespace framework
