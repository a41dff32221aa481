#include "framework/file_dialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QVBoxLayout>

#include "engine/geometry/model_info.h"
#include "engine_client/material_preview.h"
#include "framework/dialog_impl.h"
#include "platform/base/format.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

namespace framework {

namespace {
constexpr int kPreviewSide = 160;
constexpr std::uint32_t kStrAllFilesFilter = 61704;
constexpr std::uint32_t kStrObjectFileFilter = 61733;
constexpr std::uint32_t kStrObjectPreviewFailed = 61734;
constexpr std::uint32_t kStrObjectPreviewTriangles = 61735;
constexpr std::uint32_t kStrAllImagesFilter = 2135;

// The filter with "All files" added when asked (or when it lists nothing), and its end mark.
std::string WithAllFiles(std::string filter, bool addAllFiles) {
    if (addAllFiles || filter.empty()) {
        filter += ui::LoadString(kStrAllFilesFilter) + "|*.*|";
    }
    return filter + "|";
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
    request.initialFolder = initialFolder_;
    request.filterIndex = filterIndex_;
    request.customise = [this](QFileDialog& dialog) {
        AddExtraControls(dialog);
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

void CZFFileDialog::AddExtraControls(QFileDialog& dialog) {
    if (extraControls_ == nullptr) {
        return;
    }
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    // The panel's parent window stands for the prompt, which is no window of ours.
    auto host = std::make_shared<ui::Window>();
    if (grid == nullptr || !host->Attach(&dialog, 0) || !extraControls_->CreateChild(host.get())) {
        return;
    }
    grid->addWidget(extraControls_->widget(), grid->rowCount(), 0, 1, grid->columnCount());
    // Taken down while the prompt still stands, before Qt deletes its children.
    ui::Dialog* panel = extraControls_;
    QObject::connect(&dialog, &QDialog::finished, &dialog, [panel, host](int result) {
        if (auto* framework = dynamic_cast<CZFDialogImpl*>(panel);
            framework != nullptr && result == QDialog::Accepted) {
            framework->ExchangeControlData(true, true);
        }
        panel->Destroy();
        host->Destroy();
    });
}

QWidget* CZFPreviewFileDialog::CreatePreview() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    picture_ = new QLabel(panel);
    picture_->setFixedSize(kPreviewSide, kPreviewSide);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFrameShape(QFrame::StyledPanel);
    captionLabel_ = new QLabel(panel);
    captionLabel_->setAlignment(Qt::AlignHCenter);
    captionLabel_->setWordWrap(true);
    captionLabel_->setFixedWidth(kPreviewSide);
    layout->addWidget(picture_);
    layout->addWidget(captionLabel_);
    layout->addStretch();
    panel_ = panel;
    return panel;
}

void CZFPreviewFileDialog::Preview(const std::filesystem::path& file) {
    if (!panel_) {
        CreatePreview();
    }
    image_ = QImage();
    caption_.clear();
    MakePreview(file, image_, caption_);
    if (image_.isNull()) {
        picture_->setPixmap({});
    } else {
        picture_->setPixmap(QPixmap::fromImage(
            image_.scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    captionLabel_->setText(QString::fromStdString(caption_));
}

void CZFImageFileDialog::MakePreview(const std::filesystem::path& file, QImage& image,
                                     std::string& caption) {
    image = QImage(QString::fromStdString(file.string()));
    if (!image.isNull()) {
        caption = std::to_string(image.width()) + " x " + std::to_string(image.height());
    }
}

void CZFImageFileDialog::AppendOpenFilters(std::string& filter) const {
    const QMimeDatabase mimes;
    std::string all;
    std::string each;
    for (const QByteArray& name : QImageReader::supportedMimeTypes()) {
        const QMimeType type = mimes.mimeTypeForName(QString::fromLatin1(name));
        if (!type.isValid() || type.globPatterns().isEmpty()) {
            continue;
        }
        const std::string patterns = type.globPatterns().join(';').toStdString();
        all += (all.empty() ? "" : ";") + patterns;
        each += type.comment().toStdString() + "|" + patterns + "|";
    }
    if (!all.empty()) {
        filter += ui::LoadString(kStrAllImagesFilter) + "|" + all + "|" + each;
    }
}

void CZFPanoramaFileDialog::AppendOpenFilters(std::string& filter) const {
    std::string images;
    CZFImageFileDialog::AppendOpenFilters(images);
    if (!images.empty() && images.back() == '|') {
        images.pop_back();
        images += ";*.PAN|";
    }
    filter += images;
}

int CZFImageFileDialog::DoModalWithFilter(bool addAllFiles) {
    std::string filter;
    AppendOpenFilters(filter);
    SetFilter(WithAllFiles(filter, addAllFiles));
    return DoModal();
}

std::string CZF3DObjectFileDialog::ObjectFilter(bool addAllFiles) {
    char* patterns = nullptr;
    std::string filter;
    if (ZVGetSupportedFileFilter(1, &patterns) == base::kOk && patterns != nullptr) {
        filter = ui::LoadString(kStrObjectFileFilter) + "|" + patterns + "|";
        ZVFreeString(&patterns);
    }
    return WithAllFiles(filter, addAllFiles);
}

int CZF3DObjectFileDialog::DoModalWithFilter(bool addAllFiles) {
    SetFilter(ObjectFilter(addAllFiles));
    return DoModal();
}

void CZF3DObjectFileDialog::MakePreview(const std::filesystem::path& file, QImage& image,
                                        std::string& caption) {
    std::error_code error;
    if (file.empty() || std::filesystem::is_directory(file, error)) {
        return;
    }
    zoruvis::zvhModelWrapper model;
    if (!std::filesystem::is_regular_file(file, error) ||
        ZVLoadModel(file.string().c_str(), model.GetAddress()) != base::kOk || !model.IsValid()) {
        caption = ui::LoadString(kStrObjectPreviewFailed);
        return;
    }
    ModelInfo info;
    if (ZVGetModelInfo(model.Get(), &info, nullptr) == base::kOk) {
        caption =
            base::Format(ui::LoadString(kStrObjectPreviewTriangles), std::to_string(info.faces));
    }
    const std::vector<zoruvis::zvhObjectWrapper> objects{
        zoruvis::zvhObjectWrapper(model.Get(), nullptr)};
    image::Bitmap picture(kPreviewSide, kPreviewSide);
    if (objects.front().IsValid() &&
        zoruvis::RenderObjectsToBitmap(objects, nullptr, 4, &picture)) {
        image = QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                       picture.height, picture.width * 4, QImage::Format_ARGB32)
                    .copy();
    }
}

std::optional<std::filesystem::path> BrowseForFolder(ui::Window* owner, const std::string& title,
                                                     const std::filesystem::path& start) {
    return ui::PromptForFolder(owner, title, start);
}

}  // namespace framework
