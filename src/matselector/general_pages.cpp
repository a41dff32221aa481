#include "matselector/general_pages.h"

#include <algorithm>

#include "framework/app.h"
#include "geometry2d/unit_table.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace matselector {

namespace {

// Features of the application that the pages ask about.
constexpr std::uint32_t kFeatureMirror = 133;
constexpr std::uint32_t kFeatureObjectMode = 273;
constexpr std::uint32_t kFeatureMirrorKeepsOpacity = 289;
constexpr std::uint32_t kFeatureObjectTexture = 363;
// The unit of fractions shown as percentages.
constexpr std::uint32_t kUnitPercent = 15;

bool Feature(std::uint32_t id) {
    return framework::ZFIsFeatureAvailable(id);
}

// The slot boxes with the names of the layers they switch in object mode.
struct SlotBoxLabel {
    std::uint32_t boxId;
    std::uint32_t layerText;
};
constexpr std::array<SlotBoxLabel, 3> kSlotBoxLabels = {{
    {CZMGeneral::kIdTexture, res::str::MatSelSlotLayerBase},
    {CZMGeneral::kIdBumpMap, res::str::MatSelSlotLayerMiddle},
    {CZMGeneral::kIdReflectionMap, res::str::MatSelSlotLayerTop},
}};

}  // namespace

// --- General ---------------------------------------------------------------------------------

CZMGeneral::CZMGeneral(MatSelectorEditState& state, std::uint32_t templateId)
    : CZMPage(state, templateId) {
    const std::uint32_t mask = state.pageMask;
    MaterialDesc& desc = *state.desc;
    AddCheckBox(kIdTexture, State().Slot(TextureSlot::kTexture).present);
    if ((mask & kPageBumpMap) != 0) {
        AddCheckBox(kIdBumpMap, State().Slot(TextureSlot::kBumpMap).present);
    } else {
        DeleteControlOnInit(kIdBumpMap);
    }
    if ((mask & kPageReflectionMap) != 0) {
        AddCheckBox(kIdReflectionMap, State().Slot(TextureSlot::kReflectionMap).present);
    } else {
        DeleteControlOnInit(kIdReflectionMap);
    }
    if (Feature(kFeatureMirror) && (mask & kPageMirror) != 0) {
        AddCheckBox(kIdMirror, desc.transparent);
    } else {
        DeleteControlOnInit(kIdMirror);
    }
    AddCheckBox(kIdTemplate, desc.hasTemplateRules);
    AddCheckBox(kIdTwoSided, desc.twoSided);
    if (Feature(kFeatureObjectMode) && (mask & kPageObjectMode) != 0) {
        AddCheckBox(kIdObjectMode, desc.layered);
    } else {
        DeleteControlOnInit(kIdObjectMode);
    }
    if (Feature(kFeatureObjectTexture) && (mask & kPageObjectTexture) != 0) {
        AddCheckBox(kIdObjectTexture, State().Slot(TextureSlot::kObjectTexture).present);
    } else {
        DeleteControlOnInit(kIdObjectTexture);
    }
    if (state.namedMode) {
        AddStringEdit(kIdName, State().materialName);
    } else {
        DeleteControlsOnInit({kIdName, kIdNameLabel});
    }
}

bool CZMGeneral::OnInitDialog() {
    const bool result = CZMPage::OnInitDialog();
    for (std::size_t i = 0; i < kSlotBoxLabels.size(); ++i) {
        slotBoxTexts_[i] = ItemText(kSlotBoxLabels[i].boxId);
    }
    if (Desc().layered) {
        LabelSlotBoxes(true);
    }
    ApplyTemplateVisibility();
    EnableItem(kIdTwoSided, (State().pageMask & kPageExtraFlag) != 0);
    return result;
}

void CZMGeneral::LabelSlotBoxes(bool objectMode) {
    for (std::size_t i = 0; i < kSlotBoxLabels.size(); ++i) {
        const SlotBoxLabel& label = kSlotBoxLabels[i];
        if (ItemWidget(label.boxId) != nullptr) {
            SetItemText(label.boxId,
                        objectMode ? ui::LoadString(label.layerText) : slotBoxTexts_[i]);
        }
    }
}

void CZMGeneral::ApplyTemplateVisibility() {
    switch (State().startMode) {
        case kStartClearsTemplate:
            ShowItem(kIdTemplate, false);
            break;
        case kStartKeepsTemplate:
            ShowItem(kIdTemplate, true);
            EnableItem(kIdTemplate, true);
            break;
        case kStartSetsTemplate:
            ShowItem(kIdTemplate, true);
            EnableItem(kIdTemplate, false);
            break;
        default:
            break;
    }
}

