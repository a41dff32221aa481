#include "converter/view/view.h"
#include "converter/view/statistics_commands.h"

#include <QLabel>
#include <QPainter>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <utility>

#include "converter/application/app.h"
#include "converter/application/conversion_commands.h"
#include "converter/application/main_frame.h"
#include "converter/application/write_props_dialogs.h"
#include "converter/document/document.h"
#include "converter/document/layer_placement.h"
#include "converter/document/material_file.h"
#include "converter/tools/backdrop_tools.h"
#include "converter/tools/click_tools.h"
#include "converter/tools/layer_tools.h"
#include "converter/tools/material_edit_tool.h"
#include "converter/tools/material_transform_tools.h"
#include "converter/view/backdrop_dialog.h"
#include "converter/view/background_dialog.h"
#include "converter/view/layer_image_drag.h"
#include "converter/view/layer_manager.h"
#include "converter/view/light_manager.h"
#include "converter/view/material_names.h"
#include "converter/view/reflections_dialog.h"
#include "converter/view/view_options_explorer.h"
#include "engine/core/engine_root.h"
#include "engine/zv_api.h"
#include "framework/toolbar_manager.h"
#include "persistence/material_clipboard.h"
#include "persistence/material_services.h"
#include "platform/base/file.h"
#include "platform/base/format.h"
#include "platform/math/vector.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

constexpr QRgb kBackgroundColour = 0xFFA4A4A4;
// The reflection that new mirrors get, in percent, kept in the user's settings.
constexpr char kDefaultValuesSection[] = "Default Values";
constexpr char kReflectionsKey[] = "Reflections";
constexpr int kDefaultReflection = 15;

Ck4vConvMainFrame* MainFrame() {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    return app != nullptr ? app->MainFrame() : nullptr;
}

}  // namespace

Ck4vConvChildView::Ck4vConvChildView() {
    if (CK4VConverterApp* app = CK4VConverterApp::Get()) {
        defaultReflection_ = static_cast<float>(app->GetProfileInt(
                                 kDefaultValuesSection, kReflectionsKey, kDefaultReflection)) /
                             100.0f;
    }
    if (CK4VConverterApp* app = CK4VConverterApp::Get()) {
        filters_ = std::make_unique<FilterPluginList>(app->Profile());
        filters_->Load();
    }
    RegisterCommands();
    OnMessageId(kViewRebuildScene, [this](ui::WParam, ui::LParam) {
        RebuildShownObjects();
        return 0;
    });
    OnMessageId(kViewEditMaterial, [this](ui::WParam w, ui::LParam l) {
        const EditMaterialPart edited = EditMaterialPart::Unpack(l);
        EditPartMaterial(static_cast<std::uint32_t>(w), edited.part, edited.face);
        return 0;
    });
    OnMessageId(kViewLayOutPinnedLayer, [this](ui::WParam, ui::LParam) {
        pinnedLayoutPosted_ = false;
        LayOutPinnedLayer();
        return 0;
    });
    OnMessageId(kViewShadowAdded, [this](ui::WParam, ui::LParam) {
        if (player_) {
            player_->Redraw();
        }
        return 0;
    });
}

Ck4vConvChildView::~Ck4vConvChildView() {
    Destroy();
}

Ck4vConvDoc* Ck4vConvChildView::GetDocument() const {
    return dynamic_cast<Ck4vConvDoc*>(ui::View::GetDocument());
}

Ck4vConversionJob* Ck4vConvChildView::Job() const {
    Ck4vConvDoc* document = GetDocument();
    return document != nullptr ? document->GetConversionJob() : nullptr;
}

bool Ck4vConvChildView::OnCreate() {
    ModifyStyle(0, ui::kStyleClipSiblings | ui::kStyleClipChildren);
    const ui::Rect area{0, 0, std::max(1, ClientRect().Width()),
                        std::max(1, ClientRect().Height())};
    auto player = std::make_unique<CPlayerControl>();
    if (player->Create(this, area) && player->AttachEngine(CurrentRoot()) == base::kOk) {
        player_ = std::move(player);
        player_->SetInputSink(this);
        player_->SetDragSink(this);
        player_->SetContextMenuHandler([this](ui::Point screen) { ShowContextMenu(screen); });
        player_->SetBakeProgress([this] { return StartBakeProgress(); });
        ListenForMaterialDrags();
        return true;
    }
    // Without a control the view says why, and the document never counts as changed.
    player.reset();
    missingPlayer_ = std::make_unique<ui::Window>();
    if (missingPlayer_->Create(this, area)) {
        auto* label = new QLabel(QString::fromStdString(ui::LoadString(res::str::ConvNoPlayer)),
                                 missingPlayer_->widget());
        label->setWordWrap(true);
        label->setGeometry(8, 8, 600, 80);
    }
    if (Ck4vConvMainFrame* frame = MainFrame()) {
        frame->SetPlayerMissingFlag();
    }
    return true;
}

void Ck4vConvChildView::OnDestroy() {
    CloseToolDialogs(false);
    // The last scene's going leaves the brightness with nothing to work on.
    if (Ck4vConvMainFrame* main = MainFrame()) {
        ui::View* active = main->GetActiveView();
        if (active == nullptr || active == this) {
            main->UpdateBrightnessControls(std::nullopt);
        }
    }
    if (explorer_) {
        Ck4vConvMainFrame* frame = MainFrame();
        if (frame != nullptr && frame->SidePanel().TopWindow() == explorer_.get()) {
            frame->SidePanel().SetTopWindow(nullptr);
        }
        explorer_->Destroy();
        explorer_.reset();
    }
    CloseViewpointHint();  // it speaks to this view
    if (player_) {
        player_->SetRenderSink(nullptr);
        player_->SetInputSink(nullptr);
        player_->SetDragSink(nullptr);
        player_->AttachEngine(nullptr);
        player_->Destroy();
        player_.reset();
    }
    if (missingPlayer_) {
        missingPlayer_->Destroy();
        missingPlayer_.reset();
    }
    for (Object_*& object : frameScene_) {
        ZVReleaseObject(&object);
    }
    frameScene_.clear();
}

void Ck4vConvChildView::OnSize(ui::Size client) {
    const ui::Rect area{0, 0, client.width, client.height};
    if (player_) {
        player_->Move(area);
    }
    if (missingPlayer_) {
        missingPlayer_->Move(area);
    }
    LayOutPinnedLayer();
    // A filtered picture was made at the old size and would be stretched over the new one.
    DropFilteredPicture();
    UpdateRenderSink();
}

void Ck4vConvChildView::OnPaint(QPainter& painter, const ui::Rect& dirty) {
    (void)dirty;
    painter.fillRect(QRect(0, 0, ClientRect().Width(), ClientRect().Height()),
                     QColor::fromRgba(kBackgroundColour));
}

void Ck4vConvChildView::OnFocus(bool gained) {
    ui::View::OnFocus(gained);
    if (gained && player_) {
        player_->SetFocus();
        player_->Redraw();
    }
}

void Ck4vConvChildView::OnInitialUpdate() {
    Ck4vConversionJob* job = Job();
    Ck4vConvDoc* document = GetDocument();
    if (job == nullptr || document == nullptr || !job->HasLoadedObjects()) {
        return;
    }
    PrepareSceneMaterials();
    if (!player_) {
        return;
    }
    player_->SetObjects(job->GetSecondObjectSet().Handles());
    if (auto camera = document->GetStoredViewState()) {
        player_->SetCamera(*camera);
    } else {
        player_->FitToScene();
    }
    player_->SetLightBufferOptions(job->GetLightBufferOptions());
    player_->SetBrightness(document->GetBrightness());
    if (Ck4vConvMainFrame* main = MainFrame()) {
        main->ShowBrightness(document->GetBrightness());
    }
    ShowSceneSurroundings();
    BuildViewpointMenus();
    BuildFilterMenus();
    // A scene opens with the side panel as the user left it, without a tool dialog of before.
    CloseToolDialogs(false);
    if (sidePanelShown_ == SidePanelContent::kToolDialog) {
        sidePanelShown_ = SidePanelContent::kOptions;
    }
    CreateOptionsExplorer();
    if (ui::ChildFrame* frame = GetParentFrame()) {
        frame->Maximize(true);
    }
}

void Ck4vConvChildView::OnUpdate(ui::View* sender, ui::LParam hint) {
    ui::View::OnUpdate(sender, hint);
    if (explorer_) {
        explorer_->RefreshParts();
    }
}

void Ck4vConvChildView::OnActivateView(bool activate, ui::View* activated, ui::View* deactivated) {
    (void)deactivated;
    if (!activate) {
        // The next scene's activation gives them its brightness.
        if (Ck4vConvMainFrame* main = MainFrame()) {
            main->UpdateBrightnessControls(std::nullopt);
        }
        return;
    }
    if (activated == this) {
        if (Ck4vConvDoc* document = GetDocument(); document != nullptr && player_) {
            player_->SetBrightness(document->GetBrightness());
            if (Ck4vConvMainFrame* main = MainFrame()) {
                main->UpdateBrightnessControls(document->GetBrightness());
            }
        }
        ShowSidePanel();
        if (ui::ChildFrame* frame = GetParentFrame()) {
            frame->OnUpdateFrameTitle();
        }
        // The menus are shared by every open scene: they show the active one's entries, and
        // the plug-ins as another scene's view may have changed them in the profile.
        BuildViewpointMenus();
        if (filters_ != nullptr) {
            filters_->Refresh();
        }
        BuildFilterMenus();
        if (player_) {
            player_->SetFocus();
        }
    }
}

