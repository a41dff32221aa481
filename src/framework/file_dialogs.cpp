#include "framework/file_dialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "engine/geometry/model_info.h"
#include "engine_client/material_preview.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

namespace framework {

namespace {
constexpr int kPreviewSide = 160;
constexpr std::uint32_t kStrAllFilesFilter = 61704;
constexpr std::uint32_t kStrObjectFileFilter = 61733;
constexpr std::uint32_t kStrObjectPreviewFailed = 61734;

// The picture and caption column beside a prompt's file list.
QWidget* MakePreviewPanel(QPointer<QLabel>& picture, QPointer<QLabel>& caption) {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    picture = new QLabel(panel);
    picture->setFixedSize(kPreviewSide, kPreviewSide);
    picture->setAlignment(Qt::AlignCenter);
    picture->setFrameShape(QFrame::StyledPanel);
    caption = new QLabel(panel);
    caption->setAlignment(Qt::AlignHCenter);
    caption->setWordWrap(true);
    caption->setFixedWidth(kPreviewSide);
    layout->addWidget(picture);
    layout->addWidget(caption);
    layout->addStretch();
    return panel;
}
}  // namespace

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
    panel_ = MakePreviewPanel(picture_, caption_);
    return panel_;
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

std::string CZF3DObjectFileDialog::ObjectFilter(bool addAllFiles) {
    char* patterns = nullptr;
    std::string filter;
    if (ZVGetSupportedFileFilter(1, &patterns) == base::kOk && patterns != nullptr) {
        filter = ui::LoadString(kStrObjectFileFilter) + "|" + patterns + "|";
        ZVFreeString(&patterns);
    }
    if (addAllFiles || filter.empty()) {
        filter += ui::LoadString(kStrAllFilesFilter) + "|*.*|";
    }
    return filter + "|";
}

int CZF3DObjectFileDialog::DoModalWithFilter(bool addAllFiles) {
    SetFilter(ObjectFilter(addAllFiles));
    return DoModal();
}

QWidget* CZF3DObjectFileDialog::CreatePreview() {
    panel_ = MakePreviewPanel(picture_, caption_);
    return panel_;
}

void CZF3DObjectFileDialog::Preview(const std::filesystem::path& file) {
    if (!panel_) {
        CreatePreview();
    }
    image_ = QImage();
    std::string caption;
    zoruvis::zvhModelWrapper model;
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error) &&
        ZVLoadModel(file.string().c_str(), model.GetAddress()) == base::kOk && model.IsValid()) {
        ModelInfo info;
        if (ZVGetModelInfo(model.Get(), &info, nullptr) == base::kOk) {
            caption = std::to_string(info.faces) + " triangles";
        }
        const std::vector<zoruvis::zvhObjectWrapper> objects{
            zoruvis::zvhObjectWrapper(model.Get(), nullptr)};
        image::Bitmap picture(kPreviewSide, kPreviewSide);
        if (objects.front().IsValid() &&
            zoruvis::RenderObjectsToBitmap(objects, nullptr, 4, &picture)) {
            image_ = QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                            picture.height, picture.width * 4, QImage::Format_ARGB32)
                         .copy();
        }
    } else if (!file.empty() && !std::filesystem::is_directory(file, error)) {
        caption = ui::LoadString(kStrObjectPreviewFailed);
    }
    picture_->setPixmap(image_.isNull() ? QPixmap() : QPixmap::fromImage(image_));
    caption_->setText(QString::fromStdString(caption));
}

std::optional<std::filesystem::path> BrowseForFolder(ui::Window* owner, const std::string& title,
                                                     const std::filesystem::path& start) {
    return ui::PromptForFolder(owner, title, start);
}

}  // namespace framework