void CZMGeneral::OnPageChanged(std::uint32_t senderId) {
    MaterialDesc& desc = Desc();
    const bool objectModeBefore = desc.layered;
    const bool mirrorBefore = desc.transparent;
    StoreControls();
    MatSelectorEditState& state = State();
    bool& texture = state.Slot(TextureSlot::kTexture).present;
    bool& bump = state.Slot(TextureSlot::kBumpMap).present;
    bool& reflection = state.Slot(TextureSlot::kReflectionMap).present;
    const bool objectModeChanged = senderId == kIdObjectMode && desc.layered != objectModeBefore;
    if (objectModeChanged) {
        LabelSlotBoxes(desc.layered);
        bump = false;
        reflection = false;
    }
    // In object mode the slots stack: a map needs the ones below it.
    if (desc.layered) {
        if (senderId == kIdTexture && !texture) {
            bump = reflection = false;
        } else if (senderId == kIdBumpMap) {
            texture = texture || bump;
            reflection = reflection && bump;
        } else if (senderId == kIdReflectionMap && reflection) {
            bump = texture = true;
        }
    }
    ApplyMirrorOpacityRule(mirrorBefore);
    WriteSlotNames(state);
    LoadControls();
    if (objectModeChanged && state.host != nullptr) {
        state.host->RebuildBands();
    }
    UpdateSelector();
    if (desc.transparent != mirrorBefore && state.host != nullptr) {
        state.host->RebuildPreviewScene();
    }
}

// Where a mirror cannot be see-through, switching it on makes the material opaque.
void CZMGeneral::ApplyMirrorOpacityRule(bool mirrorBefore) {
    if (Feature(kFeatureMirrorKeepsOpacity) || mirrorBefore || !Desc().transparent) {
        return;
    }
    Desc().colours.diffuse.a = 1.0f;
    State().opacity = 1.0f;
    PackDiffuseColor(State());
}

// --- Colours ---------------------------------------------------------------------------------

// A colour that its check box switches off and on again.
struct CZMColors::ColourSwitch {
    std::uint32_t checkId;
    std::uint8_t MatSelectorEditState::*on;
    ColourF MaterialColours::*colour;
    std::size_t savedIndex;
    // What the colour takes when it is switched on with no colour saved to put back: that
    // colour of the material, or white where there is none.
    ColourF MaterialColours::*fallback;
};

namespace {

struct ColourButton {
    std::uint32_t buttonId;
    ColourF MaterialColours::*colour;
};
constexpr std::array<ColourButton, 4> kColourButtons = {{
    {CZMColors::kIdDiffuse, &MaterialColours::diffuse},
    {CZMColors::kIdAmbient, &MaterialColours::ambient},
    {CZMColors::kIdEmissive, &MaterialColours::emissive},
    {CZMColors::kIdSpecular, &MaterialColours::specular},
}};

constexpr float kPowerMinimum = 1.0f;
constexpr float kPowerMaximum = 100.0f;

}  // namespace

CZMColors::CZMColors(MatSelectorEditState& state, std::uint32_t templateId)
    : CZMPage(state, templateId) {
    MaterialColours& colours = state.desc->colours;
    colours.power = std::clamp(colours.power, kPowerMinimum, kPowerMaximum);
    for (std::size_t i = 0; i < kColourButtons.size(); ++i) {
        AddColorPickButton(kColourButtons[i].buttonId, shownColours_[i]);
    }
    AddCheckBoxEx(kIdAmbientOn, state.ambientOn, {kIdAmbient});
    AddCheckBoxEx(kIdEmissiveOn, state.emissiveOn, {kIdEmissive});
    AddCheckBoxEx(kIdSpecularOn, state.specularOn,
                  {kIdSpecular, kIdPowerSlider, kIdPower, kIdPowerLabel});
    AddFloatEdit(kIdPower, colours.power, 2, {0.0, 100.0}, kIdPowerSlider)->SetUpdateDelay(0);
    AddUnitFloatEdit(kIdOpacity, state.opacity, kUnitPercent, {0.0, 1.0}, kIdOpacitySlider)
        ->SetUpdateDelay(0);
}

bool CZMColors::OnInitDialog() {
    const bool result = CZMPage::OnInitDialog();
    SetItemText(kIdOpacityUnit, geometry2d::BuildUnitTable(kUnitPercent).shortText);
    return result;
}