void Ck4vConvChildView::OnPrint(QPainter& painter, ui::PrintInfo& info) {
    if (!player_) {
        return;
    }
    // The page shows the view's picture, as large as the page allows, drawn anew at the
    // printer's size rather than scaled up from the screen.
    const ui::Size shown = player_->ViewportSize();
    const ui::Rect page = info.pageRect;
    if (shown.IsEmpty() || page.IsEmpty()) {
        return;
    }
    const double scale = std::min(static_cast<double>(page.Width()) / shown.width,
                                  static_cast<double>(page.Height()) / shown.height);
    const ui::Size size{std::max(1, static_cast<int>(shown.width * std::min(scale, 4.0))),
                        std::max(1, static_cast<int>(shown.height * std::min(scale, 4.0)))};
    // Paper is not the window's backdrop: what a mirror leaves of the coverage is dropped, so
    // that the page shows the opaque picture of the screen.
    const QImage picture = player_->RenderToImage(size).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        return;
    }
    const QSize fitted =
        picture.size().scaled(QSize(page.Width(), page.Height()), Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint(page.left, page.top), fitted), picture);
}

void Ck4vConvChildView::SaveCopyAs() {
    Ck4vConvDoc* document = GetDocument();
    if (document == nullptr) {
        return;
    }
    const std::string note = ui::LoadString(res::str::ConvSaveCopyNote) + "\n" +
                             ui::LoadString(res::str::ConvSaveCopyKeepsName);
    if (ui::MessageBox(this, note, ui::kMbOkCancel | ui::kMbIconInformation, {},
                       res::str::ConvSaveCopyNote) != ui::kIdOk) {
        return;
    }
    StoreViewState();
    document->DoSaveAs(std::nullopt, false, res::cmd::ConvSaveCopyAs);
}

void Ck4vConvChildView::ConvertScene(bool besideSource) {
    if (Ck4vConvDoc* document = GetDocument()) {
        StoreViewState();
        document->DoConvert(besideSource);
    }
}

void Ck4vConvChildView::RegisterCommands() {
    RegisterSidePanelCommands();
    RegisterFileCommands();
    RegisterToolCommands();
    RegisterPartMaterialCommands();
    RegisterSceneCommands();
    RegisterPictureCommands();
    RegisterViewpointWizard();
    RegisterCommandStates();
}

// Saving, converting, loading and the statistics.
void Ck4vConvChildView::RegisterFileCommands() {
    auto& commands = Commands();
    commands.On(res::cmd::FileSave, [this] {
        StoreViewState();
        if (Ck4vConvDoc* document = GetDocument()) {
            document->DoFileSave(false);
        }
    });
    commands.On(res::cmd::FileSaveAs, [this] {
        StoreViewState();
        if (Ck4vConvDoc* document = GetDocument()) {
            document->DoFileSave(true);
        }
    });
    commands.On(res::cmd::ConvSaveCopyAs, [this] { SaveCopyAs(); });
    commands.On(res::cmd::ConvWriteProps, [this] {
        if (Ck4vConvDoc* document = GetDocument()) {
            EditDocumentWriteProps(this, document->GetWriteSettings());
        }
    });
    commands.On(res::cmd::ConvSceneToContainer, [this] { ConvertScene(false); });
    commands.On(res::cmd::ConvSceneToContainerBeside, [this] { ConvertScene(true); });
    commands.On(res::cmd::ConvConvertObject, [this] { RunSingleObjectConversion(this, false); });
    commands.On(res::cmd::ConvConvertObjectBeside,
                [this] { RunSingleObjectConversion(this, true); });
    commands.On(res::cmd::ConvConvertFolder, [this] { RunDirectoryConversion(this, false); });
    commands.On(res::cmd::ConvConvertFolderInPlace, [this] { RunDirectoryConversion(this, true); });
    commands.On(res::cmd::ConvLoadAnotherObject, [this] { LoadAnotherObject(false); });
    commands.On(res::cmd::ConvImportObjectWithOption, [this] { LoadAnotherObject(true); });
    commands.On(res::cmd::ConvSceneInformation, [this] { ShowStatisticsOfChosenFile(this); });
    commands.On(res::cmd::ConvObjectStatistics, [this] {
        if (Ck4vConvDoc* document = GetDocument()) {
            StoreViewState();
            ShowStatisticsOfScene(this, *document);
        }
    });
}

void Ck4vConvChildView::RegisterToolCommands() {
    auto& commands = Commands();
    // A tool command ends the active tool first, even when the user then declines to switch
    // reflections or shadows on.
    commands.On(res::cmd::ConvToolAddReflection, [this] {
        EndActiveTool();
        if (Job() != nullptr && EnsureReflectionsOn()) {
            StartTool<CToolAddReflection>(res::cmd::ConvToolAddReflection, &Job()->GetObjectSet(),
                                          defaultReflection_);
        }
    });
    commands.On(res::cmd::ConvReflectionsOptions, [this] { EditDefaultReflection(); });
    commands.On(res::cmd::ConvToolRemoveReflection, [this] {
        EndActiveTool();
        if (Job() != nullptr && EnsureReflectionsOn()) {
            StartTool<CToolRemoveReflection>(res::cmd::ConvToolRemoveReflection,
                                             &Job()->GetObjectSet());
        }
    });
    commands.On(res::cmd::ConvToolAddShadow, [this] {
        EndActiveTool();
        if (Job() != nullptr && EnsureShadowsOn()) {
            StartTool<CToolAddShadow>(res::cmd::ConvToolAddShadow, &Job()->GetObjectSet(),
                                      static_cast<ui::Window*>(this));
        }
    });
    commands.On(res::cmd::ConvToolRemoveShadow, [this] {
        EndActiveTool();
        if (Job() != nullptr && EnsureShadowsOn()) {
            StartTool<CToolRemoveShadow>(res::cmd::ConvToolRemoveShadow, &Job()->GetObjectSet());
        }
    });
    commands.On(res::cmd::ConvToolMaterialFromElement, [this] {
        StartTool<CToolMaterialFromElement>(res::cmd::ConvToolMaterialFromElement);
    });
    commands.On(res::cmd::ConvToolMaterialToElement, [this] { EndActiveTool(); });
    commands.On(res::cmd::ConvToolBackgroundBrush, [this] {
        Ck4vConvDoc* document = GetDocument();
        if (document == nullptr || Job() == nullptr) {
            return;
        }
        if (!IsPictureBackground(document->GetBackgroundSettings())) {
            EndActiveTool();
            ui::MessageBox(this, res::str::ConvBackgroundNoPicture, ui::kMbOk | ui::kMbIconError,
                           res::str::ConvBackgroundNoPicture);
            return;
        }
        StartTool<CToolBackGroundBrush>(res::cmd::ConvToolBackgroundBrush, document, this);
    });
    commands.On(res::cmd::ConvToolRotateTexture,
                [this] { StartTool<CToolMaterialRotate>(res::cmd::ConvToolRotateTexture); });
    commands.On(res::cmd::ConvToolScaleTexture,
                [this] { StartTool<CToolMaterialScale>(res::cmd::ConvToolScaleTexture); });
    commands.On(res::cmd::ConvToolMoveTexture,
                [this] { StartTool<CToolMaterialMovePan>(res::cmd::ConvToolMoveTexture); });
    commands.On(res::cmd::ConvToolEditMaterial, [this] {
        EndActiveTool();
        StartTool<CToolEditMaterial>(res::cmd::ConvToolEditMaterial,
                                     static_cast<ui::Window*>(this));
    });
}

// The material of the part under the pointer, and the scene's materials.
void Ck4vConvChildView::RegisterPartMaterialCommands() {
    auto& commands = Commands();
    commands.On(res::cmd::ConvEditPartMaterial, [this] { EditHoveredPartMaterial(); });
    commands.On(res::cmd::ConvCopyPartMaterial, [this] { CopyPointedPartMaterial(); });
    commands.On(res::cmd::ConvPastePartMaterial, [this] { PastePointedPartMaterial(); });
    commands.OnUpdate(res::cmd::ConvPastePartMaterial, [this](ui::CommandUI& item) {
        item.Enable(pointedPart_.valid && Job() != nullptr && persistence::IsMaterialOnClipboard());
    });
    commands.On(res::cmd::ConvPartMaterialFromLibrary,
                [this] { PickPointedPartMaterialFromLibrary(); });
    commands.On(res::cmd::ConvSavePartMaterial, [this] { SavePointedPartMaterial(false); });
    commands.On(res::cmd::ConvSavePartMaterialToShownFolder,
                [this] { SavePointedPartMaterial(true); });
    for (ui::CommandId partCommand :
         {res::cmd::ConvCopyPartMaterial, res::cmd::ConvEditPartMaterial,
          res::cmd::ConvPartMaterialFromLibrary, res::cmd::ConvSavePartMaterial,
          res::cmd::ConvSavePartMaterialToShownFolder}) {
        commands.OnUpdate(partCommand,
                          [this](ui::CommandUI& item) { item.Enable(HasPointedPart()); });
    }
    // The material command reaches the document's through the view, as its menu entry would.
    commands.On(res::cmd::ConvWriteMaterialFile,
                [this] { Send(ui::kCommandMessage, res::cmd::ConvDocumentMaterialFile); });
    commands.On(res::cmd::ConvDocumentMaterialFile, [this] { WriteMaterialFile(); });
    for (ui::CommandId fileCommand :
         {res::cmd::ConvWriteMaterialFile, res::cmd::ConvDocumentMaterialFile}) {
        commands.OnUpdate(fileCommand,
                          [this](ui::CommandUI& item) { item.Enable(HasMaterialFileSource()); });
    }
    commands.On(res::cmd::ConvSaveSceneMaterials, [this] { SaveSceneMaterials(); });
    commands.On(res::cmd::ConvSaveSceneMaterialsIntoFolder,
                [this] { SaveSceneMaterialsWithHint(); });
    for (ui::CommandId sceneCommand :
         {res::cmd::ConvSaveSceneMaterials, res::cmd::ConvSaveSceneMaterialsIntoFolder}) {
        commands.OnUpdate(sceneCommand, [this](ui::CommandUI& item) {
            item.Enable(Job() != nullptr && Job()->GetObjectSet().size() > 0);
        });
    }
}

