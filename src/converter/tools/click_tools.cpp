#include "converter/tools/click_tools.h"

#include <algorithm>
#include <iterator>

#include "converter/document/document.h"
#include "converter/player/player_control.h"
#include "converter/view/view.h"
#include "engine/resources/background_blob.h"
#include "engine/zv_api.h"
#include "framework/toolbar_manager.h"
#include "persistence/material_services.h"
#include "platform/math/plane.h"
#include "platform/ui/input.h"
#include "resources/ids.h"

namespace converter {

namespace {

// The document's object that a pick names; null for a pick beyond the document's objects
// (an object the frame added, a backdrop).
Object_* DocumentObject(const CLoadedObjectSet* objects, const PickRecord& pick) {
    return objects != nullptr ? objects->At(pick.objectIndex) : nullptr;
}

// Marks the material as a mirror of the strength: its reflection factor is set.
void MakeMirror(MaterialDesc& desc, float strength) {
    desc.transparent = true;
    desc.transparency = strength;
    desc.reflectionStrength = strength;
}

// A blank material for a part that has none.
Material_* BlankMaterial() {
    Material_* material = nullptr;
    ZVCreateMaterialFromD3D(nullptr, nullptr, &material);
    return material;
}

// Gives the picked part the material. A part of the document's objects is changed by the view
// (once: the shown object is the document's), with `allEqual` on every part that wears the
// same material; any other shown object directly. A backdrop takes it as its own.
void GiveMaterial(Ck4vConvDoc* document, Ck4vConvChildView* view, const PickRecord& pick,
                  Material_* material, bool allEqual) {
    Ck4vConversionJob* job = document != nullptr ? document->GetConversionJob() : nullptr;
    if (job != nullptr && view != nullptr && job->GetObjectSet().At(pick.objectIndex) != nullptr) {
        view->ApplyMaterialToPart(pick.objectIndex, pick.part, material, allEqual);
    } else if (pick.displayedObject != nullptr) {
        ZVSetObjectPartMaterial(pick.displayedObject, pick.part, material);
    }
    if (document != nullptr) {
        document->NotifyBackDrop(pick.displayedObject, pick.part, material);
    }
}

}  // namespace

bool HasReflectionFactor(Material_* material) {
    std::uint8_t set = 0;
    float factor = 0;
    return material != nullptr && ZVGetMaterialFactor(material, &set, &factor) == base::kOk &&
           set != 0;
}

// --- Reflections ---------------------------------------------------------------------------

CToolAddReflection::CToolAddReflection(CPlayerControl* control, CLoadedObjectSet* objects,
                                       float strength)
    : CToolWithClickOnLButtonUp(control, kToolModeNavigate, res::cmd::ConvToolAddReflection,
                                res::img::CursorAddReflection),
      objects_(objects),
      strength_(strength) {}

bool CToolAddReflection::Execute(ui::Point point, const PickRecord& pick) {
    (void)point;
    Object_* object = DocumentObject(objects_, pick);
    if (!pick.valid || object == nullptr) {
        return false;
    }
    ZVAddObjectReflectionAtFace(object, pick.part, pick.face);
    Material_* material = nullptr;
    if (ZVGetObjectPartMaterial(object, pick.part, &material, nullptr) == base::kOk &&
        material != nullptr) {
        MaterialDesc* desc = nullptr;
        if (ZVCreateMaterialDesc(material, &desc) == base::kOk) {
            MakeMirror(*desc, strength_);
            ZVSetMaterialDesc(desc, material);
            ZVFreeMaterialDesc(&desc);
        }
    } else if ((material = BlankMaterial()) != nullptr) {
        MaterialDesc* desc = nullptr;
        if (ZVCreateMaterialDesc(material, &desc) == base::kOk) {
            MakeMirror(*desc, strength_);
            ZVSetMaterialDesc(desc, material);
            ZVFreeMaterialDesc(&desc);
        }
        ZVSetObjectPartMaterial(object, pick.part, material);
    }
    ZVReleaseMaterial(&material);
    control()->Redraw();
    return true;
}

CToolRemoveReflection::CToolRemoveReflection(CPlayerControl* control, CLoadedObjectSet* objects)
    : CToolWithClickOnLButtonUp(control, kToolModeNavigate, res::cmd::ConvToolRemoveReflection,
                                res::img::CursorRemoveReflection),
      objects_(objects) {}

bool CToolRemoveReflection::Execute(ui::Point point, const PickRecord& pick) {
    (void)point;
    Object_* object = DocumentObject(objects_, pick);
    if (!pick.valid || object == nullptr) {
        return false;
    }
    ZVRemoveObjectReflection(object, pick.part);
    Material_* material = nullptr;
    if (ZVGetObjectPartMaterial(object, pick.part, &material, nullptr) == base::kOk) {
        MaterialDesc* desc = nullptr;
        if (HasReflectionFactor(material) && ZVCreateMaterialDesc(material, &desc) == base::kOk) {
            desc->transparent = false;
            ZVSetMaterialDesc(desc, material);
            ZVFreeMaterialDesc(&desc);
        }
        ZVReleaseMaterial(&material);
    }
    control()->Redraw();
    return true;
}

// --- Shadows -------------------------------------------------------------------------------

CToolAddShadow::CToolAddShadow(CPlayerControl* control, CLoadedObjectSet* objects, ui::Window* view)
    : CToolWithClickOnLButtonUp(control, kToolModeNavigate, res::cmd::ConvToolAddShadow,
                                res::img::CursorAddShadow),
      objects_(objects),
      view_(view) {}

bool CToolAddShadow::Execute(ui::Point point, const PickRecord& pick) {
    (void)point;
    Object_* object = DocumentObject(objects_, pick);
    if (!pick.valid || object == nullptr) {
        return false;
    }
    Material_* material = nullptr;
    if (ZVGetObjectPartMaterial(object, pick.part, &material, nullptr) != base::kOk ||
        material == nullptr) {
        if ((material = BlankMaterial()) != nullptr) {
            ZVSetObjectPartMaterial(object, pick.part, material);
        }
    }
    ZVReleaseMaterial(&material);
    Model_* model = nullptr;
    math::Plane plane;
    const bool planeRead = ZVGetObjectModel(object, &model) == base::kOk &&
                           ZVGetModelPartPlane(model, pick.part, pick.face, &plane) == base::kOk;
    ZVReleaseModel(&model);
    if (!planeRead) {
        return true;
    }
    // The plane faces the viewer: a normal along the viewing direction is turned round.
    const CameraRecord camera = control()->GetCamera();
    const math::Vec3 viewing = camera.target - camera.eye;
    std::uint8_t flipped = 0;
    if (math::DotNormal(plane, viewing) > 0) {
        plane = {-plane.a, -plane.b, -plane.c, -plane.d};
        flipped = 1;
    }
    const float values[4] = {plane.a, plane.b, plane.c, plane.d};
    ZVAddObjectShadow(object, pick.part, pick.face, values, flipped);
    if (view_ != nullptr) {
        view_->Post(kViewShadowAdded);
    }
    return true;
}

CToolRemoveShadow::CToolRemoveShadow(CPlayerControl* control, CLoadedObjectSet* objects)
    : CToolWithClickOnLButtonUp(control, kToolModeNavigate, res::cmd::ConvToolRemoveShadow,
                                res::img::CursorRemoveShadow),
      objects_(objects) {}

bool CToolRemoveShadow::Execute(ui::Point point, const PickRecord& pick) {
    (void)point;
    Object_* object = DocumentObject(objects_, pick);
    if (!pick.valid || object == nullptr) {
        return false;
    }
    control()->DropPartShadow(object, pick.part);
    control()->Redraw();
    return true;
}

// --- Materials -----------------------------------------------------------------------------

namespace {

// Both material tools bring the buttons of both back when they start or end; the update pass
// then hides the one that does not apply.
void ShowMaterialButtons() {
    framework::CZFToolBarManager& manager = framework::ZFGetToolBarManager();
    manager.ShowControl(res::cmd::ConvToolMaterialFromElement, true);
    manager.ShowControl(res::cmd::ConvToolMaterialToElement, true);
}

}  // namespace

CToolMaterialFromElement::CToolMaterialFromElement(CPlayerControl* control)
    : CToolWithClickOnLButtonUp(control, kToolModeNavigate, res::cmd::ConvToolMaterialFromElement,
                                res::img::CursorCopyMaterial) {}

CToolMaterialFromElement::~CToolMaterialFromElement() {
    ShowMaterialButtons();
}

std::uint32_t CToolMaterialFromElement::GetCommandId() const {
    return res::cmd::ConvToolMaterialToElement;
}

bool CToolMaterialFromElement::Execute(ui::Point point, const PickRecord& pick) {
    (void)point;
    if (!pick.valid || pick.material == nullptr) {
        return false;
    }
    zoruvis::CopyMaterialToClipboard(zoruvis::zvhMaterialWrapper(pick.material));
    return true;
}

bool CToolMaterialFromElement::UpdateCommandUI(ui::CommandUI& item) {
    if (item.id == res::cmd::ConvToolMaterialFromElement) {
        item.Enable();
        item.SetCheck(1);
        return true;
    }
    return false;
}

CToolMaterialToElement::CToolMaterialToElement(CPlayerControl* control, Ck4vConvDoc* document,
                                               Ck4vConvChildView* view)
    : CToolWithClickOnLButtonUp(control, kToolModeNavigate, res::cmd::ConvToolMaterialToElement,
                                res::img::CursorPaintMaterial),
      document_(document),
      view_(view) {
    ShowMaterialButtons();
}

CToolMaterialToElement::~CToolMaterialToElement() {
    ShowMaterialButtons();
}

bool CToolMaterialToElement::OnClick(ui::Point point, const PickRecord& pick) {
    (void)point;
    if (!pick.valid) {
        return false;
    }
    const zoruvis::zvhMaterialWrapper pasted = zoruvis::PasteMaterialFromClipboard();
    if (pasted.IsValid()) {
        Ck4vConversionJob* job = document_ != nullptr ? document_->GetConversionJob() : nullptr;
        Object_* object = job != nullptr ? job->GetObjectSet().At(pick.objectIndex) : nullptr;
        if (object != nullptr && HasReflectionFactor(pasted.Get()) &&
            !HasReflectionFactor(pick.material)) {
            ZVAddObjectReflectionAtFace(object, pick.part, pick.face);
        }
        GiveMaterial(document_, view_, pick, pasted.Get(), ui::IsKeyDown(ui::Key::Shift));
    }
    control()->Redraw();
    return true;
}

bool CToolMaterialToElement::UpdateCommandUI(ui::CommandUI& item) {
    if (item.id == res::cmd::ConvToolMaterialToElement) {
        item.Enable();
        item.SetCheck(1);
        return true;
    }
    if (item.id == res::cmd::ConvToolMaterialFromElement) {
        item.SetCheck(ui::CommandUI::kHideCheck);
        return true;
    }
    return false;
}

// --- The background brush ------------------------------------------------------------------

bool IsPictureBackground(const BackgroundSettings* background) {
    // The kinds that lay a picture behind the scene.
    constexpr std::uint32_t kPictureKinds[] = {2, 1002, 1003, 1004};
    return background != nullptr && std::find(std::begin(kPictureKinds), std::end(kPictureKinds),
                                              background->kind) != std::end(kPictureKinds);
}

CToolBackGroundBrush::CToolBackGroundBrush(CPlayerControl* control, Ck4vConvDoc* document,
                                           Ck4vConvChildView* view)
    : CToolWithClickOnLButtonUp(control, kToolModeNavigate, res::cmd::ConvToolBackgroundBrush,
                                res::img::CursorBackgroundBrush),
      document_(document),
      view_(view) {}

bool CToolBackGroundBrush::Execute(ui::Point point, const PickRecord& pick) {
    (void)point;
    if (!pick.valid || pick.displayedObject == nullptr) {
        return false;
    }
    const BackgroundSettings* background =
        document_ != nullptr ? document_->GetBackgroundSettings() : nullptr;
    if (background == nullptr) {
        return true;
    }
    const zoruvis::zvhMaterialWrapper projected = ProjectBackground(
        *background, pick.displayedObject, pick.part, pick.face, control()->EngineView());
    if (!projected.IsValid()) {
        return true;
    }
    GiveMaterial(document_, view_, pick, projected.Get(), false);
    if (view_ != nullptr) {
        view_->Post(kViewRebuildScene);
    } else {
        control()->Redraw();
    }
    return true;
}

}  // namespace converter
