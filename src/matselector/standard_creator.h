#pragma once
// The selector's own dialog and pages, each made from its standard template as a child of the
// parent. The selector uses it when the host installed no creator of its own.

#include "matselector/dialog_creator.h"

namespace matselector {

class CZMSStandardDialogCreator : public CZMSDialogCreatorInterface {
  public:
    virtual ~CZMSStandardDialogCreator() = default;
    using Page = std::unique_ptr<CZMPage>;
    using State = MatSelectorEditState;

    std::unique_ptr<CMatSelectorMainDlg> CreateMainDialog(const MainDialogArgs& args) override;
    Page CreateGeneralPage(State& state, ui::Window* parent) override;
    Page CreateColorsPage(State& state, ui::Window* parent) override;
    Page CreateMirrorPage(State& state, ui::Window* parent) override;
    Page CreateTexturePage(State& state, ui::Window* parent) override;
    Page CreateTextureEffectsPage(State& state, ui::Window* parent) override;
    Page CreateBumpmapPage(State& state, ui::Window* parent) override;
    Page CreateBumpmapEffectsPage(State& state, ui::Window* parent) override;
    Page CreateReflectionmapPage(State& state, ui::Window* parent) override;
    Page CreateReflectionmapEffectsPage(State& state, ui::Window* parent) override;
    std::unique_ptr<CZMTemplate> CreateTemplatePage(State& state, ui::Window* parent) override;
    Page CreateObjTexturePage(State& state, ui::Window* parent) override;
    Page CreateObjTextureEffectsPage(State& state, ui::Window* parent) override;
};

// The creator in use without one installed.
CZMSStandardDialogCreator& StandardDialogCreator();

}  // namespace matselector