// Shadows, reflections, the background, brightness, light groups and viewpoints.
void Ck4vConvChildView::RegisterSceneCommands() {
    auto& commands = Commands();
    // The commands that call one member of the view.
    const std::pair<ui::CommandId, void (Ck4vConvChildView::*)()> calls[] = {
        {res::cmd::ConvEndTool, &Ck4vConvChildView::EndActiveTool},
        {res::cmd::ConvSwitchShadows, &Ck4vConvChildView::SwitchShadows},
        {res::cmd::ConvBackgroundProps, &Ck4vConvChildView::EditBackground},
        {res::cmd::ConvBrightnessOverride, &Ck4vConvChildView::ToggleBrightnessOverride},
        {res::cmd::ConvSwitchReflections, &Ck4vConvChildView::SwitchReflections},
        {res::cmd::ConvLightBufferOptions, &Ck4vConvChildView::EditLightBufferOptions},
        {res::cmd::ConvNewViewpoint, &Ck4vConvChildView::OnNewViewpoint},
        {res::cmd::ConvDeleteViewpoint, &Ck4vConvChildView::OnDeleteViewpoint},
    };
    for (const auto& [id, call] : calls) {
        commands.On(id, [this, call = call] { (this->*call)(); });
    }
    commands.OnUpdate(res::cmd::ConvBackgroundProps,
                      [this](ui::CommandUI& item) { item.Enable(GetDocument() != nullptr); });
    commands.OnRange(res::cmd::ConvLightGroupFirst, res::cmd::ConvLightGroupThird,
                     [this](ui::CommandId id) { OnLightGroupCommand(id); });
    commands.OnUpdate(res::cmd::ConvLightBufferOptions,
                      [this](ui::CommandUI& item) { item.Enable(Job() != nullptr); });
    commands.OnUpdate(res::cmd::ConvNewViewpoint,
                      [this](ui::CommandUI& item) { item.Enable(player_ != nullptr); });
    commands.OnUpdate(res::cmd::ConvDeleteViewpoint, [this](ui::CommandUI& item) {
        Ck4vConvDoc* document = GetDocument();
        item.Enable(document != nullptr && !document->GetViewpoints().empty());
    });
    commands.OnRange(res::cmd::ConvViewpointFirst, res::cmd::ConvViewpointLast,
                     [this](ui::CommandId id) { GoToViewpoint(id); });
}

// Which commands are enabled and checked.
void Ck4vConvChildView::RegisterCommandStates() {
    auto& commands = Commands();
    // The tool commands show which tool is active.
    for (ui::CommandId id : {res::cmd::ConvToolAddReflection, res::cmd::ConvToolRemoveReflection,
                             res::cmd::ConvToolAddShadow, res::cmd::ConvToolRemoveShadow,
                             res::cmd::ConvToolBackgroundBrush, res::cmd::ConvToolRotateTexture,
                             res::cmd::ConvToolScaleTexture, res::cmd::ConvToolMoveTexture,
                             res::cmd::ConvToolEditMaterial}) {
        commands.OnUpdate(id, [this, id](ui::CommandUI& item) {
            item.Enable(player_ != nullptr && Job() != nullptr);
            item.SetCheck(toolCommand_ == id ? 1 : 0);
        });
    }
    commands.OnUpdate(res::cmd::ConvToolMaterialFromElement, [this](ui::CommandUI& item) {
        if (tool_ == nullptr || !tool_->UpdateCommandUI(item)) {
            item.Enable(player_ != nullptr && Job() != nullptr);
            item.SetCheck(0);
        }
    });
    commands.OnUpdate(res::cmd::ConvToolMaterialToElement, [this](ui::CommandUI& item) {
        if (tool_ == nullptr || !tool_->UpdateCommandUI(item)) {
            item.SetCheck(ui::CommandUI::kHideCheck);
        }
    });
    commands.OnUpdate(res::cmd::ConvEndTool,
                      [this](ui::CommandUI& item) { item.Enable(tool_ != nullptr); });
    // The switches: enabled with a player, checked while on.
    const std::pair<ui::CommandId, std::function<bool()>> switches[] = {
        {res::cmd::ConvSwitchShadows, [this] { return player_ && player_->ShadowsOn(); }},
        {res::cmd::ConvBrightnessOverride, [this] { return brightnessOverride_; }},
        {res::cmd::ConvSwitchReflections, [this] { return player_ && player_->ReflectionsOn(); }},
    };
    for (const auto& [id, isOn] : switches) {
        commands.OnUpdate(id, [this, isOn = isOn](ui::CommandUI& item) {
            item.Enable(player_ != nullptr);
            item.SetCheck(isOn() ? 1 : 0);
        });
    }
    // A scene lit the same in every group has no choice to offer: the entries are hidden.
    commands.OnUpdateRange(res::cmd::ConvLightGroupFirst, res::cmd::ConvLightGroupThird,
                           [this](ui::CommandUI& item) {
                               Ck4vConversionJob* job = Job();
                               const std::uint32_t group = item.id - res::cmd::ConvLightGroupFirst;
                               if (job == nullptr || job->GetLightGroupCount() < 2 ||
                                   group >= job->GetLightGroupCount()) {
                                   item.SetCheck(ui::CommandUI::kHideCheck);
                                   return;
                               }
                               item.Enable(player_ != nullptr);
                               item.SetCheck((job->GetSceneOptionWord() & 3) == group ? 1 : 0);
                           });
}

// --- The side panel and its tool dialogs ------------------------------------------------------

void Ck4vConvChildView::RegisterSidePanelCommands() {
    RegisterToolDialog(res::cmd::ConvPanelLayers, [this]() -> std::unique_ptr<ui::Window> {
        Ck4vConversionJob* job = Job();
        if (job == nullptr) {
            return nullptr;
        }
        ImageLayerList* back = nullptr;
        ImageLayerList* front = nullptr;
        job->GetResultLists(&back, &front);
        return std::make_unique<CLayerManagerDlg>(this, *back, *front);
    });
    RegisterToolDialog(res::cmd::ConvPanelBackDrops, [this]() -> std::unique_ptr<ui::Window> {
        auto dialog = std::make_unique<CBackDropDlg>(this, GetDocument());
        const ui::Rect small{0, 0, 10, 10};
        Ck4vConvMainFrame* frame = MainFrame();
        if (frame == nullptr || GetDocument() == nullptr || !dialog->CreateChild(frame, &small)) {
            return nullptr;
        }
        return dialog;
    });
    RegisterLightManager();

    auto& commands = Commands();
    commands.On(res::cmd::ConvPanelClose, [this] { CloseSidePanel(); });
    commands.On(res::cmd::ConvPanelOptions, [this] { ShowPanelOptions(); });
    commands.OnUpdate(res::cmd::ConvPanelClose, [this](ui::CommandUI& item) {
        item.Enable(MainFrame() != nullptr);
        item.SetCheck(IsSidePanelVisible() ? 0 : 1);
    });
    commands.OnUpdate(res::cmd::ConvPanelOptions, [this](ui::CommandUI& item) {
        const bool anyDialog = std::any_of(toolDialogs_.begin(), toolDialogs_.end(),
                                           [](const ToolDialogSlot& slot) { return slot.dialog; });
        item.Enable(MainFrame() != nullptr);
        item.SetCheck(IsSidePanelVisible() && !anyDialog ? 1 : 0);
    });
}

void Ck4vConvChildView::RegisterToolDialog(ui::CommandId command, ToolDialogFactory create) {
    toolDialogs_.push_back({command, std::move(create), {}});
    Commands().On(command, [this, command] { OpenToolDialog(command); });
    Commands().OnUpdate(command, [this, command](ui::CommandUI& item) {
        item.Enable(MainFrame() != nullptr && Job() != nullptr);
        item.SetCheck(ToolDialog(command) != nullptr ? 1 : 0);
    });
}

ui::Window* Ck4vConvChildView::ToolDialog(ui::CommandId command) const {
    for (const ToolDialogSlot& slot : toolDialogs_) {
        if (slot.command == command) {
            return slot.dialog.get();
        }
    }
    return nullptr;
}

