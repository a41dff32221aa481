#include "dbui/texture_open_dialog.h"

#include <QListWidget>
#include <QPainter>
#include <algorithm>

#include "database/value_encoding.h"
#include "engine/resources/material_blob.h"
#include "engine/zv_api.h"
#include "framework/app.h"
#include "persistence/checkerboard.h"
#include "platform/base/format.h"
#include "platform/image/qimage_bridge.h"
#include "resources/ids.h"

namespace dbui {

namespace {

constexpr std::uint32_t kMaterialRootKind = 7;
constexpr int kCheckerCell = 8;
// While the application keeps this switch on, a texture picker uses no database by default.
constexpr std::uint32_t kBehaviourNoDefaultDatabase = 1;

// The picture a file texture shows, or a null image.
QImage FileTexturePicture(const std::string& file) {
    Texture_* texture = nullptr;
    if (ZVCreateTextureFromFile(file.c_str(), nullptr, &texture) != base::kOk ||
        texture == nullptr) {
        return {};
    }
    image::Bitmap bitmap;
    const bool read = ZVGetTextureImage(texture, &bitmap) == base::kOk && !bitmap.empty();
    ZVReleaseTexture(&texture);
    return read ? image::ToQImage(bitmap) : QImage();
}

// The thumbnail: the checker pattern behind the picture, scaled to the size.
QImage ThumbnailImage(const QImage& picture, int width, int height) {
    QImage thumbnail(width, height, QImage::Format_ARGB32);
    QPainter painter(&thumbnail);
    persistence::FillCheckerboard(painter, width, height, kCheckerCell, kCheckerCell);
    painter.drawImage(QRect(0, 0, width, height), picture);
    return thumbnail;
}

}  // namespace

CZFTextureDBOpenDlg::CZFTextureDBOpenDlg(ui::Window* parent, database::CZDBDatabase* database,
                                         bool okAfterChoice,
                                         const std::vector<std::string>* startNames)
    : CZFGenericDBOpenDlg(parent, database, kTemplateTextureOpen, {}),
      okAfterChoice_(okAfterChoice),
      startNames_(startNames) {}

CZFGenericDBOpenDlg::RootFilter CZFTextureDBOpenDlg::GetRootFilter() const {
    return {kMaterialRootKind, res::str::DbTextureRootCaption, false};
}

std::vector<std::string> CZFTextureDBOpenDlg::TextureNames(CHierNodeBase& node) {
    std::vector<std::uint8_t> data;
    if (!node.Impl().IsItemNode() || !node.Impl().ReadData(data, 1)) {
        return {};
    }
    const auto desc = ReadMaterialDescBlob(data);
    if (!desc) {
        return {};
    }
    std::vector<std::string> names;
    for (const auto* name :
         {&desc->baseTextureName, &desc->bumpSourceName, &desc->reflectionMapName}) {
        if (*name && !(*name)->empty()) {
            names.push_back(**name);
        }
    }
    return names;
}

bool CZFTextureDBOpenDlg::IsNodeListed(CHierNodeBase& node) {
    return !TextureNames(node).empty();
}

bool CZFTextureDBOpenDlg::OnInitDialog() {
    const bool focusLeft = CZFGenericDBOpenDlg::OnInitDialog();
    if (Database() == nullptr) {
        return focusLeft;
    }
    if (auto* list = qobject_cast<QListWidget*>(ItemWidget(kIdThumbnails))) {
        list->setViewMode(QListView::IconMode);
        list->setMovement(QListView::Static);
        list->setResizeMode(QListView::Adjust);
        QObject::connect(list, &QListWidget::currentRowChanged,
                         [this](int row) { OnThumbnailChosen(row); });
    }
    if (okAfterChoice_) {
        EnableItem(ui::kIdOk, false);
    }
    if (startNames_ != nullptr) {
        for (const std::string& name : *startNames_) {
            AddThumbnail(name);
        }
        BuildThumbnailList();
    }
    return focusLeft;
}

void CZFTextureDBOpenDlg::OnDestroyContents() {
    if (Database() != nullptr) {
        ClearThumbnails();
    }
}

void CZFTextureDBOpenDlg::SelectNode(CHierNodeBase* node) {
    const bool keepStartList =
        startNames_ != nullptr && node != nullptr && !node->Impl().IsItemNode();
    if (!keepStartList) {
        ClearThumbnails();
    }
    CZFGenericDBOpenDlg::SelectNode(node);
}

void CZFTextureDBOpenDlg::OnListNodeSelected(CHierNodeBase* node) {
    SelectNode(node);
    ClearThumbnails();
    if (node != nullptr) {
        for (const std::string& name : TextureNames(*node)) {
            AddThumbnail(name);
        }
    }
    BuildThumbnailList();
    if (okAfterChoice_) {
        EnableItem(ui::kIdOk, true);
    }
}

void CZFTextureDBOpenDlg::AddThumbnail(const std::string& text) {
    if (text.empty()) {
        return;
    }
    Thumbnail entry;
    database::HierObjInfoItem reference;
    if (Database()->ParseObjectReference(text, reference)) {
        database::CZDBDatabase* source = Database();
        ZFDBRef cache(nullptr, true);
        if (reference.DBID != Database()->GetDatabaseId() && Database()->GetDatabaseId() != 0 &&
            cache.get() != nullptr) {
            source = cache.get();
        }
        database::HierObjInfoItem info;
        const bool known = source->GetItemInfo(reference.Id(), info);
        // The texture itself, as the engine loads it by its reference; the stored preview
        // when the engine cannot.
        entry.image = FileTexturePicture(text);
        if (entry.image.isNull() && known && info.Picture) {
            entry.image = image::ToQImage(*info.Picture);
        }
        entry.key = text;
        entry.name = info.Name;
    } else {
        entry.image = FileTexturePicture(text);
        entry.key = text;
        entry.name = text;
    }
    if (entry.image.isNull()) {
        return;
    }
    largestWidth_ = std::max(largestWidth_, entry.image.width());
    largestHeight_ = std::max(largestHeight_, entry.image.height());
    thumbnails_.push_back(std::move(entry));
}

std::string CZFTextureDBOpenDlg::ThumbnailCaption(int index) const {
    const QImage& image = thumbnails_.at(static_cast<std::size_t>(index)).image;
    return base::Format("%d. - %dx%d", index + 1, image.width(), image.height());
}

void CZFTextureDBOpenDlg::BuildThumbnailList() {
    auto* list = qobject_cast<QListWidget*>(ItemWidget(kIdThumbnails));
    if (list == nullptr) {
        return;
    }
    const int width = std::min(largestWidth_, kThumbnailLimit);
    const int height = std::min(largestHeight_, kThumbnailLimit);
    const bool blocked = list->blockSignals(true);
    list->clear();
    list->setIconSize(QSize(width, height));
    list->setGridSize(
        QSize(std::max(width, list->viewport()->width() - 30), height + height / 5 + 20));
    ResetSelection(false);
    for (std::size_t i = 0; i < thumbnails_.size(); ++i) {
        const QImage& picture = thumbnails_[i].image;
        const QImage thumbnail = ThumbnailImage(picture, std::min(picture.width(), width),
                                                std::min(picture.height(), height));
        auto* row =
            new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnail)),
                                QString::fromStdString(ThumbnailCaption(static_cast<int>(i))));
        row->setData(Qt::UserRole, static_cast<int>(i));
        list->addItem(row);
    }
    list->blockSignals(blocked);
    if (!thumbnails_.empty()) {
        list->setCurrentRow(0);
    }
}