// The colour buttons show float colours of their own, which follow the description's. A
// swatch shows the colour opaque: the opacity is the diffuse alpha's, set apart, and a colour
// switched off (all zeros) shows as black, not as nothing.
bool CZMColors::ExchangeControlData(bool save, bool silent) {
    MaterialColours& colours = Desc().colours;
    if (!save) {
        for (std::size_t i = 0; i < kColourButtons.size(); ++i) {
            const ColourF& colour = colours.*kColourButtons[i].colour;
            shownColours_[i] = {colour.r, colour.g, colour.b, 1.0f};
        }
    }
    const bool result = CZMPage::ExchangeControlData(save, silent);
    if (save) {
        for (std::size_t i = 0; i < kColourButtons.size(); ++i) {
            const gfx::ColorValue& shown = shownColours_[i];
            ColourF& colour = colours.*kColourButtons[i].colour;
            colour = {shown.r, shown.g, shown.b, colour.a};
        }
    }
    const bool opacityEditable = !Desc().transparent || Feature(kFeatureMirrorKeepsOpacity);
    for (std::uint32_t id : {kIdOpacityLabel, kIdOpacity, kIdOpacityUnit, kIdOpacitySlider}) {
        EnableItem(id, opacityEditable);
    }
    return result;
}

void CZMColors::OnPageChanged(std::uint32_t senderId) {
    static constexpr ColourSwitch kSwitches[] = {
        {kIdAmbientOn, &MatSelectorEditState::ambientOn, &MaterialColours::ambient, 0,
         &MaterialColours::diffuse},
        {kIdEmissiveOn, &MatSelectorEditState::emissiveOn, &MaterialColours::emissive, 1,
         &MaterialColours::diffuse},
        {kIdSpecularOn, &MatSelectorEditState::specularOn, &MaterialColours::specular, 2, nullptr},
    };
    StoreControls();
    MatSelectorEditState& state = State();
    Desc().colours.diffuse.a = state.opacity;
    PackDiffuseColor(state);
    if (senderId == kIdOpacity && Desc().alphaTest && state.opacity != 1.0f) {
        AskAboutOpaqueTexture();
    }
    for (const ColourSwitch& colourSwitch : kSwitches) {
        SwitchColour(colourSwitch, senderId);
    }
    LoadControls();
    UpdateSelector();
}

// An opaque texture and a see-through colour exclude each other: the user chooses.
void CZMColors::AskAboutOpaqueTexture() {
    if (ui::MessageBox(this, res::str::MatSelOpacityExcludesOpaqueTexture,
                       ui::kMbOkCancel | ui::kMbIconInformation | ui::kMbHelp,
                       res::str::MatSelOpacityExcludesOpaqueTexture) == ui::kIdOk) {
        Desc().alphaTest = false;
    } else {
        State().opacity = 1.0f;
        Desc().colours.diffuse.a = 1.0f;
        PackDiffuseColor(State());
    }
}

void CZMColors::SwitchColour(const ColourSwitch& colourSwitch, std::uint32_t senderId) {
    ColourF& colour = Desc().colours.*colourSwitch.colour;
    const bool fromThisBox = senderId == colourSwitch.checkId;
    if (!(State().*colourSwitch.on)) {
        if (fromThisBox) {
            savedColours_[colourSwitch.savedIndex] = colour;
        }
        colour = ColourF{};
    } else if (fromThisBox) {
        colour = savedColours_[colourSwitch.savedIndex];
        // A black colour reads as switched off: the choice would not outlive the dialog.
        if (!ColourIsOn(colour)) {
            const ColourF* fallback = colourSwitch.fallback != nullptr
                                          ? &(Desc().colours.*colourSwitch.fallback)
                                          : nullptr;
            colour = fallback != nullptr && ColourIsOn(*fallback) ? *fallback
                                                                  : ColourF{1.0f, 1.0f, 1.0f, 1.0f};
        }
    }
}

// --- Mirror ----------------------------------------------------------------------------------

CZMMirror::CZMMirror(MatSelectorEditState& state, std::uint32_t templateId)
    : CZMPage(state, templateId) {
    AddUnitFloatEdit(kIdStrength, state.desc->transparency, kUnitPercent, {0.0, 1.0},
                     kIdStrengthSlider)
        ->SetUpdateDelay(0);
    DeleteControlOnInit(kIdUnused);
}

bool CZMMirror::OnInitDialog() {
    const bool result = CZMPage::OnInitDialog();
    SetItemText(kIdStrengthLabel, ui::LoadString(res::str::MatSelMirrorStrength));
    return result;
}

}  // namespace matselector
