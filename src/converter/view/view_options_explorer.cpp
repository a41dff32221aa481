#include "converter/view/view_options_explorer.h"

#include "converter/document/conversion_job.h"
#include "converter/document/document.h"
#include "converter/document/object_set.h"
#include "converter/view/view.h"
#include "engine/zv_api.h"
#include "persistence/material_services.h"
#include "platform/base/format.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

std::uint32_t PartCountOf(Object_* object) {
    Model_* model = nullptr;
    std::uint32_t count = 0;
    if (object != nullptr && ZVGetObjectModel(object, &model) == base::kOk) {
        ZVGetModelPartCount(model, &count);
        ZVReleaseModel(&model);
    }
    return count;
}

}  // namespace

bool GetSubObjectMaterial(const CLoadedObjectSet& objects, std::uint32_t code,
                          zoruvis::zvhMaterialWrapper& material) {
    material = {};
    Object_* object = objects.At(SubObjectIndex(code));
    if (object == nullptr) {
        return false;
    }
    ZVGetObjectPartMaterial(object, SubObjectPart(code), material.GetAddress(), nullptr);
    return material.Get() != nullptr;
}

// --- The list of parts -----------------------------------------------------------------------

CExtSubObjNoCB::CExtSubObjNoCB(std::uint32_t& code, const Ck4vViewOptionsExpl& panel)
    : CZFComboBoxTempl<std::uint32_t>(code), panel_(panel) {}

void CExtSubObjNoCB::Fill(std::uint32_t& code) {
    (void)code;
    const CLoadedObjectSet* objects = panel_.Objects();
    if (objects == nullptr) {
        return;
    }
    const CLoadedObjectSet& set = *objects;
    const std::string entry = ui::LoadString(res::str::ConvSubObjectEntry);
    for (std::uint32_t index = 0; index < set.size(); ++index) {
        const std::uint32_t parts = PartCountOf(set.At(index));
        for (std::uint32_t part = 0; part < parts; ++part) {
            const std::uint32_t each = SubObjectCode(index, part);
            std::string text = base::Format(entry, index + 1, part + 1);
            zoruvis::zvhMaterialWrapper material;
            if (GetSubObjectMaterial(set, each, material)) {
                const std::string name = zoruvis::GetExtInfoStringValue(material);
                if (!name.empty()) {
                    text += ": " + name;
                }
            }
            AddItem(text, each);
        }
    }
}

// --- The pick button -------------------------------------------------------------------------

bool CMatPickBtn::OnPickMaterial(zoruvis::zvhMaterialWrapper& picked) {
    (void)picked;
    // The selector edits the part itself, live on the scene; the panel shows the outcome.
    const std::uint32_t code = panel_.CurrentCode();
    if (panel_.CurrentMaterial().IsValid()) {
        panel_.View().EditPartMaterial(SubObjectIndex(code), SubObjectPart(code), 0);
    }
    return false;
}

// --- The panel -------------------------------------------------------------------------------

Ck4vViewOptionsExpl::Ck4vViewOptionsExpl(Ck4vConvChildView& view)
    : CZFDialogImpl(res::dlg::ConvViewOptionsPanel), view_(view) {
    const CLoadedObjectSet* objects = Objects();
    if (objects != nullptr) {
        // The first part that wears a material.
        for (std::uint32_t index = 0; index < objects->size() && !material_.IsValid(); ++index) {
            const std::uint32_t parts = PartCountOf(objects->At(index));
            for (std::uint32_t part = 0; part < parts; ++part) {
                if (GetSubObjectMaterial(*objects, SubObjectCode(index, part), material_)) {
                    code_ = SubObjectCode(index, part);
                    break;
                }
            }
        }
    }
    subObjects_ =
        AddControl(std::make_unique<CExtSubObjNoCB>(code_, *this), kIdSubObjects, kNotInProfile);
    pickButton_ = AddControl(std::make_unique<CMatPickBtn>(*this), kIdPickButton, kNotInProfile);
    pickButton_->SetEngineMaterial(material_.Get());
    const std::uint32_t paintImages[framework::CZFImageButton::kStateCount] = {
        res::img::ConvPaintPartMaterial, res::img::ConvPaintPartMaterial,
        res::img::ConvPaintPartMaterial, res::img::ConvPaintPartMaterial,
        res::img::ConvPaintPartMaterial};
    AddImageButton(kIdPaint, paintImages);
}