void CZFTextureDBOpenDlg::ClearThumbnails() {
    startNames_ = nullptr;  // used once
    if (auto* list = qobject_cast<QListWidget*>(ItemWidget(kIdThumbnails))) {
        const bool blocked = list->blockSignals(true);
        list->clear();
        list->blockSignals(blocked);
    }
    largestWidth_ = 0;
    largestHeight_ = 0;
    thumbnails_.clear();
}

void CZFTextureDBOpenDlg::OnThumbnailChosen(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= thumbnails_.size()) {
        return;
    }
    ResetSelection(false);
    key_ = thumbnails_[static_cast<std::size_t>(index)].key;
    name_ = thumbnails_[static_cast<std::size_t>(index)].name;
}

int CZFTextureDBOpenDlg::OnAlternative() {
    // A selection of the library is no file: the prompt then starts without a name.
    database::DBObjID reference;
    const std::string fileName = database::IsObjectReference(key_, reference) ? "" : key_;
    auto prompt = framework::ZFCreateTextureFileDialog(true, {}, fileName, {}, this);
    if (!prompt) {
        return ui::kIdCancel;
    }
    prompt->SetTitle(Text());
    const int result = prompt->DoModalWithFilter(true);
    if (result == ui::kIdOk) {
        ResetSelection(false);
        key_ = prompt->GetPathName().string();
        name_ = prompt->GetPathName().filename().string();
    }
    return result;
}

bool ZFSelectTextureFromDB(ui::Window* parent, database::CZDBDatabase* database, std::string& key,
                           std::string& name, bool okAfterChoice,
                           const std::vector<std::string>* startNames) {
    const ZFDBRef source(database, !framework::ZFAppHasBehaviour(kBehaviourNoDefaultDatabase));
    CZFTextureDBOpenDlg dialog(parent, source.get(), okAfterChoice, startNames);
    if (dialog.DoModal() != ui::kIdOk) {
        return false;
    }
    dialog.GetSelection(key, name);
    return !key.empty();
}

}  // namespace dbui
