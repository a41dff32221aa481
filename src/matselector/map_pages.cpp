#include "matselector/map_pages.h"

#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <array>
#include <filesystem>

#include "dbui/object_open_dialog.h"
#include "dbui/texture_open_dialog.h"
#include "engine/zv_api.h"
#include "matselector/transform_page.h"
#include "persistence/file_helpers.h"
#include "platform/base/format.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace matselector {

namespace {

constexpr std::uint32_t kUnitPercent = 15;
constexpr std::uint32_t kNoUnit = 0;  // a plain number with two decimals
// The bump strength, and in layered mode the layer's opacity in its place.
constexpr framework::CZFNumberEdit::Range kBumpRange{-5.0, 5.0};
constexpr framework::CZFNumberEdit::Range kLayerOpacityRange{0.0, 1.0};
constexpr std::uint32_t kTransformTemplate = res::dlg::MatSelTransformPage;

// The address modes of the combo boxes and the texts they show.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 4> kAddressModes = {{
    {kAddressWrap, res::str::MatSelAddressWrap},
    {kAddressMirror, res::str::MatSelAddressMirror},
    {kAddressClamp, res::str::MatSelAddressClamp},
    {kAddressBorder, res::str::MatSelAddressBorder},
}};

bool IsObjectReference(const std::string& name) {
    return name.rfind("*0", 0) == 0;
}

// Whether the engine makes a texture of the name; the test texture is released again.
bool EngineAcceptsTexture(const std::string& name) {
    if (name.empty() || (!IsObjectReference(name) && !persistence::FileExists(name))) {
        return false;
    }
    Texture_* texture = nullptr;
    if (ZVCreateTextureFromFile(name.c_str(), nullptr, &texture) != base::kOk ||
        texture == nullptr) {
        return false;
    }
    ZVReleaseTexture(&texture);
    return true;
}

// Whether the engine loads a model of the name; the test model is released again.
bool EngineAcceptsModel(const std::string& name) {
    if (name.empty() || (!IsObjectReference(name) && !persistence::FileExists(name))) {
        return false;
    }
    Model_* model = nullptr;
    if (ZVLoadModel(name.c_str(), &model) != base::kOk || model == nullptr) {
        return false;
    }
    ZVReleaseModel(&model);
    return true;
}

bool EngineAccepts(TextureSlot slot, const std::string& name) {
    return slot == TextureSlot::kObjectTexture ? EngineAcceptsModel(name)
                                               : EngineAcceptsTexture(name);
}

// The kind of the object library's objects that an object texture may name.
constexpr std::uint32_t kObjectTextureKind = 5;

void ShowUnloadable(ui::Window* owner, const std::string& name) {
    ui::MessageBox(owner, base::Format(ui::LoadString(res::str::MatSelTextureUnloadable), name),
                   ui::kMbOk | ui::kMbIconInformation | ui::kMbHelp, {},
                   res::str::MatSelTextureUnloadable);
}

std::unique_ptr<framework::CZFComboBox> AddressCombo(std::uint32_t& mode) {
    auto combo = std::make_unique<framework::CZFComboBox>(mode);
    for (const auto& [value, text] : kAddressModes) {
        combo->AddItem(ui::LoadString(text), value);
    }
    return combo;
}

}  // namespace

// --- Map pages -------------------------------------------------------------------------------

CZMMapPage::CZMMapPage(MatSelectorEditState& state, std::uint32_t templateId, TextureSlot slot)
    : CZMPage(state, templateId), slot_(slot) {
    SlotEditState& edit = SlotState();
    TexTransformBlock& block = Block();
    if (block.addressU == 0) {
        block.addressU = kAddressWrap;
    }
    if (block.addressV == 0) {
        block.addressV = kAddressWrap;
    }
    AddStringEdit(kIdFileName, fileNameText_);
    AddStringEdit(kIdDisplayName, displayNameText_);
    AddCheckBox(kIdEffectsOn, edit.effectsOn);
    // An object texture is placed in space and sampled as its object says.
    if (slot == TextureSlot::kObjectTexture) {
        objectTransform_ =
            std::make_unique<CZMObjTransform>(state, res::dlg::MatSelObjectTransformPage);
        return;
    }
    AddCheckBox(kIdPointFilter, block.pointFilter);
    AddControl(AddressCombo(block.addressU), kIdAddressU);
    AddControl(AddressCombo(block.addressV), kIdAddressV);
    AddColorPickButton(kIdBorderColour, block.borderColour, true);
    transform_ = std::make_unique<CZMTransform>(state, kTransformTemplate, slot);
}

