#include "matselector/main_dialog.h"

#include <QPalette>
#include <QStyle>
#include <QWidget>
#include <algorithm>

#include "dbui/material_open_dialog.h"
#include "engine_client/material_preview.h"
#include "engine_client/viewer.h"
#include "framework/app.h"
#include "matselector/general_pages.h"
#include "matselector/map_pages.h"
#include "matselector/material_save.h"
#include "matselector/selector_entries.h"
#include "matselector/standard_creator.h"
#include "matselector/template_page.h"
#include "persistence/material_services.h"
#include "platform/image/bitmap.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace matselector {

namespace {

constexpr std::string_view kSizeSection = "MaterialDialog";
constexpr std::uint32_t kPreviewId = 19060;
constexpr std::uint32_t kFeatureMirror = 133;
constexpr float kMarkerBoxHalf = 0.5f;

// The band id of a page: its group's template id above its label's string id.
constexpr framework::BandId BandIdOf(std::uint32_t group, std::uint32_t label) {
    return group << 16 | label;
}

}  // namespace

// A page's band: where the dialog keeps it, its ids, and when it is available.
struct CMatSelectorMainDlg::PageBand {
    std::unique_ptr<CZMPage> CMatSelectorMainDlg::*page;
    std::uint32_t group;
    std::uint32_t label;
    std::uint32_t objectModeLabel;
    bool (*available)(const MatSelectorEditState& state);
};

namespace {

bool Always(const MatSelectorEditState&) {
    return true;
}
bool MirrorOn(const MatSelectorEditState& s) {
    return s.desc->transparent;
}
template <TextureSlot slot>
bool SlotOn(const MatSelectorEditState& s) {
    return s.slots[static_cast<std::size_t>(slot)].present;
}
template <TextureSlot slot>
bool SlotEffectsOn(const MatSelectorEditState& s) {
    const SlotEditState& edit = s.slots[static_cast<std::size_t>(slot)];
    return edit.present && edit.effectsOn;
}

}  // namespace

CMatSelectorMainDlg::CMatSelectorMainDlg(const MainDialogArgs& args)
    : CZFDialogAndContainer(res::dlg::MatSelMainDialog, args.parent),
      desc_(args.desc),
      args_(args) {
    state_.desc = desc_;
    state_.host = this;
    state_.database = args.database;
    state_.startMode = args.startMode;
    std::uint32_t mask = 0;
    ZMSGetCapabilityMask(&mask);
    state_.pageMask = mask;
    // The edits are new materials: the one the targets wear now stays as it is, and Cancel
    // gives them that very material back (parts that share it go on sharing it).
    if (args.currentMaterial != nullptr && *args.currentMaterial != nullptr) {
        startMaterial_ = zoruvis::zvhMaterialWrapper(*args.currentMaterial);
    }
    TakeTemplateValuesOut();
    if (args.name != nullptr) {
        state_.namedMode = true;
        state_.materialName = *args.name;
    }
    if (args.startMode == kStartClearsTemplate) {
        desc_->hasTemplateRules = false;
    } else if (args.startMode == kStartSetsTemplate) {
        desc_->hasTemplateRules = true;
    }
    Object_* preview = nullptr;
    if (ZMSCreateMaterialPreviewObject(desc_, &preview) == base::kOk) {
        previewObject_.Attach(preview, false);
    }
    LoadEditState(state_);
}

CMatSelectorMainDlg::~CMatSelectorMainDlg() {
    if (preview_ != nullptr) {
        preview_->Release();
        preview_ = nullptr;
    }
    DestroyPages();
    Destroy();
}

void CMatSelectorMainDlg::SetPageMask(std::int32_t mask) {
    if (mask == -1) {
        std::uint32_t capabilities = 0;
        ZMSGetCapabilityMask(&capabilities);
        state_.pageMask = capabilities;
    } else {
        state_.pageMask = static_cast<std::uint32_t>(mask);
    }
}

void CMatSelectorMainDlg::SetStatusData(std::vector<std::uint8_t> layout) {
    layout_ = std::move(layout);
    layoutPending_ = !layout_.empty();
}

