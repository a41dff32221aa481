// The view's material library commands: the part last pointed at takes a material of the
// library or has its material saved there, and the scene's materials are saved into a folder of
// their own.

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/application/material_save_options_dialog.h"
#include "converter/document/conversion_job.h"
#include "converter/view/view.h"
#include "engine/zv_api.h"
#include "framework/hierarchy_viewer.h"
#include "matselector/material_browser.h"
#include "matselector/material_save.h"

namespace converter {

namespace {

CK4VConverterApp* ConverterApp() {
    return dynamic_cast<CK4VConverterApp*>(framework::ZFGetApp());
}

// The folder selected in the side panel's library; a selected material stands for its folder.
hierarchy::CHierNodeBase* ShownLibraryFolder(const CK4VConverterApp& app) {
    matselector::Ck4vMatHierarchyViewer* viewer = app.GetMaterialViewer();
    hierarchy::CHierNodeBase* node = viewer != nullptr ? viewer->GetSelectedNode() : nullptr;
    return node != nullptr && node->Impl().IsItemNode() ? node->GetParent() : node;
}

}  // namespace

zoruvis::zvhMaterialWrapper Ck4vConvChildView::PointedPartMaterial() const {
    Ck4vConversionJob* job = Job();
    Object_* object = job != nullptr && pointedPart_.valid
                          ? job->GetObjectSet().At(pointedPart_.objectIndex)
                          : nullptr;
    zoruvis::zvhMaterialWrapper material;
    if (object != nullptr) {
        ZVGetObjectPartMaterial(object, pointedPart_.part, material.GetAddress(), nullptr);
    }
    return material;
}

void Ck4vConvChildView::PickPointedPartMaterialFromLibrary() {
    CK4VConverterApp* app = ConverterApp();
    if (app == nullptr || !pointedPart_.valid || Job() == nullptr) {
        return;
    }
    const PickRecord part = pointedPart_;  // the dialog's own pointer moves leave it alone
    zoruvis::zvhMaterialWrapper material;
    if (matselector::PickMaterialFromDatabase(material, app->MaterialLibraryFor(this))) {
        ApplyMaterialToPart(part.objectIndex, part.part, material.Get(), false);
    }
}

void Ck4vConvChildView::SavePointedPartMaterial(bool intoShownFolder) {
    CK4VConverterApp* app = ConverterApp();
    const zoruvis::zvhMaterialWrapper material = PointedPartMaterial();
    if (app == nullptr || material.Get() == nullptr) {
        return;
    }
    // Without a selected folder the user chooses one.
    hierarchy::CHierNodeBase* folder = intoShownFolder ? ShownLibraryFolder(*app) : nullptr;
    matselector::SaveMaterialToDatabase(folder, material, app->MaterialLibraryFor(this));
}

void Ck4vConvChildView::SaveSceneMaterials() {
    CK4VConverterApp* app = ConverterApp();
    Ck4vConversionJob* job = Job();
    if (app == nullptr || job == nullptr || job->GetObjectSet().size() == 0) {
        return;
    }
    const CLoadedObjectSet& objects = job->GetObjectSet();
    const matselector::MaterialSource source{objects.Objects(),
                                             objects.SourcePath().stem().string()};
    const MaterialSaveOptions options = app->MainFrame() != nullptr
                                            ? app->MainFrame()->GetMaterialSaveOptions()
                                            : MaterialSaveOptions{};
    matselector::SaveMaterialOfSelection(nullptr, source, app->MaterialLibraryFor(this),
                                         options.noSubFolder != 0, options.appendSourceName != 0);
}

void Ck4vConvChildView::SaveSceneMaterialsWithHint() {
    CK4VConverterApp* app = ConverterApp();
    Ck4vConvMainFrame* frame = app != nullptr ? app->MainFrame() : nullptr;
    if (frame == nullptr || Job() == nullptr || Job()->GetObjectSet().size() == 0) {
        return;
    }
    MaterialSaveOptions& options = frame->GetMaterialSaveOptions();
    if (Ck4vMatSaveHintDlg(options, this).DoModal() != ui::kIdOk) {
        return;
    }
    // The hint promised a folder of the scene's own.
    options.noSubFolder = 0;
    SaveSceneMaterials();
}

bool Ck4vConvChildView::HasPointedPart() const {
    return pointedPart_.valid && Job() != nullptr;
}

}  // namespace converter
