#include "converter/view/picture_save.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QComboBox>
#include <QImageWriter>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

constexpr char kSection[] = "Save Bitmap";
constexpr char kRememberedWidthKey[] = "Original Width";
constexpr char kRememberedHeightKey[] = "Original Height";
constexpr char kWidthKey[] = "Width";
constexpr char kHeightKey[] = "Height";
constexpr char kOversampleKey[] = "Oversample";

constexpr std::uint32_t kOversamplingNames[kOversamplingEntries] = {
    res::str::ConvOversampleNone, res::str::ConvOversampleTwo, res::str::ConvOversampleThree,
    res::str::ConvOversampleFour};

// The formats offered, by the first extension of each; JPEG is the one chosen at first.
struct PictureFormat {
    const char* name;
    const char* patterns;
    const char* writer;
};
constexpr PictureFormat kPictureFormats[] = {
    {"JPEG picture", "*.jpg;*.jpeg", "jpg"}, {"PNG picture", "*.png", "png"},
    {"Windows bitmap", "*.bmp", "bmp"},      {"TIFF picture", "*.tif;*.tiff", "tiff"},
    {"WebP picture", "*.webp", "webp"},
};

const PictureFormat* FormatOfExtension(const std::string& extension) {
    for (const PictureFormat& format : kPictureFormats) {
        const std::string patterns = format.patterns;
        std::size_t start = 0;
        while (start < patterns.size()) {
            const std::size_t end = std::min(patterns.find(';', start), patterns.size());
            if (patterns.substr(start + 1, end - start - 1) == extension) {
                return QImageWriter::supportedImageFormats().contains(format.writer) ? &format
                                                                                     : nullptr;
            }
            start = end + 1;
        }
    }
    return nullptr;
}

std::uint32_t HeightForWidth(std::uint32_t width, double aspect) {
    return ClampPictureSide(static_cast<std::int64_t>(width * aspect + 0.5));
}

std::uint32_t WidthForHeight(std::uint32_t height, double aspect) {
    return ClampPictureSide(static_cast<std::int64_t>(height / aspect + 0.5));
}

}  // namespace

std::uint32_t ClampPictureSide(std::int64_t side) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(side, 1, kMaxPictureSide));
}

SavePictureSettings LoadSavePictureSettings(const base::Profile& profile, ui::Size view,
                                            bool filterAvailable) {
    SavePictureSettings settings;
    const std::uint32_t viewWidth = ClampPictureSide(view.width);
    const std::uint32_t viewHeight = ClampPictureSide(view.height);
    const bool sameView =
        profile.GetInt(kSection, kRememberedWidthKey, -1) == static_cast<int>(viewWidth) &&
        profile.GetInt(kSection, kRememberedHeightKey, -1) == static_cast<int>(viewHeight);
    settings.rememberedWidth = viewWidth;
    settings.rememberedHeight = viewHeight;
    settings.width =
        sameView
            ? ClampPictureSide(profile.GetInt(kSection, kWidthKey, static_cast<int>(viewWidth)))
            : viewWidth;
    settings.height =
        sameView
            ? ClampPictureSide(profile.GetInt(kSection, kHeightKey, static_cast<int>(viewHeight)))
            : viewHeight;
    settings.aspect = static_cast<double>(viewHeight) / viewWidth;
    settings.oversampling =
        std::clamp(profile.GetInt(kSection, kOversampleKey, 1), 0, kOversamplingEntries - 1);
    settings.filterAvailable = filterAvailable;
    return settings;
}

void StoreSavePictureSettings(base::Profile& profile, const SavePictureSettings& settings) {
    profile.SetInt(kSection, kOversampleKey, settings.oversampling);
    profile.SetInt(kSection, kRememberedWidthKey, static_cast<int>(settings.rememberedWidth));
    profile.SetInt(kSection, kRememberedHeightKey, static_cast<int>(settings.rememberedHeight));
    profile.SetInt(kSection, kWidthKey, static_cast<int>(settings.width));
    profile.SetInt(kSection, kHeightKey, static_cast<int>(settings.height));
}

CSavePictureDlg::CSavePictureDlg(SavePictureSettings& settings)
    : CZFDialogImpl(res::dlg::ConvSavePictureDialog, nullptr), settings_(settings) {}