const CLoadedObjectSet* Ck4vViewOptionsExpl::Objects() const {
    Ck4vConvDoc* document = view_.GetDocument();
    Ck4vConversionJob* job = document != nullptr ? document->GetConversionJob() : nullptr;
    return job != nullptr ? &job->GetObjectSet() : nullptr;
}

bool Ck4vViewOptionsExpl::OnInitDialog() {
    const bool result = CZFDialogImpl::OnInitDialog();
    if (!material_.IsValid()) {
        EnableItem(kIdPickButton, false);
        EnableItem(kIdSubObjects, false);
    }
    return result;
}

void Ck4vViewOptionsExpl::ShowPartMaterial(std::uint32_t objectIndex, std::uint32_t part,
                                           bool force) {
    const CLoadedObjectSet* objects = Objects();
    const std::uint32_t code = SubObjectCode(objectIndex, part);
    if ((code == code_ && !force) || objects == nullptr || objects->At(objectIndex) == nullptr) {
        return;
    }
    code_ = code;
    if (subObjects_ != nullptr) {
        // A forced show follows an edit, which may have renamed materials; a part the list
        // lacks belongs to objects loaded since it was filled.
        if (force || subObjects_->FindItemData(code_) < 0) {
            subObjects_->Refill();
        } else {
            subObjects_->UpdateData(false, true, nullptr);
        }
    }
    ShowCurrentMaterial();
    EnableItem(kIdSubObjects, true);
}

void Ck4vViewOptionsExpl::RefreshParts() {
    const CLoadedObjectSet* objects = Objects();
    if (objects == nullptr || pickButton_ == nullptr) {
        return;
    }
    if (subObjects_ != nullptr) {
        subObjects_->Refill();
    }
    ShowCurrentMaterial();
}

void Ck4vViewOptionsExpl::ShowCurrentMaterial() {
    const CLoadedObjectSet* objects = Objects();
    if (objects == nullptr || !GetSubObjectMaterial(*objects, code_, material_)) {
        material_ = {};
    }
    pickButton_->SetEngineMaterial(material_.Get());
    EnableItem(kIdPickButton, material_.IsValid());
}

bool Ck4vViewOptionsExpl::OnCommand(ui::CommandId id) {
    switch (id) {
        case kIdSave:
        case kIdSaveToShownFolder:
        case kIdCopy:
            // The buttons speak for the part the panel shows, wherever the pointer has been.
            if (material_.IsValid()) {
                view_.SelectPart(SubObjectIndex(code_), SubObjectPart(code_));
                view_.ExecuteCommand(id);
            }
            return true;
        case kIdPaint:
            if (material_.IsValid()) {
                view_.SelectPart(SubObjectIndex(code_), SubObjectPart(code_));
                view_.StartPaintingPartMaterial();
            }
            return true;
        default:
            return CZFDialogImpl::OnCommand(id);
    }
}

void Ck4vViewOptionsExpl::OnControlChanged(std::uint32_t id) {
    CZFDialogImpl::OnControlChanged(id);
    if (id != kIdSubObjects || subObjects_ == nullptr) {
        return;
    }
    const std::optional<std::int64_t> chosen = subObjects_->GetItemData(subObjects_->GetCurSel());
    if (chosen) {
        view_.SelectPart(SubObjectIndex(static_cast<std::uint32_t>(*chosen)),
                         SubObjectPart(static_cast<std::uint32_t>(*chosen)));
    }
}

}  // namespace converter