CZMMapPage::~CZMMapPage() {
    if (transform_ != nullptr) {
        transform_->Destroy();
    }
    if (objectTransform_ != nullptr) {
        objectTransform_->Destroy();
    }
}

bool CZMMapPage::ExchangeControlData(bool save, bool silent) {
    if (!save) {
        const SlotEditState& edit = SlotState();
        fileNameText_ = edit.name;
        displayNameText_ = edit.displayName.empty() ? edit.name : edit.displayName;
    }
    return CZMPage::ExchangeControlData(save, silent);
}

TexTransformBlock& CZMMapPage::Block() const {
    return State().desc->*SlotFieldsOf(slot_).block;
}

bool CZMMapPage::OnInitDialog() {
    const bool result = CZMPage::OnInitDialog();
    // The transform page lives in its place holder, which keeps its room in the layout.
    ui::Window* place = GetItem(kIdTransformPlace);
    CZMPage* transform =
        transform_ != nullptr ? static_cast<CZMPage*>(transform_.get()) : objectTransform_.get();
    if (place != nullptr && transform != nullptr && transform->CreateChild(place)) {
        transform->Show(true);
        // The place holder grows to the whole transform page, reset buttons and all.
        if (QWidget* holder = ItemWidget(kIdTransformPlace)) {
            const ui::Rect page = transform->WindowRect();
            holder->setMinimumSize(std::max(holder->minimumWidth(), page.Width()),
                                   std::max(holder->minimumHeight(), page.Height()));
            // The page's band takes the page's height as the page has it now.
            QWidget* self = widget();
            self->resize(std::max(self->width(), self->sizeHint().width()),
                         std::max(self->height(), self->sizeHint().height()));
        }
    }
    EnableBorderColour();
    // A typed name is tried once the typing is done, not at every key.
    for (std::uint32_t id : {kIdFileName, kIdDisplayName}) {
        if (auto* edit = qobject_cast<QLineEdit*>(ItemWidget(id))) {
            QObject::connect(edit, &QLineEdit::editingFinished, edit, [self = Ref(), this] {
                if (self.get() != nullptr) {
                    OnNameEditFinished();
                }
            });
        }
    }
    return result;
}

bool CZMMapPage::OnCommand(ui::CommandId id) {
    if (id == kIdBrowse) {
        Browse();
        return true;
    }
    return CZMPage::OnCommand(id);
}

void CZMMapPage::OnPageChanged(std::uint32_t senderId) {
    StoreControls();
    if (senderId == kIdFileName || senderId == kIdDisplayName) {
        return;  // taken when the typing is done
    }
    ApplyPageRules(senderId);
    ApplyStageSettingsRule(State(), slot_);
    EnableBorderColour();
    UpdateSelector();
}

void CZMMapPage::OnNameEditFinished() {
    if (takingName_) {
        return;
    }
    takingName_ = true;
    StoreControls();
    const SlotEditState& edit = SlotState();
    const bool fileChanged = fileNameText_ != edit.name;
    const bool displayChanged = displayNameText_ != edit.displayName;
    if (fileChanged || displayChanged) {
        TakeTypedName(displayChanged);
        ApplyStageSettingsRule(State(), slot_);
        UpdateSelector();
    }
    takingName_ = false;
}

// A typed name goes into the slot only once the engine can load it; a name it cannot load is
// told, and the slot keeps the texture it shows.
void CZMMapPage::TakeTypedName(bool displayChanged) {
    SlotEditState& edit = SlotState();
    std::string accepted;
    if (displayChanged && EngineAccepts(slot_, displayNameText_)) {
        accepted = displayNameText_;
    } else if (EngineAccepts(slot_, fileNameText_)) {
        accepted = fileNameText_;
    }
    if (accepted.empty()) {
        const std::string typed = displayChanged ? displayNameText_ : fileNameText_;
        LoadControls();
        if (!typed.empty()) {
            ShowUnloadable(this, typed);
        }
        return;
    }
    edit.name = accepted;
    edit.displayName = SlotDisplayName(State().database, accepted);
    State().desc->*SlotFieldsOf(slot_).name = accepted;
    LoadControls();
}

