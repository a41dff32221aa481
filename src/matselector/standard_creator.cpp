#include "matselector/standard_creator.h"

#include "matselector/general_pages.h"
#include "matselector/main_dialog.h"
#include "matselector/map_pages.h"
#include "matselector/template_page.h"
#include "resources/ids.h"

namespace matselector {

namespace {

// The page, made from its template as a child of the parent; null when that fails.
template <typename PageClass>
std::unique_ptr<CZMPage> MakePage(MatSelectorEditState& state, std::uint32_t templateId,
                                  ui::Window* parent) {
    auto page = std::make_unique<PageClass>(state, templateId);
    if (!page->CreateChild(parent)) {
        return nullptr;
    }
    return page;
}

}  // namespace

std::unique_ptr<CMatSelectorMainDlg> CZMSStandardDialogCreator::CreateMainDialog(
    const MainDialogArgs& args) {
    return std::make_unique<CMatSelectorMainDlg>(args);
}

CZMSStandardDialogCreator::Page CZMSStandardDialogCreator::CreateGeneralPage(State& state,
                                                                             ui::Window* parent) {
    return MakePage<CZMGeneral>(state, res::dlg::MatSelGeneralPage, parent);
}

CZMSStandardDialogCreator::Page CZMSStandardDialogCreator::CreateColorsPage(State& state,
                                                                            ui::Window* parent) {
    return MakePage<CZMColors>(state, res::dlg::MatSelColoursPage, parent);
}

CZMSStandardDialogCreator::Page CZMSStandardDialogCreator::CreateMirrorPage(State& state,
                                                                            ui::Window* parent) {
    return MakePage<CZMMirror>(state, res::dlg::MatSelMirrorPage, parent);
}

CZMSStandardDialogCreator::Page CZMSStandardDialogCreator::CreateTexturePage(State& state,
                                                                             ui::Window* parent) {
    return MakePage<CZMTexture>(state, res::dlg::MatSelTexturePage, parent);
}

CZMSStandardDialogCreator::Page CZMSStandardDialogCreator::CreateTextureEffectsPage(
    State& state, ui::Window* parent) {
    return MakePage<CZMTextureEffects>(state, res::dlg::MatSelEffectsPage, parent);
}

CZMSStandardDialogCreator::Page CZMSStandardDialogCreator::CreateBumpmapPage(State& state,
                                                                             ui::Window* parent) {
    return MakePage<CZMBumpmap>(state, res::dlg::MatSelBumpMapPage, parent);
}

CZMSStandardDialogCreator::Page CZMSStandardDialogCreator::CreateBumpmapEffectsPage(
    State& state, ui::Window* parent) {
    return MakePage<CZMBumpmapEffects>(state, res::dlg::MatSelEffectsPage, parent);
}

CZMSStandardDialogCreator::Page CZMSStandardDialogCreator::CreateReflectionmapPage(
    State& state, ui::Window* parent) {
    return MakePage<CZMReflectionmap>(state, res::dlg::MatSelReflectionMapPage, parent);
}

CZMSStandardDialogCreator::Page CZMSStandardDialogCreator::CreateReflectionmapEffectsPage(
    State& state, ui::Window* parent) {
    return MakePage<CZMReflectionmapEffects>(state, res::dlg::MatSelEffectsPage, parent);
}

std::unique_ptr<CZMTemplate> CZMSStandardDialogCreator::CreateTemplatePage(State& state,
                                                                           ui::Window* parent) {
    auto page = std::make_unique<CZMTemplate>(state);
    if (!page->CreateTemplatePage(parent)) {
        return nullptr;
    }
    return page;
}

CZMSStandardDialogCreator::Page CZMSStandardDialogCreator::CreateObjTexturePage(
    State& state, ui::Window* parent) {
    return MakePage<CZMObjTexture>(state, res::dlg::MatSelObjectTexturePage, parent);
}

CZMSStandardDialogCreator::Page CZMSStandardDialogCreator::CreateObjTextureEffectsPage(
    State& state, ui::Window* parent) {
    return MakePage<CZMObjTextureEffects>(state, res::dlg::MatSelEffectsPage, parent);
}

CZMSStandardDialogCreator& StandardDialogCreator() {
    static CZMSStandardDialogCreator creator;
    return creator;
}

}  // namespace matselector