CZMPage* CMatSelectorMainDlg::Page(std::uint32_t templateId) const {
    for (const PageBand& band : PageBands()) {
        CZMPage* page = (this->*band.page).get();
        if (page != nullptr && page->GetTemplateId() == templateId) {
            return page;
        }
    }
    return nullptr;
}

// --- Pages -----------------------------------------------------------------------------------

std::span<const CMatSelectorMainDlg::PageBand> CMatSelectorMainDlg::PageBands() {
    using Dlg = CMatSelectorMainDlg;
    static const PageBand kBands[] = {
        {&Dlg::general_, 19002, 19002, 19002, &Always},
        {&Dlg::colours_, 19005, 19005, 19005, &Always},
        {&Dlg::mirror_, 19005, 19004, 19004, &MirrorOn},
        {&Dlg::texture_, 19006, 19006, 19213, &SlotOn<TextureSlot::kTexture>},
        {&Dlg::textureEffects_, 19006, 19024, 19216, &SlotEffectsOn<TextureSlot::kTexture>},
        {&Dlg::bump_, 19007, 19007, 19214, &SlotOn<TextureSlot::kBumpMap>},
        {&Dlg::bumpEffects_, 19007, 19022, 19217, &SlotEffectsOn<TextureSlot::kBumpMap>},
        {&Dlg::reflection_, 19008, 19008, 19215, &SlotOn<TextureSlot::kReflectionMap>},
        {&Dlg::reflectionEffects_, 19008, 19023, 19218,
         &SlotEffectsOn<TextureSlot::kReflectionMap>},
        {&Dlg::objectTexture_, 19246, 19246, 19246, &SlotOn<TextureSlot::kObjectTexture>},
        {&Dlg::objectTextureEffects_, 19246, 19248, 19248,
         &SlotEffectsOn<TextureSlot::kObjectTexture>},
    };
    return kBands;
}

void CMatSelectorMainDlg::CreatePages() {
    CZMSDialogCreatorInterface* creator = ZMSGetDialogCreator();
    CreatePagesThroughCreator(creator != nullptr ? *creator : StandardDialogCreator());
    AddPagesToContainer();
    UpdatePageAvailability(nullptr);
}

namespace {

bool MirrorPageWanted(std::uint32_t mask) {
    return framework::ZFIsFeatureAvailable(kFeatureMirror) && (mask & kPageMirror) != 0;
}

}  // namespace

void CMatSelectorMainDlg::CreatePagesThroughCreator(CZMSDialogCreatorInterface& creator) {
    ui::Window* parent = &Container();
    const std::uint32_t mask = state_.pageMask;
    general_ = creator.CreateGeneralPage(state_, parent);
    colours_ = creator.CreateColorsPage(state_, parent);
    if (MirrorPageWanted(mask)) {
        mirror_ = creator.CreateMirrorPage(state_, parent);
    }
    texture_ = creator.CreateTexturePage(state_, parent);
    textureEffects_ = creator.CreateTextureEffectsPage(state_, parent);
    if ((mask & kPageBumpMap) != 0) {
        bump_ = creator.CreateBumpmapPage(state_, parent);
        bumpEffects_ = creator.CreateBumpmapEffectsPage(state_, parent);
    }
    if ((mask & kPageReflectionMap) != 0) {
        reflection_ = creator.CreateReflectionmapPage(state_, parent);
        reflectionEffects_ = creator.CreateReflectionmapEffectsPage(state_, parent);
    }
    template_ = creator.CreateTemplatePage(state_, parent);
    if ((mask & kPageObjectTexture) != 0) {
        objectTexture_ = creator.CreateObjTexturePage(state_, parent);
        objectTextureEffects_ = creator.CreateObjTextureEffectsPage(state_, parent);
    }
}

