#pragma once
// CMatSelectorMainDlg: the modal dialog in which the user edits one material description page by
// page. A live preview at the top shows the material on the dialog's own preview object, or,
// when the caller hands in its objects, the caller's objects take every edit at once (and get
// their material back on Cancel). The pages are bands of the dialog's container; a band is
// available while its slot or flag is on.
//
// The description's template values are taken out of it while the dialog runs (the preview
// shows the material without them) and put back on OK. A material saved to the database from
// the dialog carries them; one loaded from it hands its own to the template page.

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine_client/handles.h"
#include "framework/dialog_and_container.h"
#include "matselector/dialog_creator.h"
#include "matselector/edit_state.h"

namespace zoruvis {
class zoru3DViewerImpl;
}

namespace matselector {

class CZMPage;
class CZMTemplate;

// The preview's camera as a host keeps it.
struct SelectorViewState {
    math::Vec3 eye;
    math::Vec3 target;
    math::Vec3 up;
    float extent = 0;  // the shorter side of the view at the target's distance; 0 unknown
};

// The host whose objects the selector shows: it is told when they changed their look, so that it
// redraws them, and it hands the preview its scene's camera. The camera that the preview had at
// close is kept by the host for the next opening.
class CZMSCurrentViewState {
  public:
    virtual std::optional<SelectorViewState> GetSavedViewState() const = 0;
    virtual std::optional<SelectorViewState> GetCurrentViewState() const = 0;
    virtual void SetSavedViewState(const SelectorViewState& state) = 0;
    virtual void RedrawTargets() = 0;

  protected:
    ~CZMSCurrentViewState() = default;
};

class CMatSelectorMainDlg : public framework::CZFDialogAndContainer, private SelectorHost {
  public:
    static constexpr std::uint32_t kIdLoadFromDatabase = 19204;
    static constexpr std::uint32_t kIdSaveToDatabase = 19203;
    // Shown while the preview's device leaves out part of the material.
    static constexpr std::uint32_t kIdIncompleteStatus = 19137;
    static constexpr int kPreviewHeight = 200;
    static constexpr int kButtonRowHeight = 40;

    explicit CMatSelectorMainDlg(const MainDialogArgs& args);
    ~CMatSelectorMainDlg() override;

    void SetPageMask(std::int32_t mask);
    std::uint32_t GetPageMask() const { return state_.pageMask; }
    // The host told when the targets changed their look. The dialog never asks it for a
    // camera: whoever opens the dialog chooses one and hands it in with SetViewState.
    void SetViewStateHost(CZMSCurrentViewState* host) { viewStateHost_ = host; }
    // The preview's camera: applied at once when the preview exists, else when it is made;
    // while one is supplied the preview no longer fits its view to the scene. Without one it
    // fits its view to the scene.
    void SetViewState(const SelectorViewState& state);
    // The camera the preview had when the dialog closed (else the one supplied).
    const std::optional<SelectorViewState>& GetViewState() const { return viewState_; }
    // The container's layout, handed in before the dialog runs and taken out after OK.
    void SetStatusData(std::vector<std::uint8_t> layout);
    const std::vector<std::uint8_t>& GetStatusData() const { return layout_; }

    MatSelectorEditState& EditState() { return state_; }
    zoruvis::zoru3DViewerImpl* Preview() const { return preview_; }
    CZMPage* Page(std::uint32_t templateId) const;
    CZMTemplate* TemplatePage() const { return template_.get(); }

  protected:
    void CreatePages() override;
    void LayoutItems(ui::Size client) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(ui::CommandId id) override;

    // --- SelectorHost.
    void UpdatePageAvailability(ui::Window* changed) override;
    void ApplyMaterialToPreview() override;
    void RebuildBands() override;
    void RebuildPreviewScene() override;

  private:
    struct PageBand;
    static std::span<const PageBand> PageBands();
    void CreatePagesThroughCreator(CZMSDialogCreatorInterface& creator);
    void AddPagesToContainer();
    void RemovePagesFromContainer();
    void CreatePreviewPlayer();
    void KeepPagesWhole();
    void RestoreWindowSize();
    void ApplyViewState();
    void TakeViewState();
    void StoreWindowSize();
    void ReplaceTargetMaterial(const zoruvis::zvhMaterialWrapper& material);
    void ShowWhetherDrawnWhole();
    void RenderPreviewImage();
    void DestroyPages();
    std::vector<Object_*> ShownObjects() const;
    void StorePageControls();
    void TakeTemplateValuesOut();
    MaterialDesc DescriptionWithTemplateValues() const;
    void LoadFromDatabase();
    void SaveToDatabase();

    MaterialDesc* desc_;
    MatSelectorEditState state_;
    MainDialogArgs args_;
    CZMSCurrentViewState* viewStateHost_ = nullptr;
    zoruvis::zvhMaterialWrapper startMaterial_;
    zoruvis::zvhObjectWrapper previewObject_;
    std::vector<zoruvis::zvhObjectWrapper> textMarkers_;
    zoruvis::zoru3DViewerImpl* preview_ = nullptr;
    std::vector<std::uint8_t> layout_;
    bool layoutPending_ = false;
    std::optional<SelectorViewState> viewState_;  // supplied, then taken at close
    bool viewStateSupplied_ = false;

    std::unique_ptr<CZMPage> general_, colours_, mirror_;
    std::unique_ptr<CZMPage> texture_, textureEffects_;
    std::unique_ptr<CZMPage> bump_, bumpEffects_;
    std::unique_ptr<CZMPage> reflection_, reflectionEffects_;
    std::unique_ptr<CZMPage> objectTexture_, objectTextureEffects_;
    std::unique_ptr<CZMTemplate> template_;
};

}  // namespace matselector