void Ck4vConvChildView::OpenToolDialog(ui::CommandId command) {
    Ck4vConvMainFrame* frame = MainFrame();
    auto slot = std::find_if(toolDialogs_.begin(), toolDialogs_.end(),
                             [command](const ToolDialogSlot& s) { return s.command == command; });
    if (frame == nullptr || slot == toolDialogs_.end() || slot->dialog) {
        return;
    }
    CloseToolDialogs(false);
    std::unique_ptr<ui::Window> dialog = slot->create();
    // Made hidden and small, unless it made itself; the panel gives it its place.
    if (!dialog ||
        (!dialog->Exists() && !dialog->Create(frame, {0, 0, 10, 10}, 0, ui::kStyleChild))) {
        return;
    }
    slot->dialog = ShowToolDialog(std::move(dialog));
    frame->CheckToolButton(command);
    SetSidePanelVisible(true);
    sidePanelShown_ = SidePanelContent::kToolDialog;
    if (player_) {
        player_->SetFocus();
        player_->Redraw();
    }
}

bool Ck4vConvChildView::CloseToolDialogs(bool keepTool) {
    const bool wasVisible = IsSidePanelVisible();
    Ck4vConvMainFrame* frame = MainFrame();
    // The panel may hold another view's dialog, which stays.
    const bool holdsOurs =
        frame != nullptr &&
        std::any_of(toolDialogs_.begin(), toolDialogs_.end(), [frame](const ToolDialogSlot& s) {
            return s.dialog && s.dialog.get() == frame->SidePanel().FullDialog();
        });
    if (holdsOurs) {
        ShowToolDialog(nullptr);
    }
    if (!keepTool) {
        EndActiveTool();
    }
    for (ToolDialogSlot& slot : toolDialogs_) {
        slot.dialog = {};
    }
    return wasVisible;
}

ui::WindowRef Ck4vConvChildView::ShowToolDialog(std::unique_ptr<ui::Window> dialog) {
    Ck4vConvMainFrame* frame = MainFrame();
    if (frame == nullptr) {
        return {};
    }
    return frame->SidePanel().SetFullDialog(std::move(dialog));
}

bool Ck4vConvChildView::IsSidePanelVisible() const {
    Ck4vConvMainFrame* frame = MainFrame();
    // Shown, even while the frame itself is not shown yet (a view activated during start-up).
    return frame != nullptr && frame->SidePanel().Exists() &&
           !frame->SidePanel().widget()->isHidden();
}

void Ck4vConvChildView::SetSidePanelVisible(bool visible) {
    Ck4vConvMainFrame* frame = MainFrame();
    if (frame == nullptr || !frame->SidePanel().Exists()) {
        return;
    }
    if (IsSidePanelVisible() != visible) {
        frame->ui::FrameWindow::ShowControlBar(frame->SidePanel(), visible);
        frame->RecalcLayout();
    }
}

void Ck4vConvChildView::CloseSidePanel() {
    CloseToolDialogs(false);
    if (Ck4vConvMainFrame* frame = MainFrame()) {
        frame->CheckToolButton(res::cmd::ConvPanelClose);
    }
    SetSidePanelVisible(false);
    sidePanelShown_ = SidePanelContent::kHidden;
    if (player_) {
        player_->SetFocus();
    }
}

void Ck4vConvChildView::CreateOptionsExplorer() {
    Ck4vConvMainFrame* frame = MainFrame();
    if (explorer_ || frame == nullptr || !frame->SidePanel().Exists()) {
        return;
    }
    auto explorer = std::make_unique<Ck4vViewOptionsExpl>(*this);
    if (!explorer->CreateChild(&frame->SidePanel())) {
        return;
    }
    explorer->Hide();
    explorer_ = std::move(explorer);
    // The part the panel starts on is the scene's chosen part until the user points at another:
    // the part commands of the menus and the panel's buttons act on it from the start.
    if (!pointedPart_.valid && explorer_->CurrentMaterial().IsValid()) {
        PointAtPart(SubObjectIndex(explorer_->CurrentCode()),
                    SubObjectPart(explorer_->CurrentCode()));
    }
    ShowOptionsExplorerInPanel();
}

void Ck4vConvChildView::ShowOptionsExplorerInPanel() {
    Ck4vConvMainFrame* frame = MainFrame();
    if (explorer_ && frame != nullptr && frame->SidePanel().Exists()) {
        explorer_->RefreshParts();  // names may have changed while another scene's panel showed
        frame->SidePanel().SetTopWindow(explorer_.get());
    }
}

void Ck4vConvChildView::ShowPointedPartInExplorer(bool force) {
    if (explorer_ && pointedPart_.valid) {
        explorer_->ShowPartMaterial(pointedPart_.objectIndex, pointedPart_.part, force);
    }
}

void Ck4vConvChildView::SelectPart(std::uint32_t objectIndex, std::uint32_t part) {
    Ck4vConversionJob* job = Job();
    if (job == nullptr || job->GetObjectSet().At(objectIndex) == nullptr) {
        return;
    }
    PointAtPart(objectIndex, part);
    ShowPointedPartInExplorer(false);
}

void Ck4vConvChildView::PointAtPart(std::uint32_t objectIndex, std::uint32_t part) {
    if (pointedPart_.valid && pointedPart_.objectIndex == objectIndex &&
        pointedPart_.part == part) {
        return;  // keeps the face it was pointed at
    }
    pointedPart_ = PickRecord{};
    pointedPart_.valid = true;
    pointedPart_.objectIndex = objectIndex;
    pointedPart_.part = part;
}

void Ck4vConvChildView::StartPaintingPartMaterial() {
    const zoruvis::zvhMaterialWrapper material = PointedPartMaterial();
    if (material.Get() == nullptr || Job() == nullptr) {
        return;
    }
    zoruvis::CopyMaterialToClipboard(material);
    StartTool<CToolMaterialToElement>(res::cmd::ConvToolMaterialToElement, GetDocument(), this);
}

void Ck4vConvChildView::ShowPanelOptions() {
    CloseToolDialogs(false);
    ShowOptionsExplorerInPanel();
    if (Ck4vConvMainFrame* frame = MainFrame()) {
        frame->CheckToolButton(res::cmd::ConvPanelOptions);
    }
    SetSidePanelVisible(true);
    sidePanelShown_ = SidePanelContent::kOptions;
    if (player_) {
        player_->SetFocus();
        player_->Redraw();
    }
}

void Ck4vConvChildView::ShowSidePanel() {
    Ck4vConvMainFrame* frame = MainFrame();
    if (frame == nullptr) {
        return;
    }
    const auto open = std::find_if(toolDialogs_.begin(), toolDialogs_.end(),
                                   [](const ToolDialogSlot& s) { return s.dialog; });
    // A tool dialog that another view's took the place of is gone: the panel shows none.
    if (sidePanelShown_ == SidePanelContent::kToolDialog && open == toolDialogs_.end()) {
        sidePanelShown_ = SidePanelContent::kOptions;
    }
    if (sidePanelShown_ == SidePanelContent::kHidden) {
        SetSidePanelVisible(false);
        return;
    }
    if (sidePanelShown_ == SidePanelContent::kOptions &&
        frame->SidePanel().FullDialog() != nullptr && open == toolDialogs_.end()) {
        ShowToolDialog(nullptr);  // another view's dialog gives the panel back
    }
    ShowOptionsExplorerInPanel();
    frame->CheckToolButton(
        sidePanelShown_ == SidePanelContent::kOptions ? res::cmd::ConvPanelOptions : open->command);
    SetSidePanelVisible(true);
}

std::optional<std::size_t> Ck4vConvChildView::SelectedLayerIndexInPlayer(
    const ImageLayerList& back, const ImageLayerList& front) const {
    const auto* manager =
        dynamic_cast<const CLayerManagerDlg*>(ToolDialog(res::cmd::ConvPanelLayers));
    if (manager == nullptr) {
        return std::nullopt;
    }
    // The control's list: the visible back layers from the last to the first, then the visible
    // front layers in order.
    std::size_t built = 0;
    for (std::size_t i = back.size(); i-- > 0;) {
        if (back[i] != nullptr && back[i]->visible != 0) {
            if (manager->IsLayerSelected(i, false)) {
                return built;
            }
            ++built;
        }
    }
    for (std::size_t i = 0; i < front.size(); ++i) {
        if (front[i] != nullptr && front[i]->visible != 0) {
            if (manager->IsLayerSelected(i, true)) {
                return built;
            }
            ++built;
        }
    }
    return std::nullopt;
}

template <typename Tool, typename... Args>
void Ck4vConvChildView::StartTool(std::uint32_t command, Args&&... args) {
    EndActiveTool();
    if (!player_) {
        return;
    }
    framework::ZFGetToolBarManager().SetCommandButtonStyle(command, true);
    tool_ = std::make_unique<Tool>(player_.get(), std::forward<Args>(args)...);
    toolCommand_ = command;
    UpdateRenderSink();
    // A tool started from a panel's button takes its keys (Escape) in the view, not the button.
    player_->SetFocus();
}

