#include "framework/material_pick_button.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPixmap>
#include <algorithm>

#include "engine_client/material_preview.h"
#include "framework/file_dialogs.h"
#include "platform/base/format.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

namespace framework {

namespace {

// Margin between the button's frame and its picture.
constexpr int kFrame = 6;
constexpr int kMinimumSide = 16;
constexpr std::uint32_t kStrMaterialFileFilter = 61731;
constexpr std::uint32_t kStrMaterialFileUnreadable = 61732;

}  // namespace

CZFMaterialPickButton::CZFMaterialPickButton() {
    pending_.setSingleShot(true);
    QObject::connect(&pending_, &QTimer::timeout, [this] { RenderPreview(); });
}

void CZFMaterialPickButton::SetEngineMaterial(Material_* material) {
    material_ = zoruvis::zvhMaterialWrapper(material);
    RequestPreview();
}

void CZFMaterialPickButton::SetMaterialData(Object_* const* objects, std::uint32_t count,
                                            Material_* material, bool applyToObjects) {
    objects_.clear();
    for (std::uint32_t i = 0; objects != nullptr && i < count; ++i) {
        if (objects[i] != nullptr) {
            objects_.emplace_back(objects[i]);
        }
    }
    applyToObjects_ = applyToObjects;
    SetEngineMaterial(material);
}

void CZFMaterialPickButton::ExchangeMaterial(Material_* material) {
    if (material == nullptr || material == material_.Get()) {
        return;
    }
    if (applyToObjects_ && material_.IsValid()) {
        for (const zoruvis::zvhObjectWrapper& object : objects_) {
            ZVModifyObjectMaterial(object.Get(), material_.Get(), material);
        }
    }
    SetEngineMaterial(material);
    OnMaterialChanged();
}

bool CZFMaterialPickButton::OnPickMaterial(zoruvis::zvhMaterialWrapper& picked) {
    std::string filter = ui::LoadString(kStrMaterialFileFilter);
    CZFFileDialog prompt(true, {}, {}, filter.empty() ? std::string("*.*|*.*||") : filter,
                         Parent());
    if (prompt.DoModal() != ui::kIdOk) {
        return false;
    }
    Material_* loaded = nullptr;
    if (ZVCreateMaterialFromFile(prompt.GetPathName().string().c_str(), &loaded) != base::kOk ||
        loaded == nullptr) {
        ui::MessageBox(
            Parent(),
            base::Format(ui::LoadString(kStrMaterialFileUnreadable), prompt.GetPathName().string()),
            ui::kMbOk | ui::kMbIconWarning);
        return false;
    }
    picked.Attach(loaded, false);
    return true;
}

void CZFMaterialPickButton::OnMaterialChanged() {
    if (ui::Window* parent = Parent()) {
        parent->Send(UpdateDisplayMessage(), reinterpret_cast<ui::WParam>(this), 0);
    }
}

void CZFMaterialPickButton::OnAttached() {
    if (auto* button = As<QAbstractButton>()) {
        QObject::connect(button, &QAbstractButton::clicked, button, [this] {
            zoruvis::zvhMaterialWrapper picked;
            if (OnPickMaterial(picked)) {
                ExchangeMaterial(picked.Get());
            }
        });
    }
    RequestPreview();
}

void CZFMaterialPickButton::OnSize(ui::Size) {
    RequestPreview();
}

const QImage& CZFMaterialPickButton::PreviewImage() const {
    if (pending_.isActive()) {
        const_cast<CZFMaterialPickButton*>(this)->RenderPreview();
    }
    return preview_;
}

void CZFMaterialPickButton::RequestPreview() {
    if (!pending_.isActive()) {
        pending_.start(0);
    }
}

void CZFMaterialPickButton::RenderPreview() {
    pending_.stop();
    preview_ = QImage();
    auto* button = As<QAbstractButton>();
    if (material_.IsValid()) {
        const int side =
            button != nullptr
                ? std::max(kMinimumSide, std::min(button->width(), button->height()) - 2 * kFrame)
                : 64;
        image::Bitmap picture(side, side);
        if (zoruvis::RenderPreview(material_, true, 1, &picture)) {
            preview_ = QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), side, side,
                              side * 4, QImage::Format_ARGB32)
                           .copy();
        }
    }
    ShowPreview();
}

void CZFMaterialPickButton::ShowPreview() {
    auto* button = As<QAbstractButton>();
    if (button == nullptr) {
        return;
    }
    if (preview_.isNull()) {
        button->setIcon(QIcon());
        return;
    }
    button->setIcon(QIcon(QPixmap::fromImage(preview_)));
    button->setIconSize(preview_.size());
}

}  // namespace framework