bool CZMMapPage::ChooseName(const std::string& name, const std::string& displayName) {
    if (!EngineAccepts(slot_, name)) {
        ShowUnloadable(this, name);
        return false;
    }
    SlotEditState& edit = SlotState();
    edit.name = name;
    const bool useDisplay = State().database != nullptr && !displayName.empty();
    edit.displayName = useDisplay ? displayName : name;
    State().desc->*SlotFieldsOf(slot_).name = name;
    LoadControls();
    ApplyStageSettingsRule(State(), slot_);
    UpdateSelector();
    return true;
}

void CZMMapPage::Browse() {
    std::string key = SlotState().name;
    std::string name;
    std::vector<std::string> startNames;
    if (!key.empty()) {
        startNames.push_back(key);
    }
    const bool chosen =
        slot_ == TextureSlot::kObjectTexture
            ? dbui::ZFSelectObjectFromDB(this, State().database, key, name, kObjectTextureKind)
            : dbui::ZFSelectTextureFromDB(this, State().database, key, name, true,
                                          startNames.empty() ? nullptr : &startNames);
    if (chosen) {
        ChooseName(key, name);
    }
}

void CZMMapPage::EnableBorderColour() {
    const TexTransformBlock& block = Block();
    const bool border = block.addressU == kAddressBorder || block.addressV == kAddressBorder;
    EnableItem(kIdBorderColour, border);
    EnableItem(kIdBorderLabel, border);
}

// --- Texture ---------------------------------------------------------------------------------

CZMTexture::CZMTexture(MatSelectorEditState& state, std::uint32_t templateId)
    : CZMMapPage(state, templateId, TextureSlot::kTexture) {
    AddCheckBox(kIdKeepColour, state.desc->keepColourUnderTexture);
    AddCheckBox(kIdOpaqueTexture, state.desc->alphaTest);
}

bool CZMTexture::ExchangeControlData(bool save, bool silent) {
    const bool result = CZMMapPage::ExchangeControlData(save, silent);
    if (!save) {
        ShowItem(kIdPointFilter, !Desc().alphaTest);
    }
    return result;
}

void CZMTexture::ApplyPageRules(std::uint32_t senderId) {
    MaterialDesc& desc = Desc();
    if (senderId == kIdOpaqueTexture && desc.alphaTest && State().opacity != 1.0f) {
        const int answer = ui::MessageBox(this, res::str::MatSelOpaqueTextureExcludesOpacity,
                                          ui::kMbOkCancel | ui::kMbIconInformation | ui::kMbHelp,
                                          res::str::MatSelOpaqueTextureExcludesOpacity);
        if (answer == ui::kIdOk) {
            State().opacity = 1.0f;
            desc.colours.diffuse.a = 1.0f;
            PackDiffuseColor(State());
        } else {
            desc.alphaTest = false;
        }
        LoadControls();
    }
    ShowItem(kIdPointFilter, !desc.alphaTest);
}

// --- Object texture --------------------------------------------------------------------------

CZMObjTexture::CZMObjTexture(MatSelectorEditState& state, std::uint32_t templateId)
    : CZMMapPage(state, templateId, TextureSlot::kObjectTexture) {
    AddCheckBox(kIdTileRelief, state.desc->tileRelief);
    AddCheckBox(kIdFactorOn, state.desc->noDefault);
    AddFloatEdit(kIdReliefHeight, state.desc->tileReliefHeight, 3)->SetUpdateDelay(0);
}

bool CZMObjTexture::OnInitDialog() {
    const bool result = CZMMapPage::OnInitDialog();
    EnableItem(kIdReliefHeight, Desc().noDefault);
    return result;
}

void CZMObjTexture::ApplyPageRules(std::uint32_t senderId) {
    (void)senderId;
    EnableItem(kIdReliefHeight, Desc().noDefault);
}

// --- Bump map --------------------------------------------------------------------------------

CZMBumpmap::CZMBumpmap(MatSelectorEditState& state, std::uint32_t templateId)
    : CZMMapPage(state, templateId, TextureSlot::kBumpMap) {
    AddCheckBox(kIdFromTexture, state.bumpFromTexture);
    AddCheckBox(kIdLayerMultiplies, state.desc->layerMultiplies);
    strengthEdit_ = AddUnitFloatEdit(kIdStrength, state.desc->bumpStrength, kNoUnit, kBumpRange,
                                     kIdStrengthSlider);
    strengthEdit_->SetUpdateDelay(0);
}

bool CZMBumpmap::OnInitDialog() {
    const bool result = CZMMapPage::OnInitDialog();
    objectModeShown_ = !Desc().layered;
    ApplyObjectMode();
    EnableByBumpSource();
    return result;
}