void Ck4vConvChildView::SetActiveTool(std::unique_ptr<IK4vConvTool> tool, std::uint32_t command) {
    EndActiveTool();
    if (!player_ || !tool) {
        return;
    }
    if (command != 0) {
        framework::ZFGetToolBarManager().SetCommandButtonStyle(command, true);
    }
    tool_ = std::move(tool);
    toolCommand_ = command;
    UpdateRenderSink();
}

void Ck4vConvChildView::EndActiveTool() {
    const bool ended = tool_ != nullptr;
    if (tool_) {
        tool_->Release();
    }
    tool_.reset();
    toolCommand_ = 0;
    UpdateRenderSink();
    // What the tool hid or drew (a backdrop it moves, its markers) shows as it is now.
    if (ended && player_) {
        player_->Redraw();
    }
}

bool Ck4vConvChildView::ShowsSceneExtras() const {
    Ck4vConvDoc* document = GetDocument();
    return currentLayer_ != nullptr || (document != nullptr && document->GetBackDropCount() > 0);
}

void Ck4vConvChildView::StartLayerFixNeedleTool(ImageLayerRecord* layer) {
    if (layer != nullptr) {
        StartTool<CLayerFixNeedleTool>(0, layer, this);
    }
}

void Ck4vConvChildView::StartLightPosTool(ILightPlacement* placement) {
    if (placement != nullptr) {
        StartTool<CLightPosTool>(0, placement);
    }
}

void Ck4vConvChildView::ReleaseLayer(const ImageLayerRecord* layer) {
    if (layer == nullptr) {
        return;
    }
    if (const auto* pinning = dynamic_cast<const CLayerFixNeedleTool*>(tool_.get());
        pinning != nullptr && pinning->Layer() == layer) {
        EndActiveTool();
    }
    if (selectedLayer_ == layer) {
        SetCurrentLayer(nullptr);
    }
}

void Ck4vConvChildView::RefreshLayerManager() {
    if (auto* manager = dynamic_cast<CLayerManagerDlg*>(ToolDialog(res::cmd::ConvPanelLayers))) {
        manager->SyncSelectedLayer();
    }
}

void Ck4vConvChildView::ShowLayerPlaceChanged() {
    UpdateBackground();
    if (auto* manager = dynamic_cast<CLayerManagerDlg*>(ToolDialog(res::cmd::ConvPanelLayers))) {
        manager->ShowSelectedLayerValues();
    }
}

std::optional<LayerPixelRect> Ck4vConvChildView::LayerOnView(const ImageLayerRecord& layer) const {
    if (!player_) {
        return std::nullopt;
    }
    return player_->LayerRectOnView(ToPlayerLayer(layer, false));
}

void Ck4vConvChildView::LayOutPinnedLayer() {
    if (currentLayer_ == nullptr || currentLayer_->pinned == 0 || !player_) {
        return;
    }
    ImageLayerRecord& layer = *currentLayer_;
    const auto laidOut = LayerOnView(layer);
    if (!laidOut) {
        return;  // it lies nowhere now, and keeps the place it was last drawn at
    }
    const LayerGeometry before = layer;
    StoreRectInPixels(layer, *laidOut, player_->ClientRect().GetSize());
    if (layer.left == before.left && layer.right == before.right && layer.top == before.top &&
        layer.bottom == before.bottom) {
        return;
    }
    if (auto* manager = dynamic_cast<CLayerManagerDlg*>(ToolDialog(res::cmd::ConvPanelLayers));
        manager != nullptr && manager->Properties().Layer() == &layer) {
        manager->Properties().ShowPlace();
    }
}

bool Ck4vConvChildView::HasLayerImage() const {
    return selectedLayer_ != nullptr && !selectedLayer_->image.isNull();
}

void Ck4vConvChildView::SetCurrentLayer(ImageLayerRecord* layer) {
    selectedLayer_ = layer;
    if (layer == nullptr && draggingLayer_ && player_) {
        draggingLayer_ = false;
        player_->ReleaseCapture();
    }
    currentLayer_ = layer != nullptr && layer->pinned != 0 ? layer : nullptr;
    UpdateBackground();  // the needle's marker comes and goes with the pinned layer
    UpdateRenderSink();
    if (player_) {
        player_->Redraw();
    }
}

void Ck4vConvChildView::UpdateRenderSink() {
    if (!player_) {
        return;
    }
    // The view takes part in frames only while it has something to add to them.
    const bool wanted = ShowsSceneExtras() || LightManager() != nullptr || ShowsFilteredPicture() ||
                        (tool_ != nullptr && tool_->WantsRenderEvents());
    player_->SetRenderSink(wanted ? this : nullptr);
}

void Ck4vConvChildView::UpdateBackground() {
    Ck4vConvDoc* document = GetDocument();
    if (!player_ || document == nullptr) {
        return;
    }
    if (Ck4vConversionJob* job = Job()) {
        ImageLayerList* back = nullptr;
        ImageLayerList* front = nullptr;
        job->GetResultLists(&back, &front);
        NeedleMarker marker;
        if (currentLayer_ != nullptr) {
            if (!needleMarker_) {
                needleMarker_ = std::make_unique<ImageLayerRecord>();
                needleMarker_->image = ui::Resources::Get().Image(res::img::LayerNeedleMarker);
                needleMarker_->CreateTextureFromImage();
            }
            marker = {currentLayer_,
                      needleMarker_->material.IsValid() ? needleMarker_.get() : nullptr};
        }
        selectedPlayerLayer_ = SelectedLayerIndexInPlayer(*back, *front);
        player_->SetLayers(BuildPlayerLayers(*back, *front, marker));
    }
    player_->SetBackground(document->GetBackgroundSettings());
}

void Ck4vConvChildView::RebuildShownObjects() {
    Ck4vConversionJob* job = Job();
    if (job == nullptr || !job->HasLoadedObjects() || !player_) {
        return;
    }
    std::vector<Object_*> objects = job->GetSecondObjectSet().Handles();
    if (brightnessOverride_ || overrideApplied_) {
        for (Object_* object : objects) {
            ZVSetObjectBrightness(object, brightnessOverride_ ? 1 : 0, brightnessFactor_);
        }
        overrideApplied_ = brightnessOverride_;
    }
    std::vector<Object_*> extra;
    if (tool_) {
        tool_->CollectSceneObjects(extra);
    }
    objects.insert(objects.end(), extra.begin(), extra.end());
    const CameraRecord camera = player_->GetCamera();
    player_->SetObjects(objects);
    for (Object_*& object : extra) {
        ZVReleaseObject(&object);
    }
    player_->SetCamera(camera);
    UpdateRenderSink();
    player_->Redraw();
    if (explorer_) {
        explorer_->RefreshParts();  // the scene's parts or their materials may have changed
    }
}

void Ck4vConvChildView::SetBrightness(float value) {
    if (Ck4vConvDoc* document = GetDocument()) {
        document->SetBrightness(value);
    }
    if (player_) {
        player_->SetBrightness(value);
    }
}

void Ck4vConvChildView::SetBrightnessFactor(float factor) {
    if (brightnessFactor_ == factor) {
        return;
    }
    brightnessFactor_ = factor;
    if (brightnessOverride_) {
        RebuildShownObjects();
    }
}

void Ck4vConvChildView::StoreViewState() {
    Ck4vConvDoc* document = GetDocument();
    if (document != nullptr && player_) {
        document->SetStoredViewState(player_->GetCamera());
        document->SetStoredViewFlag(brightnessOverride_ ? 1 : 0);
    }
}

void Ck4vConvChildView::ApplyMaterialToPart(std::uint32_t objectIndex, std::uint32_t part,
                                            Material_* material, bool allEqual) {
    Ck4vConversionJob* job = Job();
    if (material == nullptr || job == nullptr || !job->HasLoadedObjects()) {
        return;
    }
    CLoadedObjectSet& objects = job->GetObjectSet();
    Object_* object = objects.At(objectIndex);
    if (object == nullptr) {
        return;
    }
    if (!allEqual) {
        ZVSetObjectPartListMaterial(object, material, &part, 1);
        ShowChangedPart(objectIndex, part);
        return;
    }
    Material_* current = nullptr;
    if (ZVGetObjectPartMaterial(object, part, &current, nullptr) != base::kOk) {
        return;
    }
    // Every part of every object that wears the clicked part's material takes the new one.
    for (Object_* each : objects.Handles()) {
        Model_* model = nullptr;
        std::uint32_t count = 0;
        if (ZVGetObjectModel(each, &model) == base::kOk) {
            ZVGetModelPartCount(model, &count);
            ZVReleaseModel(&model);
        }
        std::vector<std::uint32_t> parts;
        for (std::uint32_t p = 0; p < count; ++p) {
            Material_* worn = nullptr;
            if (ZVGetObjectPartMaterial(each, p, &worn, nullptr) == base::kOk) {
                std::uint8_t same = 0;
                if (worn == current ||
                    (ZVCompareMaterials(worn, current, &same) == base::kOk && same != 0)) {
                    parts.push_back(p);
                }
                ZVReleaseMaterial(&worn);
            }
        }
        if (!parts.empty()) {
            ZVSetObjectPartListMaterial(each, material, parts.data(),
                                        static_cast<std::uint32_t>(parts.size()));
        }
    }
    ZVReleaseMaterial(&current);
    ShowChangedPart(objectIndex, part);
}

