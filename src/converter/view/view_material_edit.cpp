// The view's material editing: the material selector on a part's material.

#include <algorithm>
#include <cmath>

#include "converter/application/app.h"
#include "converter/document/conversion_job.h"
#include "converter/document/document.h"
#include "converter/tools/click_tools.h"
#include "converter/view/view.h"
#include "engine/zv_api.h"
#include "matselector/selector_entries.h"
#include "persistence/material_services.h"

namespace converter {

namespace {

// Every page the application offers.
constexpr std::int32_t kAllPages = -1;

database::CZDBDatabase* ActiveMaterialDatabase() {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    return app != nullptr ? app->GetActiveMaterialDatabase() : nullptr;
}

}  // namespace

void Ck4vConvChildView::EditHoveredPartMaterial() {
    if (pointedPart_.valid) {
        EditPartMaterial(pointedPart_.objectIndex, pointedPart_.part, pointedPart_.face);
    }
}

void Ck4vConvChildView::CopyPointedPartMaterial() {
    Ck4vConversionJob* job = Job();
    Object_* object = job != nullptr && pointedPart_.valid
                          ? job->GetObjectSet().At(pointedPart_.objectIndex)
                          : nullptr;
    zoruvis::zvhMaterialWrapper material;
    if (object != nullptr &&
        ZVGetObjectPartMaterial(object, pointedPart_.part, material.GetAddress(), nullptr) ==
            base::kOk &&
        material.Get() != nullptr) {
        zoruvis::CopyMaterialToClipboard(material);
    }
}

void Ck4vConvChildView::PastePointedPartMaterial() {
    if (!pointedPart_.valid || Job() == nullptr) {
        return;
    }
    const zoruvis::zvhMaterialWrapper pasted = zoruvis::PasteMaterialFromClipboard();
    if (pasted.IsValid()) {
        ApplyMaterialToPart(pointedPart_.objectIndex, pointedPart_.part, pasted.Get(), false);
    }
}

std::optional<matselector::SelectorViewState> Ck4vConvChildView::GetSavedViewState() const {
    return selectorCamera_;
}

std::optional<matselector::SelectorViewState> Ck4vConvChildView::GetCurrentViewState() const {
    if (!player_) {
        return std::nullopt;
    }
    const CameraRecord camera = player_->GetCamera();
    if (!camera.IsValid()) {
        return std::nullopt;
    }
    const float width = std::fabs(camera.window[1] - camera.window[0]);
    const float height = std::fabs(camera.window[2] - camera.window[3]);
    return matselector::SelectorViewState{camera.eye, camera.target, camera.up,
                                          std::min(width, height)};
}

void Ck4vConvChildView::SetSavedViewState(const matselector::SelectorViewState& state) {
    selectorCamera_ = state;
}

void Ck4vConvChildView::RedrawTargets() {
    if (player_) {
        player_->Redraw();
    }
}

void Ck4vConvChildView::EditPartMaterial(std::uint32_t objectIndex, std::uint32_t part,
                                         std::uint32_t face) {
    Ck4vConversionJob* job = Job();
    Object_* object = job != nullptr ? job->GetObjectSet().At(objectIndex) : nullptr;
    if (object == nullptr) {
        return;
    }
    zoruvis::zvhMaterialWrapper original;
    ZVGetObjectPartMaterial(object, part, original.GetAddress(), nullptr);
    const bool wasMirror = HasReflectionFactor(original.Get());
    MaterialDesc* desc = nullptr;
    if (original.Get() != nullptr) {
        ZVCreateMaterialDesc(original.Get(), &desc);
    }
    // While the selector runs the object wears each edit in place of the part's material.
    Material_* worn = original.GetHandleAddRef();
    Object_* targets[] = {object};
    const std::uint32_t targetCount = worn != nullptr ? 1 : 0;
    MaterialDesc* edited = nullptr;
    const bool accepted =
        matselector::ZMSOpenMaterialSelector(
            desc, &edited, ActiveMaterialDatabase(), nullptr, nullptr, targets, targetCount,
            worn != nullptr ? &worn : nullptr, this, kAllPages) == base::kOk &&
        edited != nullptr;
    if (worn != original.Get() && original.Get() != nullptr) {
        ZVModifyObjectMaterial(object, worn, original.Get());
    }
    if (worn != nullptr) {
        ZVReleaseMaterial(&worn);
    }
    if (accepted) {
        // Every part that shares the material takes the edit, as the material itself does.
        zoruvis::zvhMaterialWrapper result;
        if (original.Get() != nullptr) {
            ZVSetMaterialDesc(edited, original.Get());
            result = original;
        } else {
            result = zoruvis::zvhMaterialWrapper(*edited);
        }
        if (HasReflectionFactor(result.Get()) && !wasMirror) {
            ZVAddObjectReflectionAtFace(object, part, face);
        }
        ZVSetObjectPartMaterial(object, part, result.Get());
        if (Ck4vConvDoc* document = GetDocument()) {
            document->NotifyBackDrop(object, part, result.Get());
        }
        ApplyMaterialToPart(objectIndex, part, result.Get(), false);
    }
    ZVFreeMaterialDesc(&edited);
    ZVFreeMaterialDesc(&desc);
    RedrawTargets();
}

}  // namespace converter
