#pragma once
// The converter's dialog creator for the material selector: the selector's standard dialog and
// pages with their standard templates, but the converter's own general page. The converter's
// selector shows no object-texture pages.

#include "matselector/general_pages.h"
#include "matselector/standard_creator.h"

struct MaterialDesc;

namespace converter {

// The general page with one more box: pictures saved to the library from the selector are drawn
// on the material's own preview model.
class Ck4vCZMGeneral final : public matselector::CZMGeneral {
  public:
    static constexpr std::uint32_t kIdPreviewOnOwnModel = 579;
    explicit Ck4vCZMGeneral(matselector::MatSelectorEditState& state);
};

class Ck4vZMSDialogCreator final : public matselector::CZMSStandardDialogCreator {
  public:
    Page CreateGeneralPage(State& state, ui::Window* parent) override;
    Page CreateObjTexturePage(State& state, ui::Window* parent) override;
    Page CreateObjTextureEffectsPage(State& state, ui::Window* parent) override;
    // The side panel's library.
    bool SaveLibrary(ui::Window* owner, matselector::MaterialLibrary& library) override;
};

// The creator the application installs at start-up.
Ck4vZMSDialogCreator& ConverterDialogCreator();

// Runs the selector on a material that no part of the scene wears while it runs (a layer's, a
// backdrop's), with every page and the active material database: the edited description on OK
// (the caller frees it with `ZVFreeMaterialDesc`), null on Cancel or failure.
MaterialDesc* EditMaterialInSelector(const MaterialDesc* initial);

}  // namespace converter