void Ck4vConvChildView::ShowChangedPart(std::uint32_t objectIndex, std::uint32_t part) {
    PointAtPart(objectIndex, part);
    ShowPointedPartInExplorer(true);
    if (player_) {
        player_->Redraw();
    }
}

void Ck4vConvChildView::EditDefaultReflection() {
    std::int32_t percent = static_cast<std::int32_t>(defaultReflection_ * 100.0f);
    CReflectionsDlg dialog(percent, this);
    if (dialog.DoModal() != ui::kIdOk) {
        return;
    }
    defaultReflection_ = static_cast<float>(percent) / 100.0f;
    if (CK4VConverterApp* app = CK4VConverterApp::Get()) {
        app->WriteProfileInt(kDefaultValuesSection, kReflectionsKey, percent);
    }
    if (auto* mirror = dynamic_cast<CToolAddReflection*>(tool_.get())) {
        mirror->SetStrength(defaultReflection_);
    }
}

bool Ck4vConvChildView::AskToSwitchOn(bool on, std::uint32_t question,
                                      const std::function<void()>& switchOn) {
    if (!player_) {
        return false;
    }
    if (on) {
        return true;
    }
    const int answer =
        ui::MessageBox(this, question, ui::kMbYesNoCancel | ui::kMbIconQuestion, question);
    if (answer == ui::kIdCancel) {
        return false;
    }
    if (answer == ui::kIdYes) {
        switchOn();
    }
    return true;
}

bool Ck4vConvChildView::EnsureReflectionsOn() {
    return AskToSwitchOn(player_ && player_->ReflectionsOn(), res::str::ConvAskReflectionsOn,
                         [this] {
                             player_->SetReflections(true);
                             // A project keeps the switch as shown.
                             if (Ck4vConversionJob* job = Job()) {
                                 job->GetSceneSettings().reflectionsOn = 1;
                             }
                         });
}

bool Ck4vConvChildView::EnsureShadowsOn() {
    return AskToSwitchOn(player_ && player_->ShadowsOn(), res::str::ConvAskShadowsOn, [this] {
        Ck4vConversionJob* job = Job();
        player_->SetShadows(true, job != nullptr && job->GetSceneSettings().softShadows > 0);
        StoreShadowSwitch();
    });
}

// The scene keeps the switch, so that a saved project opens with shadows as they were shown.
void Ck4vConvChildView::StoreShadowSwitch() {
    if (Ck4vConversionJob* job = Job(); job != nullptr && player_) {
        job->GetSceneOptionWord() =
            (job->GetSceneOptionWord() & ~4u) | (player_->ShadowsOn() ? 4u : 0u);
    }
}

void Ck4vConvChildView::SwitchShadows() {
    EndActiveTool();
    if (!player_) {
        return;
    }
    shadowSwitchBusy_ = true;
    if (player_->ShadowsOn()) {
        player_->SetShadows(false, player_->SoftShadows());
    } else if (!player_->ShadowsSupported()) {
        ui::MessageBox(this, res::str::ConvShadowsUnsupported, ui::kMbOk | ui::kMbIconWarning);
    } else if (!player_->ShadowsUsable()) {
        ui::MessageBox(this, res::str::ConvShadowsNotUsable, ui::kMbOk | ui::kMbIconWarning);
    } else {
        Ck4vConversionJob* job = Job();
        player_->SetShadows(true, job != nullptr && job->GetSceneSettings().softShadows > 0);
    }
    StoreShadowSwitch();
    shadowSwitchBusy_ = false;
}

void Ck4vConvChildView::SwitchReflections() {
    if (!player_) {
        return;
    }
    const bool on = !player_->ReflectionsOn();
    player_->SetReflections(on);
    // A project keeps the switch as shown.
    if (Ck4vConversionJob* job = Job()) {
        job->GetSceneSettings().reflectionsOn = on ? 1 : 0;
    }
}

void Ck4vConvChildView::ToggleBrightnessOverride() {
    brightnessOverride_ = !brightnessOverride_;
    RebuildShownObjects();
}

void Ck4vConvChildView::SelectLightGroup(std::uint32_t group) {
    Ck4vConversionJob* job = Job();
    if (job == nullptr || group >= std::max(1u, job->GetLightGroupCount())) {
        return;
    }
    job->SetLightGroup(group);
    if (player_) {
        // Only the lighting changes: the shadow and reflection switches stay as shown.
        SceneSettings shown = player_->GetSceneSettings();
        shown.lightMode = group;
        player_->SetSceneSettings(shown);
    }
    SetSceneLightGroup(1u << group);
    if (player_) {
        player_->SelectLightGroup(group);
    }
    if (CLightManagerDlg* lights = LightManager()) {
        lights->SetGroup(group);
    }
}

void Ck4vConvChildView::SetSceneLightGroup(std::uint32_t groupMask) {
    Ck4vConversionJob* job = Job();
    if (!player_ || job == nullptr) {
        return;
    }
    player_->SetLights({});
    player_->SetUseSceneLights(false);
    if (groupMask != 0) {
        ShowLamps(job->CreateSceneLights(groupMask));
    }
}

void Ck4vConvChildView::SetSceneLights(const std::vector<zoruvis::zvhLightWrapper>& lamps) {
    Ck4vConversionJob* job = Job();
    if (!player_ || job == nullptr) {
        return;
    }
    if (const std::vector<StandardLights>* table = job->GetNonEmptyList()) {
        std::vector<std::vector<Light_*>> groups;
        for (const StandardLights& group : *table) {
            std::vector<Light_*>& lights = groups.emplace_back();
            for (const zoruvis::zvhLightWrapper& light : group) {
                lights.push_back(light.Get());
            }
        }
        player_->SetLightTable(groups);
        player_->SelectLightGroup(0);
        player_->SetUseSceneLights(false);
    } else {
        // A scene without standard lights keeps none of those of the scene it replaced.
        player_->SetLightTable({});
    }
    ShowLamps(lamps);
}

void Ck4vConvChildView::ShowLamps(const std::vector<zoruvis::zvhLightWrapper>& lamps) {
    std::vector<Light_*> handles;
    for (const zoruvis::zvhLightWrapper& light : lamps) {
        handles.push_back(light.Get());
    }
    // Scene lights stand in for the light table's group only while there are some.
    player_->SetUseSceneLights(!handles.empty());
    player_->SetLights(handles);
}

void Ck4vConvChildView::LoadAnotherObject(bool withOption) {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    Ck4vConvDoc* document = GetDocument();
    if (app == nullptr || document == nullptr) {
        return;
    }
    const auto path = app->PromptObjectFileName(res::cmd::ConvLoadAnotherObject);
    if (!path) {
        return;
    }
    EndActiveTool();
    if (player_) {
        player_->StopTracking();
    }
    // A file that cannot be read, or a load the user cancelled, leaves the scene as it was.
    std::string error;
    switch (document->Reconvert(*path, withOption, &error)) {
        case Ck4vConvDoc::ConversionOutcome::Converted:
            break;
        case Ck4vConvDoc::ConversionOutcome::Cancelled:
            return;
        case Ck4vConvDoc::ConversionOutcome::Failed:
            ui::MessageBox(this, error, ui::kMbOk | ui::kMbIconError);
            return;
    }
    // The tool dialogs worked on the old scene's job, which is gone.
    CloseToolDialogs(false);
    document->SetPathName(*path);
    PrepareSceneMaterials();
    if (!player_) {
        return;
    }
    // The new file's scene replaces the old one in the control, lamps and light group included;
    // the camera looks at it afresh.
    RebuildShownObjects();
    player_->FitToScene();
    ShowSceneSurroundings();
    // The parts pointed at were the old scene's: the panel shows the new scene's first part.
    lastHover_ = PickRecord{};
    pointedPart_ = PickRecord{};
    PointAtPart(0, 0);
    ShowPointedPartInExplorer(true);
    player_->Redraw();
}

void Ck4vConvChildView::PrepareSceneMaterials() {
    Ck4vConversionJob* job = Job();
    Ck4vConvDoc* document = GetDocument();
    if (job == nullptr || document == nullptr || !job->HasLoadedObjects()) {
        return;
    }
    // A scene read from a model file may keep its materials in a file beside it.
    if (!document->IsProjectOrPending() && job->ObjectSetFileExists()) {
        OfferMaterialFile();
    }
    NameSceneMaterials(job->GetObjectSet());
}

void Ck4vConvChildView::ShowSceneSurroundings() {
    Ck4vConversionJob* job = Job();
    if (!player_ || job == nullptr) {
        return;
    }
    SetSceneLights(job->CreateSceneLights(kFirstLightGroup));
    UpdateBackground();
    SceneSettings settings = job->GetSceneSettings();
    settings.shadowsOn = (job->GetSceneOptionWord() & 4) != 0 ? 1 : 0;
    player_->SetSceneSettings(settings);
    // The group stored or chosen for the start, when the scene has that many.
    const std::uint32_t groups = std::max(1u, job->GetLightGroupCount());
    SelectLightGroup(std::min(job->GetSceneOptionWord() & 3, groups - 1));
    UpdateRenderSink();
}

