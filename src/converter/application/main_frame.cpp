#include "converter/application/main_frame.h"

#include <QLineEdit>
#include <QSlider>

#include "converter/application/app.h"
#include "converter/application/conversion_commands.h"
#include "converter/application/material_library_pane.h"
#include "converter/application/texture_paths_dialog.h"
#include "converter/application/write_props_dialogs.h"
#include "converter/player/player_control.h"
#include "converter/view/view.h"
#include "engine/core/engine_root.h"
#include "framework/list_view.h"
#include "framework/toolbar_manager.h"
#include "matselector/material_save.h"
#include "persistence/material_clipboard.h"
#include "persistence/material_services.h"
#include "persistence/resource_settings.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

constexpr std::uint32_t kSidePanelId = 2090;
constexpr std::uint32_t kMaterialLibraryId = 2091;
constexpr ui::Rect kInitialFrameRect{80, 60, 80 + 1100, 60 + 760};
// The tool bar docks only along the top; it has a gripper and a line below it.
constexpr std::uint32_t kToolBarDockStyle = ui::kBarAlignTop;
constexpr std::uint32_t kToolBarStyle = ui::kBarGripper | ui::kBarAlignTop | ui::kBarBorderBottom;
constexpr double kBrightnessMinimum = 0.05;
constexpr double kBrightnessMaximum = 3.0;
constexpr int kBrightnessDecimals = 2;
constexpr int kTypingDelayMs = 10;

}  // namespace

CTBBrightnessEdit::CTBBrightnessEdit(Ck4vConvMainFrame& frame, double& brightness)
    : framework::CZFDoubleEdit(brightness, kBrightnessDecimals,
                               {kBrightnessMinimum, kBrightnessMaximum},
                               res::str::ConvBrightnessSlider),
      frame_(frame) {}

bool CTBBrightnessEdit::UpdateValue() {
    if (!framework::CZFDoubleEdit::UpdateValue()) {
        return false;
    }
    ApplyToView();
    return true;
}

void CTBBrightnessEdit::ApplyToView() {
    if (auto* view = dynamic_cast<Ck4vConvChildView*>(frame_.GetActiveView())) {
        view->SetBrightness(static_cast<float>(GetValue()));
    }
}

Ck4vConvMainFrame::Ck4vConvMainFrame() {
    Commands().On(res::cmd::ConvConvertObject, [this] { ConvertSingleObjectCommand(false); });
    Commands().On(res::cmd::ConvConvertObjectBeside, [this] { ConvertSingleObjectCommand(true); });
    Commands().On(res::cmd::ConvConvertFolder, [this] { ConvertDirectoryCommand(false); });
    Commands().On(res::cmd::ConvConvertFolderInPlace, [this] { ConvertDirectoryCommand(true); });
    Commands().On(res::cmd::ConvTexturePaths, [this] { OnTexturePaths(); });
    Commands().On(res::cmd::ConvMaterialSaveOptions, [this] { OnMaterialSaveOptions(); });
    Commands().On(res::cmd::ConvNewMaterial, [this] { OnNewMaterial(); });
    Commands().On(res::cmd::ConvCopyDatabaseMaterial, [this] { OnCopyDatabaseMaterial(); });
    Commands().On(res::cmd::ConvPasteMaterial, [this] { OnPasteMaterial(); });
    Commands().OnUpdate(res::cmd::ConvPasteMaterial, [](ui::CommandUI& item) {
        item.Enable(persistence::IsMaterialOnClipboard());
    });
    Commands().On(res::cmd::ConvWriteProps, [this] { EditWriteProps(this); });
    Commands().On(res::cmd::ConvWritePropsSingleObject,
                  [this] { EditSingleObjectWriteProps(this); });
    Commands().On(res::cmd::ConvWritePropsDirectory, [this] { EditDirectoryWriteProps(this); });
    Commands().On(res::cmd::ConvToggleToolBar, [this] { ToggleControlBar(res::bar::ConvToolBar); });
    Commands().OnUpdate(res::cmd::ConvToggleToolBar,
                        [this](ui::CommandUI& item) { OnUpdateControlBarMenu(item); });
    // The paint-material command is only ever shown by its tool.
    Commands().OnUpdate(res::cmd::ConvToolMaterialToElement,
                        [](ui::CommandUI& item) { item.SetCheck(ui::CommandUI::kHideCheck); });
}

Ck4vConvMainFrame::~Ck4vConvMainFrame() {
    Destroy();
}

bool Ck4vConvMainFrame::LoadFrame(std::uint32_t resourceId) {
    if (!CreateFrame(kInitialFrameRect, ui::LoadString(res::str::AppTitle), nullptr, 0)) {
        return false;
    }
    std::shared_ptr<ui::Menu> menu = ui::Resources::Get().LoadMenu(resourceId);
    RegisterFrameMenu(resourceId, menu);
    SetDefaultMenu(menu);
    if (auto keys = ui::Resources::Get().Accelerators(resourceId)) {
        SetAccelerators(*keys);
    }
    return true;
}

