#include "converter/view/selector_creator.h"

#include "converter/application/app.h"
#include "engine/zv_api.h"
#include "matselector/material_save.h"
#include "matselector/selector_entries.h"

#include "resources/ids.h"

namespace converter {

Ck4vCZMGeneral::Ck4vCZMGeneral(matselector::MatSelectorEditState& state)
    : CZMGeneral(state, res::dlg::ConvMaterialGeneralPage) {
    AddCheckBox(kIdPreviewOnOwnModel, state.namePresent);
}

Ck4vZMSDialogCreator::Page Ck4vZMSDialogCreator::CreateGeneralPage(State& state,
                                                                   ui::Window* parent) {
    auto page = std::make_unique<Ck4vCZMGeneral>(state);
    if (!page->CreateChild(parent)) {
        return nullptr;
    }
    return page;
}

// The converter has no object textures.
Ck4vZMSDialogCreator::Page Ck4vZMSDialogCreator::CreateObjTexturePage(State&, ui::Window*) {
    return nullptr;
}

Ck4vZMSDialogCreator::Page Ck4vZMSDialogCreator::CreateObjTextureEffectsPage(State&, ui::Window*) {
    return nullptr;
}

bool Ck4vZMSDialogCreator::SaveLibrary(ui::Window* owner, matselector::MaterialLibrary& library) {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    if (app == nullptr) {
        return false;
    }
    library = app->MaterialLibraryFor(owner);
    return true;
}

Ck4vZMSDialogCreator& ConverterDialogCreator() {
    static Ck4vZMSDialogCreator creator;
    return creator;
}

MaterialDesc* EditMaterialInSelector(const MaterialDesc* initial) {
    constexpr std::int32_t kAllPages = -1;
    CK4VConverterApp* app = CK4VConverterApp::Get();
    MaterialDesc* edited = nullptr;
    if (matselector::ZMSOpenMaterialSelector(
            initial, &edited, app != nullptr ? app->GetActiveMaterialDatabase() : nullptr, nullptr,
            nullptr, nullptr, 0, nullptr, nullptr, kAllPages) != base::kOk) {
        ZVFreeMaterialDesc(&edited);
    }
    return edited;
}

}  // namespace converter