void CZMBumpmap::ApplyPageRules(std::uint32_t senderId) {
    (void)senderId;
    Desc().bumpFromBaseTexture = State().bumpFromTexture;
    ApplyObjectMode();
    EnableByBumpSource();
}

// In object mode the bump slot is a layer whose strength is its opacity.
void CZMBumpmap::ApplyObjectMode() {
    const bool objectMode = Desc().layered;
    if (objectMode == objectModeShown_) {
        return;
    }
    objectModeShown_ = objectMode;
    float& strength = Desc().bumpStrength;
    const framework::CZFNumberEdit::Range& range = objectMode ? kLayerOpacityRange : kBumpRange;
    if (strength < *range.minimum || strength > *range.maximum) {
        strength = 0.0f;
    }
    strengthEdit_->SetRange(range);
    strengthEdit_->SetUnit(objectMode ? kUnitPercent : kNoUnit);
    ShowItem(kIdFromTexture, !objectMode);
    ShowItem(kIdLayerMultiplies, objectMode);
    SetItemText(kIdStrengthLabel, ui::LoadString(objectMode ? res::str::MatSelLayerOpacity
                                                            : res::str::MatSelBumpStrength));
    LoadControls();
}

void CZMBumpmap::EnableByBumpSource() {
    const bool own = !State().bumpFromTexture;
    for (std::uint32_t id : {kIdDisplayName, kIdBrowse, kIdEffectsOn, kIdPointFilter, kIdFileName,
                             kIdAddressU, kIdAddressV}) {
        EnableItem(id, own);
    }
    if (TransformPage() != nullptr) {
        TransformPage()->SetEnabled(own);
    }
}

// --- Reflection map --------------------------------------------------------------------------

CZMReflectionmap::CZMReflectionmap(MatSelectorEditState& state, std::uint32_t templateId)
    : CZMMapPage(state, templateId, TextureSlot::kReflectionMap) {
    AddCheckBox(kIdAdditive, state.desc->additiveReflection);
    AddCheckBox(kIdOverlay, state.desc->overlayByReflection);
    AddUnitFloatEdit(kIdStrength, state.desc->reflectionStrength, kUnitPercent, {0.0, 1.0},
                     kIdStrengthSlider)
        ->SetUpdateDelay(0);
}

bool CZMReflectionmap::OnInitDialog() {
    const bool result = CZMMapPage::OnInitDialog();
    ApplyObjectMode();
    return result;
}

void CZMReflectionmap::ApplyPageRules(std::uint32_t senderId) {
    (void)senderId;
    ApplyObjectMode();
}

void CZMReflectionmap::ApplyObjectMode() {
    const bool objectMode = Desc().layered;
    for (std::uint32_t id : {kIdAdditive, kIdAdditiveLabel, kIdStrength, kIdStrengthSlider}) {
        ShowItem(id, !objectMode);
    }
    ShowItem(kIdOverlay, objectMode);
    ShowItem(kIdOverlayLabel, objectMode);
}

// --- Effects ---------------------------------------------------------------------------------

namespace {

constexpr std::array<std::uint32_t, 3> kParamEdits = {19106, 19109, 19111};
constexpr std::array<std::uint32_t, 3> kParamFlags = {19113, 19115, 19117};
// Each parameter's name and range labels.
constexpr std::array<std::array<std::uint32_t, 2>, 3> kParamLabels = {{
    {19119, 19125},
    {19121, 19129},
    {19123, 19131},
}};
// The labels that an effect's row of texts fills, in the row's order.
constexpr std::array<std::uint32_t, 9> kLabelsOfRow = {19119, 19121, 19123, 19125, 19129,
                                                       19131, 19113, 19115, 19117};
// Per effect: its name, then the texts of kLabelsOfRow (0 for none).
constexpr std::array<std::array<std::uint32_t, 10>, 3> kEffectTexts = {{
    {res::str::MatSelEffectScroll, res::str::MatSelEffectScrollU, res::str::MatSelEffectScrollV},
    {res::str::MatSelEffectRotate, res::str::MatSelEffectRotateCentreU,
     res::str::MatSelEffectRotateCentreV},
    {res::str::MatSelEffectWave, res::str::MatSelEffectWaveAmplitude,
     res::str::MatSelEffectWaveLength, res::str::MatSelEffectWaveDirection},
}};

// The flags an effect takes beside its parameters: the engine's effects read none.
constexpr std::uint32_t kEffectFlagCount = 0;

// The engine's texture effects by name, their index as item data.
std::unique_ptr<framework::CZFComboBox> EffectCombo(std::int32_t& kind) {
    auto combo = std::make_unique<framework::CZFComboBox>(kind);
    std::uint32_t count = 0;
    ZVGetTexEffectCount(&count);
    for (std::uint32_t effect = 0; effect < count; ++effect) {
        const std::string text =
            effect < kEffectTexts.size()
                ? ui::LoadString(kEffectTexts[effect][0])
                : base::Format(ui::LoadString(res::str::MatSelEffectNumbered), effect + 1);
        combo->AddItem(text, effect);
    }
    return combo;
}

}  // namespace