void Ck4vConvChildView::OfferMaterialFile() {
    Ck4vConversionJob* job = Job();
    if (job == nullptr ||
        ui::MessageBox(this, res::str::ConvAskMaterialFile, ui::kMbYesNo | ui::kMbIconQuestion,
                       res::str::ConvAskMaterialFile) != ui::kIdYes) {
        return;
    }
    std::string error;
    if (!BuildMaterialFileChunks(job->GetObjectSet(), &error)) {
        ui::MessageBox(this, error, ui::kMbOk | ui::kMbIconError);
    }
}

void Ck4vConvChildView::WriteMaterialFile() {
    Ck4vConversionJob* job = Job();
    std::string error;
    if (HasMaterialFileSource() && !BuildMaterialFileChunks(job->GetObjectSet(), &error)) {
        ui::MessageBox(this, error, ui::kMbOk | ui::kMbIconError);
    }
}

bool Ck4vConvChildView::HasMaterialFileSource() const {
    const Ck4vConversionJob* job = Job();
    Ck4vConvDoc* document = GetDocument();
    // A project keeps its materials itself; its source model may be long gone.
    return job != nullptr && document != nullptr && !document->IsProjectOrPending() &&
           job->HasLoadedObjects() && job->ObjectSetFileExists();
}

void ReportUnreadablePicture(ui::Window* owner, const std::string& path) {
    const std::string reason =
        base::FileUnreadableReason(path).value_or("it is not a picture this program reads");
    ui::MessageBox(owner,
                   base::Format(ui::LoadString(res::str::ConvBackDropUnreadable), path, reason),
                   ui::kMbOk | ui::kMbIconError);
}

bool Ck4vConvChildView::AddBackDropAtViewCentre(const std::string& path) {
    if (!player_) {
        return false;
    }
    EndActiveTool();
    const ui::Rect client = player_->ClientRect();
    PickRecord pick = player_->Pick({client.Width() / 2, client.Height() / 2});
    ZVReleaseMaterial(&pick.material);
    if (AddBackDropAtPoint(path, pick.hitPoint, pick.valid)) {
        return true;
    }
    ReportUnreadablePicture(this, path);
    return false;
}

void Ck4vConvChildView::EditBackground() {
    Ck4vConvDoc* document = GetDocument();
    if (document == nullptr) {
        return;
    }
    // The dialog edits a copy; the document and the view keep theirs until OK. Without a
    // background of the document's it starts on the one the view shows.
    const BackgroundSettings shown = CPlayerControl::DefaultBackground();
    const BackgroundSettings* record = document->GetBackgroundSettings();
    CdlgBackgroundProps dialog(record != nullptr ? record : &shown, this);
    if (dialog.DoModal() != ui::kIdOk) {
        return;
    }
    document->SetBackgroundSettings(&dialog.Record());
    document->SetModified(true);
    UpdateBackground();
    if (player_) {
        player_->Redraw();
    }
}

bool Ck4vConvChildView::IsBackgroundProjectable() const {
    Ck4vConvDoc* document = GetDocument();
    return document != nullptr && IsPictureBackground(document->GetBackgroundSettings());
}

void Ck4vConvChildView::StartBackDropPosTool(CBackDrop* backdrop) {
    Ck4vConvDoc* document = GetDocument();
    if (backdrop == nullptr || document == nullptr) {
        return;
    }
    StartTool<CBackDropPosTool>(0, document, backdrop, [this] {
        if (auto* dialog = dynamic_cast<CBackDropDlg*>(ToolDialog(res::cmd::ConvPanelBackDrops))) {
            dialog->ReloadFromBackDrop();
        }
        ui::PostMessage(Ref(), kViewRebuildScene);
    });
    RebuildShownObjects();
}

void Ck4vConvChildView::ReleaseBackDrop(const CBackDrop* backdrop) {
    if (const auto* moving = dynamic_cast<const CBackDropPosTool*>(tool_.get());
        moving != nullptr && moving->BackDrop() == backdrop) {
        EndActiveTool();
    }
}

bool Ck4vConvChildView::AddBackDropAtPoint(const std::string& name, math::Vec3 point, bool isHit) {
    Ck4vConvDoc* document = GetDocument();
    if (document == nullptr || !player_ || Job() == nullptr) {
        return false;
    }
    const CameraRecord camera = player_->GetCamera();
    if (!isHit) {
        // At the mean distance of the objects' centres, along the view.
        float sum = 0;
        int count = 0;
        for (Object_* object : Job()->GetSecondObjectSet().Handles()) {
            math::Vec3 low, high;
            if (object != nullptr && base::Succeeded(ZVGetObjectBoundingBox(object, &low, &high))) {
                sum += math::Length((low + high) * 0.5f - camera.eye);
                ++count;
            }
        }
        const float distance = count > 0 ? sum / static_cast<float>(count) : 1.0f;
        point = camera.eye + math::Normalize(camera.target - camera.eye) * distance;
    }
    const float extent = camera.window[1] - camera.window[0];
    std::unique_ptr<CBackDrop> backdrop = CreateBackDropAt(
        *document, point, camera.eye, camera.target, name, extent > 0 ? extent : 1.0f);
    if (!backdrop->HasImage()) {
        return false;  // the picture could not be read
    }
    document->AddBackDrop(std::move(backdrop));
    UpdateRenderSink();
    player_->Redraw();
    return true;
}

bool Ck4vConvChildView::HoveredMaterialIsShared() const {
    if (!lastHover_.valid || lastHover_.material == nullptr) {
        return false;
    }
    Ck4vConversionJob* job = Job();
    Object_* object = job != nullptr ? job->GetObjectSet().At(lastHover_.objectIndex) : nullptr;
    Model_* model = nullptr;
    std::uint32_t count = 0;
    if (object == nullptr || ZVGetObjectModel(object, &model) != base::kOk) {
        return false;
    }
    ZVGetModelPartCount(model, &count);
    ZVReleaseModel(&model);
    bool shared = false;
    for (std::uint32_t p = 0; p < count && !shared; ++p) {
        Material_* worn = nullptr;
        if (p != lastHover_.part &&
            ZVGetObjectPartMaterial(object, p, &worn, nullptr) == base::kOk) {
            shared = worn == lastHover_.material;
            ZVReleaseMaterial(&worn);
        }
    }
    return shared;
}

void Ck4vConvChildView::ShowContextMenu(ui::Point screen) {
    if (!HoveredMaterialIsShared()) {
        return;
    }
    auto menu = std::make_shared<ui::Menu>();
    menu->Append(ui::MenuItem::Command(res::cmd::ConvOwnMaterial,
                                       ui::LoadString(res::str::ConvOwnMaterialEntry)));
    // Answered, not routed: the view's command route does not know the entry.
    if (ui::TrackPopupMenu(menu, screen, nullptr, true) == res::cmd::ConvOwnMaterial) {
        OnPlayerMaterialPrompt();
    }
}

void Ck4vConvChildView::OnPlayerMaterialPrompt() {
    if (!lastHover_.valid) {
        return;
    }
    const PickRecord hovered = lastHover_;
    if (ui::MessageBox(this, res::str::ConvOwnMaterialPrompt, ui::kMbYesNo | ui::kMbIconQuestion) !=
        ui::kIdYes) {
        return;
    }
    // The part's material as it is now (the hover's may have been replaced since), copied and
    // given to this part alone.
    Ck4vConversionJob* job = Job();
    Object_* object = job != nullptr ? job->GetObjectSet().At(hovered.objectIndex) : nullptr;
    zoruvis::zvhMaterialWrapper shared;
    if (object == nullptr ||
        ZVGetObjectPartMaterial(object, hovered.part, shared.GetAddress(), nullptr) != base::kOk ||
        !shared.IsValid()) {
        return;
    }
    MaterialDesc* desc = nullptr;
    if (ZVCreateMaterialDesc(shared.Get(), &desc) != base::kOk) {
        return;
    }
    zoruvis::zvhMaterialWrapper own(*desc);
    ZVFreeMaterialDesc(&desc);
    if (own.IsValid()) {
        ApplyMaterialToPart(hovered.objectIndex, hovered.part, own.Get(), false);
    }
    if (player_) {
        player_->Redraw();
    }
}

// --- Input from the control ---------------------------------------------------------------

bool Ck4vConvChildView::RunToolAction(ui::Point point, const PickRecord& pick) {
    const std::uint32_t command = tool_->GetCommandId();
    if (!tool_->CanExecuteAt(point, pick)) {
        return false;
    }
    if (!tool_->ExecutesOnButtonUp()) {
        const bool result = tool_->OnClick(point, pick);
        redraw_ |= tool_->NeedsRedraw();
        return result;
    }
    const bool result = tool_->Execute(point, pick);
    redraw_ |= tool_->NeedsRedraw();
    if (!tool_->KeepsViewState()) {
        EndActiveTool();
        if (command == res::cmd::ConvToolMaterialToElement && Job() != nullptr) {
            StartTool<CToolMaterialToElement>(res::cmd::ConvToolMaterialToElement, GetDocument(),
                                              this);
        }
    }
    if (tool_) {
        tool_->AfterExecute();
    }
    return result;
}

bool Ck4vConvChildView::StartLayerDrag(ui::Point point) {
    if (!HasLayerImage() || !player_) {
        return false;
    }
    draggingLayer_ = true;
    lastDragPoint_ = point;
    player_->SetCapture();
    return true;
}

