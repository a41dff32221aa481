#pragma once
// The scene's view: it hosts the player control, hands it the document's scene, is the
// control's partner for input and frames, and owns the active view tool.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/document/document.h"
#include "converter/document/image_layer.h"
#include "converter/player/player_control.h"
#include "converter/player/player_events.h"
#include "converter/tools/tool.h"
#include "converter/view/frame_gizmos.h"
#include "converter/view/image_filters.h"
#include "matselector/main_dialog.h"
#include "matselector/material_drop_messages.h"
#include "platform/ui/document.h"

namespace converter {

class CBackDrop;
class CLightManagerDlg;
class Ck4vConvDoc;
class Ck4vConversionJob;
class Ck4vViewOptionsExpl;
class ILightPlacement;
struct ImageLayerRecord;

// The view's own messages.
inline constexpr ui::MessageId kViewRebuildScene = ui::kUserMessage + 36;
inline constexpr ui::MessageId kViewShadowAdded = ui::kUserMessage + 40;
// Edit the material of a part: wParam the object index, lParam the packed part and face.
inline constexpr ui::MessageId kViewEditMaterial = ui::kUserMessage + 42;
// A frame was drawn: the pinned layer takes the place it was drawn at (LayOutPinnedLayer).
inline constexpr ui::MessageId kViewLayOutPinnedLayer = ui::kUserMessage + 43;

// The part and face of the edit message.
struct EditMaterialPart {
    std::uint32_t part = 0;
    std::uint32_t face = 0;
    ui::LParam Packed() const { return static_cast<ui::LParam>(std::uint64_t{face} << 32 | part); }
    static EditMaterialPart Unpack(ui::LParam l) {
        const auto bits = static_cast<std::uint64_t>(l);
        return {static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
    }
};

// The registered messages by which the material views drag materials onto other windows.
// TARGET_OK: does the window take materials (answer wParam != 0)? DRAG and DROP: wParam the
// material, lParam the point in the window's client coordinates (signed 16-bit x low, y
// high); the answer is 1 when the material is (or would be) taken there.
using MaterialDragMessages = matselector::MaterialDropMessages;

// Tells the user why the picture file chosen for a backdrop or the background cannot be read.
void ReportUnreadablePicture(ui::Window* owner, const std::string& path);

class Ck4vConvChildView : public ui::View,
                          public IK4vPlayerPrivate4Events,
                          public IK4vPlayerPrivateDragEvents,
                          public IK4vPlayerPrivateRenderEvents,
                          private matselector::CZMSCurrentViewState {
  public:
    Ck4vConvChildView();
    ~Ck4vConvChildView() override;

    Ck4vConvDoc* GetDocument() const;
    // Null when no control could be made.
    CPlayerControl* Player() { return player_ ? player_.get() : nullptr; }
    IK4vConvTool* ActiveTool() const { return tool_.get(); }
    // The reflection that new mirrors get (0 to 1).
    float DefaultReflection() const { return defaultReflection_; }

    void OnInitialUpdate() override;
    // The document changed: the options panel lists its parts anew.
    void OnUpdate(ui::View* sender, ui::LParam hint) override;
    void OnActivateView(bool activate, ui::View* activated, ui::View* deactivated) override;
    void OnPrint(QPainter& painter, ui::PrintInfo& info) override;

    // Releases the active tool; the control navigates again.
    void EndActiveTool();
    // Makes a tool made elsewhere (a tool panel's) the active one, after ending the present one;
    // the command's button shows pressed while it lives.
    void SetActiveTool(std::unique_ptr<IK4vConvTool> tool, std::uint32_t command = 0);
    // Hands the document's objects to the control again (after a change of the scene).
    void RebuildShownObjects();
    // Hands the document's background and the job's image layers to the control.
    void UpdateBackground();
    void SetBrightness(float value);
    // The factor of the brightness override (while it is on, every shown object is drawn that
    // bright); the shown objects take it at once.
    void SetBrightnessFactor(float factor);
    float BrightnessFactor() const { return brightnessFactor_; }
    // Applies a material to a part of the document's objects; with `allEqual` to every part
    // that wears the part's present material.
    void ApplyMaterialToPart(std::uint32_t objectIndex, std::uint32_t part, Material_* material,
                             bool allEqual);
    // Opens the material selector on the part's material; the part shows each change at once,
    // keeps it on OK and gets its material back on Cancel. A material that becomes a mirror
    // adds a reflection at the face.
    void EditPartMaterial(std::uint32_t objectIndex, std::uint32_t part, std::uint32_t face);
    // The options panel of the side panel and its part: the commands on a part's material
    // (edit, save, copy, paste, take from the library) act on the part the pointer was last
    // over, or the one chosen in the panel's list; the panel shows it.
    Ck4vViewOptionsExpl* OptionsExplorer() const { return explorer_.get(); }
    void SelectPart(std::uint32_t objectIndex, std::uint32_t part);
    // Puts that part's material on the clipboard and lets the next clicks paint it on parts.
    void StartPaintingPartMaterial();
    // Reflections and shadows must be on for their tools; asks the user to switch them on.
    bool EnsureReflectionsOn();
    bool EnsureShadowsOn();
    // Takes the control's camera into the document.
    void StoreViewState();
    // The view's context menu: the entry that gives the hovered part a material of its own,
    // while the part shares its material with another part of its object.
    void ShowContextMenu(ui::Point screen);
    // The layer selected in the layer list: without a tool, a drag moves its picture and the
    // wheel scales it (with Ctrl held, a pinned layer's needle grows instead). The frames mark
    // its pin while it is pinned; CurrentLayer is then the layer, else null. Null clears both;
    // whoever removes a layer lets go of it here first (ReleaseLayer).
    void SetCurrentLayer(ImageLayerRecord* layer);
    ImageLayerRecord* CurrentLayer() const { return currentLayer_; }
    ImageLayerRecord* SelectedLayer() const { return selectedLayer_; }
    bool HasLayerImage() const;
    // The selected layer's index in the control's list of layers; empty when it draws none.
    std::optional<std::size_t> SelectedPlayerLayer() const { return selectedPlayerLayer_; }
    // Lets the next click in the scene pin the layer (CLayerFixNeedleTool).
    void StartLayerFixNeedleTool(ImageLayerRecord* layer);
    // Before a layer goes: ends a tool that works on it and lets go of it as the current layer.
    void ReleaseLayer(const ImageLayerRecord* layer);
    // After a layer was pinned: the layer manager, when open, shows the layer as it is now.
    void RefreshLayerManager();
    // After the selected layer's place changed here (a drag, the wheel, the pin's layout): the
    // control draws it there and the layer's properties show the new values.
    void ShowLayerPlaceChanged();
    // Where the control lays the layer out now, in pixels of its client; empty when it lies
    // nowhere (a pinned layer whose needle is behind the eye) or without a control.
    std::optional<LayerPixelRect> LayerOnView(const ImageLayerRecord& layer) const;
    // A pinned layer follows the camera: after each frame and each change of size, where the
    // control laid it out is stored as its place (in pixels, by its anchors), and the layer's
    // properties show it. So it stays there when it is unpinned, and its fields show where it is.
    void LayOutPinnedLayer();
    // The side panel's tool dialogs (the layer manager, the backdrop dialog, the light
    // manager): at most one is open; the panel owns it and the view keeps a weak reference.
    // Each has its command, which opens it and closes the others.
    using ToolDialogFactory = std::function<std::unique_ptr<ui::Window>()>;
    // Adds a tool dialog to the panel's choice; ShowSidePanel looks for an open one in the
    // order of registration.
    void RegisterToolDialog(ui::CommandId command, ToolDialogFactory create);
    // Opens the command's tool dialog in the side panel, unless it is open already.
    void OpenToolDialog(ui::CommandId command);
    // The open tool dialog of the command; null when it is not open.
    ui::Window* ToolDialog(ui::CommandId command) const;
    // Closes this view's tool dialogs and, unless `keepTool`, ends the active tool. Answers
    // whether the side panel was visible before.
    bool CloseToolDialogs(bool keepTool);
    // Hands the dialog to the side panel, in place of its other windows; null gives them back.
    ui::WindowRef ShowToolDialog(std::unique_ptr<ui::Window> dialog);
    // Shows the side panel as this view left it: hidden, without a tool dialog, or with its
    // open tool dialog.
    void ShowSidePanel();
    enum class SidePanelContent : std::int32_t { kHidden = 0, kOptions = 1, kToolDialog = 2 };
    SidePanelContent SidePanelShown() const { return sidePanelShown_; }

    // Edits the background in its dialog; the document takes it on OK.
    void EditBackground();
    // Backdrops. The background can be shown on a backdrop when it is a picture.
    bool IsBackgroundProjectable() const;
    // Lets the next click in the scene move the backdrop there (CBackDropPosTool).
    void StartBackDropPosTool(CBackDrop* backdrop);
    // Before a backdrop goes: ends a tool that moves it.
    void ReleaseBackDrop(const CBackDrop* backdrop);
    // Stands the picture in the scene where the middle of the view points; says why when the
    // file is no picture this program reads.
    bool AddBackDropAtViewCentre(const std::string& path);

    // The control's scene lights become the job's lamps of the groups in the mask; a mask of 0,
    // or groups without lamps, leave the light table's group (or the control's own lights).
    void SetSceneLightGroup(std::uint32_t groupMask);
    // The light-group commands: the group of the command, when the scene has it, is shown, also
    // in the light manager.
    void OnLightGroupCommand(ui::CommandId id);
    // Hands the job's light table to the control again and shows the group.
    void RefreshLightTable(std::uint32_t group);
    // The point of the scene under the middle of the view, or the point half-way into the depth
    // range there when nothing is hit.
    math::Vec3 GetPointInFront();

    // --- The light manager, the side panel's tool dialog of command 1161.
    void OpenLightManager();
    CLightManagerDlg* LightManager() const { return lightManager_; }
    // The dialog tells when it is ready and when it goes; going, it ends the tool that places
    // its light.
    void AttachLightManager(CLightManagerDlg* dialog);
    void ReleaseLightManager(const CLightManagerDlg* dialog);
    // After a change of the edited light: the control shows the job's lamps again (it draws
    // copies of them), shadows are off while lights are edited, and with `rebuild` the shown
    // objects are handed over again.
    void OnEditedLightChanged(bool rebuild);
    // Lets the next click in the scene place the light.
    void StartLightPosTool(ILightPlacement* placement);
    // The light-buffer options of the job; OK hands them to the control, which bakes its soft
    // shadows again.
    void EditLightBufferOptions();
    // The progress window of a long bake of the control's soft shadows; a cancel is told in the
    // status line.
    std::unique_ptr<IK4vPlayerWorkProgress> StartBakeProgress();

    // The named viewpoints: the menu lists the document's; a command of the range recalls one
    // (fitted to the view's shape); a new one takes the control's camera and is named by the
    // user (a name already stored, in any letter case, asks to overwrite that one).
    void BuildViewpointMenus();
    void GoToViewpoint(ui::CommandId id);
    void OnNewViewpoint();
    bool NameAndStoreViewpoint(Viewpoint viewpoint);
    void OnDeleteViewpoint();
    // The viewpoint wizards: they need a picture background, whose spots the scene's points are
    // placed onto with the three-point tool. The guided one explains each surface step on a
    // page and shows a hint in the side panel; the silent one shows a hint once.
    void OnViewpointWizard(bool silent);

    // Image filters: the menu lists the user's filters; a filter's command runs it over the
    // view's picture, which the view shows until the next click or move of the mouse.
    void BuildFilterMenus();
    FilterPluginList* Filters() { return filters_.get(); }
    bool ShowsFilteredPicture() const { return !filteredPicture_.isNull(); }
    // The view's picture at the size, as shown (without the marker of a pinned layer); through
    // the selected filter (with its last settings when `repeat` is set) when `filtered` is set.
    // A null image, with the reason, when it cannot be made; a null image without one when
    // `progress` (told of the tiles drawn) answered false.
    QImage RenderViewPicture(ui::Size size, int oversampling, bool filtered, bool repeat,
                             std::string* error, const CPlayerControl::TileProgress& progress = {});
    // Asks the size and the file, and saves the view's picture there, in the progress window
    // whose Cancel stops it without a file; the user is told why when it fails, and an old file
    // of that name is then kept as it was.
    void SavePicture();

    // IK4vPlayerPrivate4Events
    bool OnButtonDown(ui::Point point, const PickRecord& pick) override;
    bool OnPointerMove(ui::Point point, const PickRecord& pick) override;
    void OnPointerLeft() override;
    bool OnPartActivated(ui::Point point, const PickRecord& pick) override;
    bool OnWindowMessage(ui::MessageId message, ui::WParam w, ui::LParam l,
                         ui::LResult* result) override;
    bool GetViewOption() override { return brightnessOverride_; }
    // IK4vPlayerPrivateDragEvents
    bool OnDragMove(ui::Point point, std::uint32_t buttons) override;
    bool OnButtonUp(ui::Point point, const PickRecord& pick, bool cancel) override;
    bool OnHoverRecord(ui::Point point, const PickRecord* pick, bool suppress) override;
    bool OnHover(ui::Point point) override;
    // IK4vPlayerPrivateRenderEvents
    bool OnPaintFrame(QPainter& painter) override;
    bool CollectFrameObjects(const RenderContext& context, std::vector<Object_*>& sceneObjects,
                             std::vector<Object_*>& overlayObjects) override;
    bool OnFrameDone() override;
    void PaintOverlay(QPainter& painter, const RenderContext& context) override;

  protected:
    bool OnCreate() override;
    void OnDestroy() override;
    void OnSize(ui::Size client) override;
    void OnPaint(QPainter& painter, const ui::Rect& dirty) override;
    void OnFocus(bool gained) override;

  private:
    void RegisterCommands();
    void RegisterFileCommands();
    void RegisterToolCommands();
    void RegisterPartMaterialCommands();
    void RegisterSceneCommands();
    void RegisterCommandStates();
    void RegisterPictureCommands();
    void RegisterViewpointWizard();
    void ShowViewpointHint(int step);
    void LayThePictureAsAPlainBackground(Ck4vConvDoc& document);
    // Closes the viewpoint wizards' hint and gives the side panel back as it was; false when
    // no hint was shown.
    bool CloseViewpointHint();
    bool sidePanelBeforeHint_ = false;
    void RegisterSidePanelCommands();
    void RegisterLightManager();
    // Shows or hides the main frame's side panel; the frame lays itself out again on a change.
    void SetSidePanelVisible(bool visible);
    bool IsSidePanelVisible() const;
    // Shows the panel without a tool dialog.
    void ShowPanelOptions();
    // Hides the panel and closes its tool dialog.
    void CloseSidePanel();
    // The index of the layer manager's selected layer in the control's list; empty when the
    // manager is closed or selects none that is drawn.
    std::optional<std::size_t> SelectedLayerIndexInPlayer(const ImageLayerList& back,
                                                          const ImageLayerList& front) const;
    template <typename Tool, typename... Args>
    void StartTool(std::uint32_t command, Args&&... args);
    bool RunToolAction(ui::Point point, const PickRecord& pick);
    // True when the switch is on or the user keeps it off; Yes switches it on, Cancel gives
    // false.
    bool AskToSwitchOn(bool on, std::uint32_t question, const std::function<void()>& switchOn);
    // Asks for the strength of new reflections and keeps it in the user's settings.
    void EditDefaultReflection();
    void SwitchShadows();
    void StoreShadowSwitch();
    void ToggleBrightnessOverride();
    void SwitchReflections();
    void LoadAnotherObject(bool withOption);
    // Tells the user what a copy keeps, and on OK saves one as a project under a new name.
    void SaveCopyAs();
    // The scene's objects, as the view shows them, into an object container.
    void ConvertScene(bool besideSource);
    // For a scene read from a model file: offers its material file, then names the unnamed
    // materials.
    void PrepareSceneMaterials();
    // Asks whether to write the scene's material file beside its source, and writes it.
    void OfferMaterialFile();
    // Writes the scene's material file beside its source; the user hears of a failure.
    void WriteMaterialFile();
    // Whether the scene came from a model file that is still there.
    bool HasMaterialFileSource() const;
    // Hands the control the job's lamps and light table, the background and layers, the shadow
    // and reflection switches and the light group to start with.
    void ShowSceneSurroundings();
    // The new backdrop of the picture at the point (on the scene when hit, else at the objects'
    // mean distance along the view).
    bool AddBackDropAtPoint(const std::string& name, math::Vec3 point, bool isHit);
    // Shows a light group of the scene; a group the scene does not have is not taken.
    void SelectLightGroup(std::uint32_t group);
    // Hands the job's light table to the control (its first group chosen) and the lamps as the
    // scene's lights.
    void SetSceneLights(const std::vector<zoruvis::zvhLightWrapper>& lamps);
    void ShowLamps(const std::vector<zoruvis::zvhLightWrapper>& lamps);
    // Backdrops to add to the frames.
    bool ShowsSceneExtras() const;
    void UpdateRenderSink();
    void ListenForMaterialDrags();
    // True when the message was one of the material drag messages; `result` is its answer.
    bool AnswerMaterialDrag(ui::MessageId message, ui::WParam w, ui::LParam l, ui::LResult* result);
    bool HoveredMaterialIsShared() const;
    // Without a tool the selected layer's picture follows the mouse and the wheel.
    bool StartLayerDrag(ui::Point point);
    bool DragLayer(ui::Point point);
    bool ZoomLayer(ui::WParam w, ui::LParam l);
    void OnPlayerMaterialPrompt();
    // The part the pointer was last over: Edit Material works on it.
    void EditHoveredPartMaterial();
    // Copies that part's material to the clipboard.
    void CopyPointedPartMaterial();
    // The clipboard's material onto the part last pointed at.
    void PastePointedPartMaterial();
    // The material library and that part: it takes a material of the library, or its material
    // is saved there (into the folder selected in the side panel's library when asked, else
    // into one the user chooses). The scene's materials are saved as the main frame's save
    // options say; with the hint they always go into a new folder named after the scene.
    bool HasPointedPart() const;
    zoruvis::zvhMaterialWrapper PointedPartMaterial() const;
    void PickPointedPartMaterialFromLibrary();
    void SavePointedPartMaterial(bool intoShownFolder);
    void SaveSceneMaterials();
    void SaveSceneMaterialsWithHint();
    // --- The material selector's host: its preview starts from this view's camera, and keeps
    // the camera it had at close for the next opening.
    std::optional<matselector::SelectorViewState> GetSavedViewState() const override;
    std::optional<matselector::SelectorViewState> GetCurrentViewState() const override;
    void SetSavedViewState(const matselector::SelectorViewState& state) override;
    void RedrawTargets() override;
    Ck4vConversionJob* Job() const;

    void CreateOptionsExplorer();
    // The side panel shows the options panel at its top.
    void ShowOptionsExplorerInPanel();
    void ShowPointedPartInExplorer(bool force);
    // The part becomes the pointed part (with no face, unless it is that part already).
    void PointAtPart(std::uint32_t objectIndex, std::uint32_t part);
    // After a part's material changed: it becomes the pointed part, the panel shows it and the
    // view draws it.
    void ShowChangedPart(std::uint32_t objectIndex, std::uint32_t part);
    std::unique_ptr<CPlayerControl> player_;
    std::unique_ptr<Ck4vViewOptionsExpl> explorer_;
    std::unique_ptr<ui::Window> missingPlayer_;  // the message shown without a control
    std::unique_ptr<IK4vConvTool> tool_;
    std::uint32_t toolCommand_ = 0;
    bool redraw_ = false;
    bool shadowSwitchBusy_ = false;
    bool brightnessOverride_ = false;
    bool overrideApplied_ = false;
    float brightnessFactor_ = 0.2f;
    float defaultReflection_ = 0.15f;  // of new mirrors, from the user's settings
    PickRecord lastHover_;
    PickRecord pointedPart_;  // the last part the pointer was over
    std::optional<matselector::SelectorViewState> selectorCamera_;
    std::vector<Object_*> frameScene_;
    std::vector<Object_*> frameOverlay_;
    ImageLayerRecord* selectedLayer_ = nullptr;
    ImageLayerRecord* currentLayer_ = nullptr;  // the selected layer while it is pinned
    LayerNeedleMarker layerMarker_;
    // The picture on the pinned layer's needle point; made on first use.
    std::unique_ptr<ImageLayerRecord> needleMarker_;
    std::optional<std::size_t> selectedPlayerLayer_;  // the selected layer in the control's list
    bool pinnedLayoutPosted_ = false;  // a frame's kViewLayOutPinnedLayer is on its way
    struct ToolDialogSlot {
        ui::CommandId command;
        ToolDialogFactory create;
        ui::WindowRef dialog;
    };
    std::vector<ToolDialogSlot> toolDialogs_;
    SidePanelContent sidePanelShown_ = SidePanelContent::kHidden;
    bool draggingLayer_ = false;
    ui::Point lastDragPoint_;
    CLightManagerDlg* lightManager_ = nullptr;  // the panel owns it
    std::unique_ptr<FilterPluginList> filters_;
    QImage filteredPicture_;  // shown instead of the scene while it is not null
    // The filter commands.
    void AddFilter();
    void DeleteFilters();
    void ApplyFilter(int position, bool repeat);
    // A click or a move of the mouse drops the filtered picture.
    void DropFilteredPicture();
};

}  // namespace converter