CZMTextureEffects::CZMTextureEffects(MatSelectorEditState& state, std::uint32_t templateId,
                                     TextureSlot slot)
    : CZMPage(state, templateId), slot_(slot) {
    TexTransformBlock& block = state.desc->*SlotFieldsOf(slot).block;
    SlotEditState& edit = state.Slot(slot);
    AddControl(EffectCombo(edit.effectKind), kIdEffect);
    for (std::size_t i = 0; i < kParamEdits.size(); ++i) {
        AddFloatEdit(kParamEdits[i], block.effectParams[i], 2)->SetUpdateDelay(0);
        AddCheckBox(kParamFlags[i], block.effectOptions[i]);
    }
    AddFloatEdit(kIdValue, block.speed, 2)->SetUpdateDelay(0);
    AddCheckBox(kIdPingPong, block.pingPong);
}

bool CZMTextureEffects::OnInitDialog() {
    const bool result = CZMPage::OnInitDialog();
    shownKind_ = State().Slot(slot_).effectKind;
    SetupEffectParamControls(static_cast<std::uint32_t>(shownKind_));
    return result;
}

bool CZMTextureEffects::ExchangeControlData(bool save, bool silent) {
    const std::int32_t kind = State().Slot(slot_).effectKind;
    if (!save && shownKind_ >= 0 && kind != shownKind_) {
        shownKind_ = kind;
        SetupEffectParamControls(static_cast<std::uint32_t>(kind));  // loads the controls
        return true;
    }
    return CZMPage::ExchangeControlData(save, silent);
}

void CZMTextureEffects::OnPageChanged(std::uint32_t senderId) {
    (void)senderId;
    StoreControls();
    ApplyStageSettingsRule(State(), slot_);
    TexTransformBlock& block = State().desc->*SlotFieldsOf(slot_).block;
    const std::int32_t kind = State().Slot(slot_).effectKind;
    if (State().desc->*SlotFieldsOf(slot_).stageSettings) {
        block.effectIndex = static_cast<std::uint32_t>(kind);
    }
    if (kind != shownKind_) {
        shownKind_ = kind;
        SetupEffectParamControls(static_cast<std::uint32_t>(kind));
    }
    UpdateSelector();
}

void CZMTextureEffects::SetupEffectParamControls(std::uint32_t effect) {
    std::uint32_t count = 0;
    const float* defaults = nullptr;
    const float* minimums = nullptr;
    const float* maximums = nullptr;
    if (ZVGetTexEffectInfo(effect, &count, &defaults, &minimums, &maximums) != base::kOk) {
        count = 0;
    }
    count = std::min<std::uint32_t>(count, kParamEdits.size());
    TexTransformBlock& block = State().desc->*SlotFieldsOf(slot_).block;
    for (std::uint32_t i = 0; i < kParamEdits.size(); ++i) {
        const bool used = i < count;
        EnableItem(kParamEdits[i], used);
        EnableItem(kParamLabels[i][0], used);
        EnableItem(kParamLabels[i][1], used);
        EnableItem(kParamFlags[i], i < kEffectFlagCount);
        if (!used) {
            continue;
        }
        float& value = block.effectParams[i];
        if (value < minimums[i] || value > maximums[i]) {
            value = defaults[i];
        }
        if (auto* edit = dynamic_cast<framework::CZFNumberEdit*>(GetItem(kParamEdits[i]))) {
            edit->SetRange({minimums[i], maximums[i]});
        }
    }
    for (std::size_t entry = 0; entry < kLabelsOfRow.size(); ++entry) {
        const std::uint32_t text =
            effect < kEffectTexts.size() ? kEffectTexts[effect][entry + 1] : 0;
        SetItemText(kLabelsOfRow[entry], text != 0 ? ui::LoadString(text) : std::string());
    }
    LoadControls();
}

}  // namespace matselector