void CMatSelectorMainDlg::AddPagesToContainer() {
    const bool objectMode = desc_->layered;
    framework::CZFDialogContainer& container = Container();
    // The template band stands before the object texture's; the object texture's effects are
    // a sub-band of it.
    const auto addTemplate = [&] {
        if (template_ != nullptr) {
            container.AddBand(BandIdOf(19021, 19021), template_.get(),
                              framework::kBandVariableHeight);
            template_->RebuildForObjectMode();
        }
    };
    for (const PageBand& band : PageBands()) {
        if (band.page == &CMatSelectorMainDlg::objectTexture_) {
            addTemplate();
        }
        CZMPage* page = (this->*band.page).get();
        if (page == nullptr) {
            continue;
        }
        const framework::BandId id =
            BandIdOf(band.group, objectMode ? band.objectModeLabel : band.label);
        if (band.page == &CMatSelectorMainDlg::objectTextureEffects_ && objectTexture_ != nullptr) {
            container.InsertSubBand(BandIdOf(19246, 19246), id, page);
        } else {
            container.AddBand(id, page);
        }
    }
}

void CMatSelectorMainDlg::RemovePagesFromContainer() {
    for (const PageBand& band : PageBands()) {
        if (CZMPage* page = (this->*band.page).get()) {
            Container().RemoveBand(page);
        }
    }
    if (template_ != nullptr) {
        Container().RemoveBand(template_.get());
    }
}

void CMatSelectorMainDlg::RebuildBands() {
    RemovePagesFromContainer();
    AddPagesToContainer();
    UpdatePageAvailability(nullptr);
}

void CMatSelectorMainDlg::DestroyPages() {
    if (Container().Exists()) {
        RemovePagesFromContainer();
    }
    for (const PageBand& band : PageBands()) {
        if (std::unique_ptr<CZMPage>& page = this->*band.page) {
            page->Destroy();
            page.reset();
        }
    }
    template_.reset();
}

void CMatSelectorMainDlg::UpdatePageAvailability(ui::Window* changed) {
    framework::CZFDialogContainer& container = Container();
    if (layoutPending_) {
        container.LoadLayoutState(layout_);
        layoutPending_ = false;
    }
    container.EnableLayout(false);
    for (const PageBand& band : PageBands()) {
        if (CZMPage* page = (this->*band.page).get()) {
            container.SetBandVisible(page, band.available(state_));
            if (page != changed) {
                page->LoadControls();
            }
        }
    }
    if (template_ != nullptr) {
        container.SetBandVisible(template_.get(), desc_->hasTemplateRules);
        template_->Refresh();
    }
    if (!state_.Slot(TextureSlot::kObjectTexture).present) {
        desc_->modelName.reset();
    }
    container.EnableLayout(true);
    if (desc_->hasTemplateRules && template_ == nullptr && changed != nullptr) {
        ui::MessageBox(this,
                       ui::LoadString(res::str::MatSelTemplateUnavailable) + " " +
                           ui::LoadString(res::str::MatSelTemplateUnavailableHint),
                       ui::kMbOk | ui::kMbIconInformation | ui::kMbHelp, {},
                       res::str::MatSelTemplateUnavailable);
    }
}

// --- Preview ---------------------------------------------------------------------------------

std::vector<Object_*> CMatSelectorMainDlg::ShownObjects() const {
    std::vector<Object_*> objects;
    if (args_.targetCount > 0 && args_.targets != nullptr) {
        objects.assign(args_.targets, args_.targets + args_.targetCount);
    } else if (previewObject_.Get() != nullptr) {
        objects.push_back(previewObject_.Get());
    }
    return objects;
}

void CMatSelectorMainDlg::CreatePreviewPlayer() {
    if (preview_ != nullptr) {
        return;
    }
    const ui::Rect place{0, 0, ClientRect().Width(), kPreviewHeight};
    preview_ =
        zoruvis::Create3DViewer(this, place, kPreviewId, ui::kStyleChild | ui::kStyleVisible);
    if (preview_ == nullptr) {
        return;  // the dialog runs without a preview
    }
    // A camera of the host's stays: the preview does not fit itself to the scene over it.
    preview_->SetAutoFit(!viewStateSupplied_);
    RebuildPreviewScene();
    ApplyMaterialToPreview();
    ApplyViewState();
}

void CMatSelectorMainDlg::SetViewState(const SelectorViewState& state) {
    viewState_ = state;
    viewStateSupplied_ = true;
    if (preview_ != nullptr) {
        preview_->SetAutoFit(false);
        ApplyViewState();
    }
}