bool CSavePictureDlg::OnInitDialog() {
    const bool result = CZFDialogImpl::OnInitDialog();
    if (auto* combo = qobject_cast<QComboBox*>(ItemWidget(kIdOversampling))) {
        for (std::uint32_t name : kOversamplingNames) {
            combo->addItem(QString::fromStdString(ui::LoadString(name)));
        }
        combo->setCurrentIndex(settings_.oversampling);
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                         [this](int entry) { settings_.oversampling = std::max(entry, 0); });
    }
    // Either side may be typed; the other follows in the view's shape.
    for (std::uint32_t side : {kIdWidth, kIdHeight}) {
        if (auto* edit = qobject_cast<QLineEdit*>(ItemWidget(side))) {
            QObject::connect(edit, &QLineEdit::textEdited, edit,
                             [this, side] { OnSideEdited(side); });
            QObject::connect(edit, &QLineEdit::editingFinished, edit, [this] { ShowSize(); });
        }
    }
    if (auto* useFilter = qobject_cast<QAbstractButton*>(ItemWidget(kIdUseFilter))) {
        useFilter->setEnabled(settings_.filterAvailable);
        useFilter->setChecked(settings_.useFilter && settings_.filterAvailable);
        QObject::connect(useFilter, &QAbstractButton::toggled, useFilter,
                         [this] { OnUseFilterChanged(); });
    }
    if (auto* viewSize = qobject_cast<QAbstractButton*>(ItemWidget(kIdViewSize))) {
        QObject::connect(viewSize, &QAbstractButton::toggled, viewSize,
                         [this] { OnViewSizeChanged(); });
    }
    ShowSize();
    return result;
}

void CSavePictureDlg::ShowSize() {
    showing_ = true;
    if (auto* width = qobject_cast<QLineEdit*>(ItemWidget(kIdWidth))) {
        width->setText(QString::number(settings_.width));
    }
    if (auto* height = qobject_cast<QLineEdit*>(ItemWidget(kIdHeight))) {
        height->setText(QString::number(settings_.height));
    }
    showing_ = false;
}

void CSavePictureDlg::OnSideEdited(std::uint32_t id) {
    auto* edit = qobject_cast<QLineEdit*>(ItemWidget(id));
    bool isNumber = false;
    const qlonglong typed = edit != nullptr ? edit->text().toLongLong(&isNumber) : 0;
    if (showing_ || !isNumber) {
        return;  // an emptied or half-typed field stays as it is while it is typed
    }
    if (typed > static_cast<qlonglong>(kMaxPictureSide)) {
        ui::MessageBox(this, res::str::ConvPictureTooLarge, ui::kMbOk | ui::kMbIconError,
                       res::str::ConvPictureTooLarge);
    }
    const std::uint32_t side = ClampPictureSide(typed);
    const bool typedWidth = id == kIdWidth;
    if (typedWidth) {
        settings_.width = side;
        settings_.height = HeightForWidth(side, settings_.aspect);
    } else {
        settings_.height = side;
        settings_.width = WidthForHeight(side, settings_.aspect);
    }
    // The typed field keeps its text under the keys; it shows the side it makes once left.
    showing_ = true;
    if (auto* other = qobject_cast<QLineEdit*>(ItemWidget(typedWidth ? kIdHeight : kIdWidth))) {
        other->setText(QString::number(typedWidth ? settings_.height : settings_.width));
    }
    showing_ = false;
}

void CSavePictureDlg::OnUseFilterChanged() {
    auto* useFilter = qobject_cast<QAbstractButton*>(ItemWidget(kIdUseFilter));
    settings_.useFilter = useFilter != nullptr && useFilter->isChecked();
    // A filtered picture is the filter's picture of the view's pixels: no oversampling.
    if (auto* combo = qobject_cast<QComboBox*>(ItemWidget(kIdOversampling))) {
        if (settings_.useFilter) {
            combo->setCurrentIndex(0);
            settings_.oversampling = 0;
        }
        combo->setEnabled(!settings_.useFilter);
    }
}

void CSavePictureDlg::OnViewSizeChanged() {
    auto* viewSize = qobject_cast<QAbstractButton*>(ItemWidget(kIdViewSize));
    const bool checked = viewSize != nullptr && viewSize->isChecked();
    for (std::uint32_t side : {kIdWidth, kIdHeight}) {
        if (QWidget* edit = ItemWidget(side)) {
            edit->setEnabled(!checked);
        }
    }
    if (checked) {
        settings_.width = settings_.rememberedWidth;
        settings_.height = settings_.rememberedHeight;
        ShowSize();
    }
}

std::string PictureExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    if (extension.empty()) {
        return ".jpg";
    }
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string PictureFileFilter() {
    std::string filter;
    for (const PictureFormat& format : kPictureFormats) {
        if (QImageWriter::supportedImageFormats().contains(format.writer)) {
            filter += std::string(format.name) + "|" + format.patterns + "|";
        }
    }
    return filter + "|";
}

bool WritePictureFile(const QImage& picture, const std::filesystem::path& path, std::string* error,
                      const std::function<bool()>& proceed) {
    const PictureFormat* format = FormatOfExtension(PictureExtension(path));
    if (format == nullptr) {
        *error = ui::LoadString(res::str::ConvPictureNoEncoder);
        return false;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format->writer);
    if (!writer.write(picture)) {
        *error = writer.errorString().toStdString();
        return false;
    }
    if (proceed && !proceed()) {
        error->clear();
        return false;
    }
    return base::WriteFileAtomically(
        path,
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                  static_cast<std::size_t>(bytes.size())),
        error);
}

}  // namespace converter