void Ck4vConvMainFrame::OnUpdateFrameTitle() {
    const std::string app = ui::LoadString(res::str::AppTitle);
    ui::ChildFrame* active = ActiveChild();
    ui::Document* document = active != nullptr ? active->GetActiveDocument() : nullptr;
    const std::string documentName = document != nullptr ? document->Title() : std::string();
    SetText(documentName.empty() ? app : app + " - " + documentName);
}

bool Ck4vConvMainFrame::CreateStatusBar() {
    if (!statusBar_.CreateStatusBar(*this)) {
        return false;
    }
    statusBar_.SetIndicators({ui::kIdSeparator, res::str::IndicatorCaps, res::str::IndicatorNum,
                              res::str::IndicatorScroll});
    return true;
}

bool Ck4vConvMainFrame::OnCreate() {
    if (!framework::CZFMainFrame::OnCreate()) {
        return false;
    }
    ShowControlBar(res::bar::ConvToolBar, true);
    return true;
}

bool Ck4vConvMainFrame::CreateMainToolBars() {
    CreateToolBar(toolBar_, res::bar::ConvToolBar, 0, 0, kToolBarDockStyle, kToolBarStyle);
    return false;
}

void Ck4vConvMainFrame::CheckToolButton(std::uint32_t command) {
    const int index = toolBar_.CommandToIndex(command);
    if (index >= 0) {
        toolBar_.SetButtonStyle(index, toolBar_.GetButtonStyle(index) | framework::ZFTBS_CHECKED);
    }
}

void Ck4vConvMainFrame::ShowBrightness(double value) {
    brightness_ = value;
    if (brightnessEdit_) {
        brightnessEdit_->UpdateData(false, true, nullptr);
    }
}

void Ck4vConvMainFrame::UpdateBrightnessControls(std::optional<double> activeBrightness) {
    if (activeBrightness) {
        ShowBrightness(*activeBrightness);
    }
    for (ui::Window* control :
         {static_cast<ui::Window*>(brightnessEdit_.get()), brightnessSlider_.get()}) {
        if (control != nullptr && control->Exists()) {
            control->Enable(activeBrightness.has_value());
        }
    }
}

void Ck4vConvMainFrame::CreateBrightnessControls() {
    framework::CZFToolBarManager& manager = framework::ZFGetToolBarManager();
    framework::ToolRect fieldRect, sliderRect;
    framework::CZFToolbar* fieldBar = nullptr;
    framework::CZFToolbar* sliderBar = nullptr;
    if (!manager.GetControlPlacement(res::str::ConvBrightnessField, fieldRect, fieldBar) ||
        !manager.GetControlPlacement(res::str::ConvBrightnessSlider, sliderRect, sliderBar) ||
        !fieldBar->Exists() || !sliderBar->Exists()) {
        return;
    }
    auto* slider = new QSlider(Qt::Horizontal, sliderBar->widget());
    slider->setProperty("id", res::str::ConvBrightnessSlider);
    slider->setGeometry(sliderRect.left, sliderRect.top, sliderRect.Width(), sliderRect.Height());
    brightnessSlider_ = std::make_unique<ui::Window>();
    brightnessSlider_->Attach(slider, res::str::ConvBrightnessSlider, true);

    // The bar's controls take the focus only when clicked: the view keeps the keys.
    slider->setFocusPolicy(Qt::ClickFocus);
    auto* field = new QLineEdit(fieldBar->widget());
    field->setFocusPolicy(Qt::ClickFocus);
    field->setGeometry(fieldRect.left, fieldRect.top, fieldRect.Width(), fieldRect.Height());
    if (const std::optional<QFont> font = persistence::CreateFontFromResource(
            res::str::BrightnessFieldFontFace, res::str::BrightnessFieldFontSize)) {
        field->setFont(*font);
    }
    brightnessEdit_ = std::make_unique<CTBBrightnessEdit>(*this, brightness_);
    brightnessEdit_->SetSpinBuddy(true);
    brightnessEdit_->Attach(field, res::str::ConvBrightnessField, true);
    brightnessEdit_->OnAttached();
    brightnessEdit_->SetUpdateDelay(kTypingDelayMs);
    CTBBrightnessEdit* edit = brightnessEdit_.get();
    // The field takes what is typed by itself (its update delay); left or confirmed with text
    // that is no number, it shows the brightness the scene keeps.
    QObject::connect(field, &QLineEdit::editingFinished, field, [edit, field] {
        if (!edit->Parse(field->text().toStdString(), nullptr)) {
            edit->UpdateData(false, true, nullptr);
        }
    });
    // The field moves its slider quietly: every change heard here is the user's.
    QObject::connect(slider, &QSlider::valueChanged, slider, [edit] { edit->ApplyToView(); });
    ui::PostMessage(brightnessEdit_->Ref(), framework::UpdateDataMessage(), 0, 0);
    // Until a scene is active there is nothing for them to work on.
    UpdateBrightnessControls(std::nullopt);
    fieldBar->UpdateLayout();
}