// The preview's camera as the dialog closes: its window goes with the dialog's.
void CMatSelectorMainDlg::TakeViewState() {
    if (preview_ != nullptr) {
        SelectorViewState state;
        preview_->GetCameraVectors(&state.eye, &state.target, &state.up);
        // The preview's shorter side spans its zoom factor at the target's distance.
        state.extent = preview_->GetZoomFactor();
        viewState_ = state;
    }
}

void CMatSelectorMainDlg::ApplyViewState() {
    if (preview_ == nullptr || !viewState_) {
        return;
    }
    preview_->SetCamera(viewState_->eye, &viewState_->target, &viewState_->up, false);
    if (viewState_->extent > 0) {
        preview_->SetZoomFactor(viewState_->extent);
    }
    preview_->Redraw();
}

void CMatSelectorMainDlg::RebuildPreviewScene() {
    if (preview_ == nullptr) {
        return;
    }
    preview_->RemoveAllObjects();
    textMarkers_.clear();
    zoruvis::Box3 box;
    const std::vector<Object_*> objects = ShownObjects();
    if (args_.targetCount > 0) {
        for (Object_* object : objects) {
            zoruvis::Box3 objectBox;
            if (ZVGetObjectBoundingBox(object, &objectBox.min, &objectBox.max) == base::kOk) {
                zoruvis::MergeBox(box, objectBox);
            }
        }
    } else {
        box.min = {-kMarkerBoxHalf, -kMarkerBoxHalf, -kMarkerBoxHalf};
        box.max = {kMarkerBoxHalf, kMarkerBoxHalf, kMarkerBoxHalf};
    }
    preview_->AddObjects(objects.data(), static_cast<std::uint32_t>(objects.size()), nullptr);
    // The labels around the object show only where a mirror shows them.
    if (desc_->transparent && zoruvis::BoxIsValid(box)) {
        Object_** markers = nullptr;
        std::uint32_t count = 0;
        const float low[3] = {box.min.x, box.min.y, box.min.z};
        const float high[3] = {box.max.x, box.max.y, box.max.z};
        ZMSCreateTextMarkerObjects(low, high, &markers, &count);
        for (std::uint32_t i = 0; i < count; ++i) {
            textMarkers_.emplace_back().Attach(markers[i], false);
        }
        ZMSFreeObjectArray(markers);
        for (const zoruvis::zvhObjectWrapper& marker : textMarkers_) {
            Object_* raw = marker.Get();
            preview_->AddObjects(&raw, 1, nullptr);
        }
    }
    if (!viewStateSupplied_) {
        preview_->FitViewToScene();
    }
    preview_->Redraw();
}

void CMatSelectorMainDlg::ApplyMaterialToPreview() {
    const bool withTargets = args_.targetCount > 0 && args_.currentMaterial != nullptr;
    float timeBase = 0.0f;
    if (withTargets && *args_.currentMaterial != nullptr) {
        ZVGetMaterialTimeBase(*args_.currentMaterial, &timeBase);
    }
    const zoruvis::zvhMaterialWrapper material(*desc_);
    if (material.Get() == nullptr) {
        return;
    }
    ZVSetMaterialTimeBase(material.Get(), timeBase);
    if (withTargets) {
        ReplaceTargetMaterial(material);
    } else if (previewObject_.Get() != nullptr) {
        ZVSetObjectMaterial(previewObject_.Get(), material.Get());
    }
    if (preview_ != nullptr) {
        preview_->Redraw();
        ShowWhetherDrawnWhole();
    }
}

// An object that the device drew without some stage of its material reports it in its drawn
// flag; the status text tells the user.
void CMatSelectorMainDlg::ShowWhetherDrawnWhole() {
    bool whole = true;
    for (Object_* object : ShownObjects()) {
        std::uint8_t drawn = 1;
        if (ZVGetObjectChangedFlag(object, &drawn) == base::kOk && drawn == 0) {
            whole = false;
            break;
        }
    }
    ShowItem(kIdIncompleteStatus, !whole);
}