bool Ck4vConvChildView::DragLayer(ui::Point point) {
    if (!draggingLayer_ || !HasLayerImage() || !player_) {
        return false;
    }
    const ui::Size client = player_->ClientRect().GetSize();
    // Where the control drew the layer last, when it draws it; else where it would lie.
    const std::vector<PlayerLayerRecord>& drawn = player_->Layers();
    const auto shown = selectedPlayerLayer_ && *selectedPlayerLayer_ < drawn.size()
                           ? player_->LayerRectOnView(drawn[*selectedPlayerLayer_])
                           : LayerRectOnView(*selectedLayer_, player_->EngineView(), client);
    PanLayerImage(*selectedLayer_, client, static_cast<float>(point.x - lastDragPoint_.x),
                  static_cast<float>(point.y - lastDragPoint_.y), shown.value_or(LayerPixelRect{}),
                  static_cast<float>(selectedLayer_->image.width()),
                  static_cast<float>(selectedLayer_->image.height()));
    lastDragPoint_ = point;
    ShowLayerPlaceChanged();
    return true;
}

bool Ck4vConvChildView::ZoomLayer(ui::WParam w, ui::LParam l) {
    if (!HasLayerImage() || !player_) {
        return false;
    }
    // The wheel's delta in the high word, the screen point packed into lParam.
    const auto delta = static_cast<std::int16_t>(static_cast<std::uint32_t>(w) >> 16);
    const auto packed = static_cast<std::uint32_t>(l);
    const ui::Point screen{static_cast<std::int16_t>(packed & 0xFFFF),
                           static_cast<std::int16_t>(packed >> 16)};
    const ui::Point at = player_->ScreenToClient(screen);
    const PinnedLayerWheel pinnedWheel = ui::IsKeyDown(ui::Key::Control)
                                             ? PinnedLayerWheel::kNeedleLength
                                             : PinnedLayerWheel::kScale;
    ZoomLayerImage(*selectedLayer_, player_->ClientRect().GetSize(), static_cast<float>(at.x),
                   static_cast<float>(at.y), static_cast<float>(delta) / 120.0f, pinnedWheel);
    ShowLayerPlaceChanged();
    return true;
}

bool Ck4vConvChildView::OnButtonDown(ui::Point point, const PickRecord& pick) {
    DropFilteredPicture();
    if (!tool_) {
        return StartLayerDrag(point);
    }
    if (!pick.valid && !tool_->AcceptsEmptyClick()) {
        return false;
    }
    if (tool_->QueryState(1, true)) {
        return true;
    }
    RunToolAction(point, pick);
    return true;
}

bool Ck4vConvChildView::OnPointerMove(ui::Point point, const PickRecord& pick) {
    DropFilteredPicture();
    if (!tool_) {
        return false;
    }
    // A tool that follows the mouse hears every move, with a button down or not.
    if (tool_->WantsMouseMoves()) {
        tool_->OnMouseMove(point, pick);
    }
    if (tool_ && !tool_->QueryState(2, true)) {
        return tool_->OnMouseOver(point, pick);
    }
    return false;
}

void Ck4vConvChildView::OnPointerLeft() {
    if (tool_) {
        tool_->OnPointerLeft();
    }
}

bool Ck4vConvChildView::OnPartActivated(ui::Point point, const PickRecord& pick) {
    (void)point;
    // Without a tool a double click on a part of the scene edits its material; the panel
    // shows the part first.
    Ck4vConversionJob* job = Job();
    if (tool_ || !pick.valid || job == nullptr ||
        job->GetObjectSet().At(pick.objectIndex) == nullptr) {
        return false;
    }
    pointedPart_ = pick;
    pointedPart_.material = nullptr;
    ShowPointedPartInExplorer(true);
    ui::PostMessage(Ref(), kViewEditMaterial, pick.objectIndex,
                    EditMaterialPart{pick.part, pick.face}.Packed());
    return true;
}

bool Ck4vConvChildView::OnWindowMessage(ui::MessageId message, ui::WParam w, ui::LParam l,
                                        ui::LResult* result) {
    if (AnswerMaterialDrag(message, w, l, result)) {
        return true;
    }
    if (message == kPlayerMouseWheel && !tool_ && ZoomLayer(w, l)) {
        *result = 0;
        return true;
    }
    if (message == kPlayerKeyDown && tool_) {
        if (static_cast<ui::Key>(w) == ui::Key::Escape) {
            EndActiveTool();
            return true;
        }
        if (static_cast<ui::Key>(w) == ui::Key::Space) {
            return tool_->OnStartCommand();
        }
    }
    return false;
}

bool Ck4vConvChildView::OnDragMove(ui::Point point, std::uint32_t buttons) {
    (void)buttons;
    DropFilteredPicture();
    if (tool_ && (tool_->IsFinished() || tool_->WantsMouseMoves())) {
        PickRecord pick = player_ ? player_->Pick(point) : PickRecord{};
        // The part keeps its material alive while the tool looks at it.
        Material_* borrowed = pick.material;
        ZVReleaseMaterial(&pick.material);
        pick.material = borrowed;
        return tool_->OnMouseMove(point, pick);
    }
    return !tool_ && DragLayer(point);
}

bool Ck4vConvChildView::OnButtonUp(ui::Point point, const PickRecord& pick, bool cancel) {
    if (draggingLayer_) {
        draggingLayer_ = false;
        if (player_) {
            player_->ReleaseCapture();
        }
        return true;
    }
    if (!tool_) {
        return false;
    }
    const bool finished = tool_->IsFinished();
    const bool pressed = tool_->QueryState(1, false);
    if (!finished && !pressed) {
        return false;
    }
    if (finished && !pressed) {
        // A drag whose mouse was taken away is abandoned, not kept.
        if (!cancel) {
            tool_->Execute(point, pick);
        }
        EndActiveTool();
        return true;
    }
    if (cancel) {
        return false;
    }
    return RunToolAction(point, pick);
}

bool Ck4vConvChildView::OnHoverRecord(ui::Point point, const PickRecord* pick, bool suppress) {
    lastHover_ = pick != nullptr ? *pick : PickRecord{};
    if (lastHover_.valid) {
        pointedPart_ = lastHover_;
        ShowPointedPartInExplorer(false);
    }
    if (tool_ && pick != nullptr && tool_->QueryState(2, false) && !suppress) {
        tool_->OnHover(point, *pick);
        return true;
    }
    return false;
}

bool Ck4vConvChildView::OnHover(ui::Point point) {
    (void)point;
    return false;
}

// --- Frames -------------------------------------------------------------------------------

bool Ck4vConvChildView::OnPaintFrame(QPainter& painter) {
    if (filteredPicture_.isNull() || !player_) {
        return false;
    }
    const ui::Size client = player_->ClientRect().GetSize();
    painter.drawImage(QRect(0, 0, client.width, client.height), filteredPicture_);
    return true;
}

bool Ck4vConvChildView::CollectFrameObjects(const RenderContext& context,
                                            std::vector<Object_*>& sceneObjects,
                                            std::vector<Object_*>& overlayObjects) {
    // The previous frame's objects were released when it was done.
    frameScene_.clear();
    frameOverlay_.clear();
    Ck4vConvDoc* document = GetDocument();
    if (document != nullptr && ShowsSceneExtras()) {
        // Projected backdrops take the background as this frame's view sees it.
        std::vector<Object_*> backdrops;
        document->HitTestBackDrops(context.view, backdrops, true);
        for (Object_* object : backdrops) {
            // Backdrops follow the brightness override of the shown objects.
            ZVSetObjectBrightness(object, overrideApplied_ ? 1 : 0, brightnessFactor_);
            ZVObjectAddRef(object);
            frameScene_.push_back(object);
        }
    }
    if (currentLayer_ != nullptr) {
        layerMarker_.AppendObjects(*currentLayer_, context.view, frameScene_);
    }
    if (tool_ && tool_->WantsRenderEvents()) {
        tool_->OnRender(frameScene_, context, 0);
        tool_->OnRender(frameOverlay_, context, 1);
    }
    if (const CLightManagerDlg* lights = LightManager(); lights != nullptr && player_) {
        BuildLightGizmo(lights->GizmoSource(), context.view, player_->ClientRect().Width(),
                        &frameOverlay_);
    }
    sceneObjects.insert(sceneObjects.end(), frameScene_.begin(), frameScene_.end());
    overlayObjects.insert(overlayObjects.end(), frameOverlay_.begin(), frameOverlay_.end());
    return true;
}

void Ck4vConvChildView::PaintOverlay(QPainter& painter, const RenderContext& context) {
    if (tool_ && tool_->WantsRenderEvents()) {
        tool_->DrawOverlay(painter, context);
    }
}

bool Ck4vConvChildView::OnFrameDone() {
    for (auto* list : {&frameScene_, &frameOverlay_}) {
        for (Object_*& object : *list) {
            ZVReleaseObject(&object);
        }
        list->clear();
    }
    // The pinned layer takes its place once the frame is painted, not while it is.
    if (currentLayer_ != nullptr && currentLayer_->pinned != 0 && !pinnedLayoutPosted_) {
        pinnedLayoutPosted_ = true;
        ui::PostMessage(Ref(), kViewLayOutPinnedLayer);
    }
    return true;
}

}  // namespace converter