void Ck4vConvMainFrame::CreateDockedPanes() {
    // The side panel waits hidden at the right edge until a panel is put into it; bars dock
    // on the top, left and right. The list views' shared option is off in this program.
    framework::CExListView::SetSharedListOption(false);
    EnableDefaultDocking();
    EnableDocking(ui::kBarAlignRight);
    if (container_.CreateBar(*this, ui::kStyleChild, ui::kBarAlignRight, kSidePanelId)) {
        container_.SetText("MatDB");
        DockControlBar(container_, ui::kIdDockBarRight);
        ui::FrameWindow::ShowControlBar(container_, false);
    }
    // The player instance of the frame shares the engine, so that a view's player can.
    auto player = std::make_unique<CPlayerControl>();
    if (player->AttachEngine(CurrentRoot()) == base::kOk) {
        playerObject_ = std::move(player);
    }
    CreateMaterialLibrary();
    RecalcLayout();
    CreateBrightnessControls();
}

void Ck4vConvMainFrame::CreateMaterialLibrary() {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    if (app == nullptr || !container_.Exists()) {
        return;
    }
    // New folders and materials are made only where a player can show their previews.
    std::unique_ptr<CMaterialLibraryPane> pane = CMaterialLibraryPane::Make(
        app->GetActiveMaterialDatabase(), playerObject_ != nullptr, app->MaterialRecords());
    if (!pane || !pane->Create(&container_, container_.ClientRect(), kMaterialLibraryId)) {
        return;
    }
    CMaterialLibraryPane* shown = pane.get();
    if (container_.AddBandAtFront(kMaterialLibraryId, std::move(pane))) {
        materialLibrary_ = shown;
        ui::FrameWindow::ShowControlBar(container_, true);
    }
}

matselector::Ck4vMatHierarchyViewer* Ck4vConvMainFrame::GetMaterialViewer() const {
    return materialLibrary_ != nullptr ? &materialLibrary_->Viewer() : nullptr;
}

hierarchy::CHierarchy* Ck4vConvMainFrame::GetMaterialHierarchy() const {
    matselector::Ck4vMatHierarchyViewer* viewer = GetMaterialViewer();
    return viewer != nullptr ? &viewer->Hierarchy() : nullptr;
}

void Ck4vConvMainFrame::OnDestroy() {
    materialLibrary_ = nullptr;
    brightnessEdit_.reset();
    brightnessSlider_.reset();
    if (playerObject_) {
        playerObject_->AttachEngine(nullptr);
        playerObject_.reset();
    }
    CZFMainFrame::OnDestroy();
}

void Ck4vConvMainFrame::OnTexturePaths() {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    if (app == nullptr) {
        return;
    }
    CConversionSettings& settings = app->GetConversionSettings();
    std::vector<std::string> paths = settings.GetTexturePaths();
    CdlgTexturePaths dialog(paths, this);
    if (dialog.DoModal() == ui::kIdOk) {
        settings.SetTexturePaths(paths);
    }
}

void Ck4vConvMainFrame::OnMaterialSaveOptions() {
    Ck4vMatSaveOptionsDlg(materialSaveOptions_, this).DoModal();
}

void Ck4vConvMainFrame::OnNewMaterial() {
    zoruvis::zvhMaterialWrapper material = zoruvis::MakeDefaultMaterial();
    EditAndSaveMaterial(material);
}

void Ck4vConvMainFrame::OnCopyDatabaseMaterial() {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    zoruvis::zvhMaterialWrapper material;
    if (app == nullptr ||
        !matselector::PickMaterialFromDatabase(material, app->MaterialLibraryFor(this))) {
        return;
    }
    // The copy is named apart from its original, so that saving it adds a record beside it.
    const std::string name = zoruvis::GetExtInfoStringValue(material);
    if (!name.empty()) {
        zoruvis::SetExtInfoString(material,
                                  ui::LoadString(res::str::ConvCopyOfMaterial) + " " + name);
    }
    EditAndSaveMaterial(material);
}

void Ck4vConvMainFrame::OnPasteMaterial() {
    if (!persistence::IsMaterialOnClipboard()) {
        return;
    }
    zoruvis::zvhMaterialWrapper material = zoruvis::PasteMaterialFromClipboard();
    if (material.IsValid()) {
        EditAndSaveMaterial(material);
    }
}

void Ck4vConvMainFrame::EditAndSaveMaterial(zoruvis::zvhMaterialWrapper& material) {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    if (app == nullptr) {
        return;
    }
    // No scene object wears the material while it is edited: the selector's preview shows it.
    if (matselector::EditMaterialWithSelector(material, nullptr, 0, nullptr,
                                              app->GetActiveMaterialDatabase())) {
        matselector::SaveMaterialToDatabase(nullptr, material, app->MaterialLibraryFor(this));
    }
}

void Ck4vConvMainFrame::ConvertSingleObjectCommand(bool beside) {
    RunSingleObjectConversion(this, beside);
}

void Ck4vConvMainFrame::ConvertDirectoryCommand(bool inPlace) {
    RunDirectoryConversion(this, inPlace);
}

}  // namespace converter