// The caller's objects wear the material in place of the one in the caller's slot, which then
// holds it.
void CMatSelectorMainDlg::ReplaceTargetMaterial(const zoruvis::zvhMaterialWrapper& material) {
    Material_*& current = *args_.currentMaterial;
    for (std::uint32_t i = 0; i < args_.targetCount; ++i) {
        if (args_.targets[i] != nullptr) {
            ZVModifyObjectMaterial(args_.targets[i], current, material.Get());
        }
    }
    if (current != nullptr) {
        ZVReleaseMaterial(&current);
    }
    current = material.Get();
    ZVMaterialAddRef(current);
    if (viewStateHost_ != nullptr) {
        viewStateHost_->RedrawTargets();
    }
}

// --- Running ---------------------------------------------------------------------------------

bool CMatSelectorMainDlg::OnInitDialog() {
    const bool result = CZFDialogAndContainer::OnInitDialog();
    KeepPagesWhole();
    RestoreWindowSize();
    framework::CZFWinAppImpl* app = framework::ZFGetApp();
    ShowItem(kIdLoadFromDatabase, app != nullptr && app->GetDatabaseManager() != nullptr);
    ShowItem(kIdSaveToDatabase, args_.database != nullptr);
    SetContainerRect({0, kPreviewHeight, 0, kButtonRowHeight});
    if (QWidget* status = ItemWidget(kIdIncompleteStatus)) {
        QPalette palette = status->palette();
        palette.setColor(QPalette::WindowText, QColor(200, 0, 0));
        status->setPalette(palette);
    }
    CreatePreviewPlayer();
    UpdatePageAvailability(nullptr);
    return result;
}

void CMatSelectorMainDlg::LayoutItems(ui::Size client) {
    if (preview_ != nullptr) {
        preview_->MoveWindow({0, 0, client.width, kPreviewHeight}, true);
    }
    // OK and Cancel sit in a row at the bottom right, the database buttons at the bottom left.
    constexpr int kGap = 8;
    const auto placeInRow = [&](QWidget* button, int x) {
        button->move(x, client.height - (kButtonRowHeight + button->height()) / 2);
    };
    int right = client.width - kGap;
    for (std::uint32_t id : {std::uint32_t{ui::kIdCancel}, std::uint32_t{ui::kIdOk}}) {
        if (QWidget* button = ItemWidget(id)) {
            placeInRow(button, right - button->width());
            right -= button->width() + kGap;
        }
    }
    int left = kGap;
    for (std::uint32_t id : {kIdLoadFromDatabase, kIdSaveToDatabase}) {
        if (QWidget* button = ItemWidget(id)) {
            placeInRow(button, left);
            left += button->width() + kGap;
        }
    }
    // The status text in the room between the two sets of buttons.
    if (QWidget* status = ItemWidget(kIdIncompleteStatus)) {
        status->resize(std::max(0, right - left), status->sizeHint().height());
        placeInRow(status, left);
    }
}

// The dialog is at least as wide as its widest page, so that no page loses its right-hand
// controls (the transform page's resets, say).
void CMatSelectorMainDlg::KeepPagesWhole() {
    int widest = 0;
    for (const PageBand& band : PageBands()) {
        if (CZMPage* page = (this->*band.page).get(); page != nullptr && page->widget()) {
            widest = std::max(widest, page->widget()->sizeHint().width());
        }
    }
    QWidget* self = widget();
    if (self == nullptr || widest == 0) {
        return;
    }
    // Room for the container's scroll bar beside the pages.
    const int needed = widest + self->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    self->setMinimumWidth(std::max(self->minimumWidth(), needed));
    if (self->width() < needed) {
        self->resize(needed, self->height());
    }
}

void CMatSelectorMainDlg::RestoreWindowSize() {
    framework::CZFWinAppImpl* app = framework::ZFGetApp();
    if (app == nullptr) {
        return;
    }
    const int height = app->GetProfileInt(kSizeSection, "Height", -1);
    const int width = app->GetProfileInt(kSizeSection, "Width", -1);
    if (height > 0 && width > 0) {
        const ui::Rect frame = WindowRect();
        Move({frame.left, frame.top, frame.left + width, frame.top + height});
    }
}

void CMatSelectorMainDlg::StoreWindowSize() {
    framework::CZFWinAppImpl* app = framework::ZFGetApp();
    if (app == nullptr) {
        return;
    }
    const ui::Rect frame = WindowRect();
    app->WriteProfileInt(kSizeSection, "Height", frame.Height());
    app->WriteProfileInt(kSizeSection, "Width", frame.Width());
}

bool CMatSelectorMainDlg::OnCommand(ui::CommandId id) {
    switch (id) {
        case kIdLoadFromDatabase:
            LoadFromDatabase();
            return true;
        case kIdSaveToDatabase:
            SaveToDatabase();
            return true;
        default:
            return CZFDialogAndContainer::OnCommand(id);
    }
}

void CMatSelectorMainDlg::StorePageControls() {
    for (const PageBand& band : PageBands()) {
        if (CZMPage* page = (this->*band.page).get()) {
            page->StoreControls();
        }
    }
}

// The preview shows the material without its template settings: the template page edits them
// in the dialog's own block.
void CMatSelectorMainDlg::TakeTemplateValuesOut() {
    state_.templateValues = desc_->templateRules;
    desc_->templateRules.fill(0);
}

MaterialDesc CMatSelectorMainDlg::DescriptionWithTemplateValues() const {
    MaterialDesc desc = *desc_;
    desc.templateRules = state_.templateValues;
    if (desc.hasTemplateRules) {
        desc.templateRules[18] = 0;
    }
    return desc;
}

void CMatSelectorMainDlg::LoadFromDatabase() {
    std::string reference;
    std::string name;
    if (dbui::ZFSelectMaterialFromDB(this, nullptr, reference, name, false) != 1) {
        return;
    }
    const std::optional<MaterialDesc> chosen =
        zoruvis::GetMaterialDesc(MaterialFromText(reference));
    if (!chosen) {
        return;
    }
    const bool wasLayered = desc_->layered;
    *desc_ = *chosen;
    NormaliseDescription(*desc_);
    TakeTemplateValuesOut();
    LoadEditState(state_);
    state_.materialName = name;
    if (desc_->layered != wasLayered) {
        RebuildBands();
    }
    UpdatePageAvailability(nullptr);
    RebuildPreviewScene();
    ApplyMaterialToPreview();
}

void CMatSelectorMainDlg::SaveToDatabase() {
    StorePageControls();
    MaterialLibrary library{args_.database, nullptr, {}, this};
    if (CZMSDialogCreatorInterface* creator = ZMSGetDialogCreator()) {
        creator->SaveLibrary(this, library);
    }
    const SaveOutcome outcome = SaveMaterialDescToDatabase(
        DescriptionWithTemplateValues(), state_.materialName, library, state_.namePresent);
    if (outcome == SaveOutcome::kFailed) {
        ui::MessageBox(this, res::str::MatSelSaveFailed, ui::kMbOk | ui::kMbIconError,
                       res::str::MatSelSaveFailed);
    }
}

void CMatSelectorMainDlg::OnOK() {
    StorePageControls();
    if (state_.namedMode && state_.materialName.empty()) {
        ui::MessageBox(this, res::str::MatSelNameMissing, ui::kMbOk | ui::kMbIconInformation,
                       res::str::MatSelNameMissing);
        return;
    }
    StoreWindowSize();
    *desc_ = DescriptionWithTemplateValues();
    if (state_.namedMode) {
        desc_->name = state_.materialName;
    }
    std::vector<std::uint8_t> layout(Container().GetLayoutStateSize());
    if (Container().SaveLayoutState(layout)) {
        layout_ = std::move(layout);
    }
    RenderPreviewImage();
    if (state_.namedMode && args_.name != nullptr) {
        *args_.name = state_.materialName;
    }
    TakeViewState();
    EndDialog(ui::kIdOk);
}

void CMatSelectorMainDlg::RenderPreviewImage() {
    if (args_.previewImage == nullptr) {
        return;
    }
    const zoruvis::zvhMaterialWrapper material(*desc_);
    if (material.Get() != nullptr) {
        constexpr std::uint32_t kQuality = 4;
        zoruvis::RenderPreview(material, true, kQuality, args_.previewImage);
    }
}

void CMatSelectorMainDlg::OnCancel() {
    if (args_.targetCount > 0 && args_.currentMaterial != nullptr &&
        startMaterial_.Get() != nullptr) {
        ReplaceTargetMaterial(startMaterial_);
    }
    TakeViewState();
    EndDialog(ui::kIdCancel);
}

}  // namespace matselector
