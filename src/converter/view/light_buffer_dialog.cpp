#include "converter/view/light_buffer_dialog.h"

#include "converter/document/light_buffer_options.h"
#include "converter/view/light_combos.h"
#include "engine/render/light_rig.h"
#include "platform/base/profile.h"
#include "resources/ids.h"

namespace converter {

namespace {

constexpr const char* kSection = "Light Buf Options";
constexpr std::uint32_t kPercentUnit = 15;
constexpr framework::CZFNumberEdit::Range kUnitRange{0.0, 1.0};
constexpr std::uint32_t kDefaultOnWhat = 3;

int Thousandths(float value) {
    return static_cast<int>(value * 1000.0f);
}

}  // namespace

CdlgLightBufProps::CdlgLightBufProps(ZVLightBufferOptions& options, std::uint32_t& flags,
                                     base::Profile* profile, ui::Window* parent)
    : CZFDialogImpl(res::dlg::ConvLightBufferPage, parent),
      options_(options),
      flags_(flags),
      profile_(profile),
      startGroup_(flags & kLightBufferStartGroupMask),
      switchA_((flags & kLightBufferSwitchA) != 0 ? 1 : 0),
      switchB_((flags & kLightBufferSwitchB) != 0 ? 1 : 0) {
    AddControl(std::make_unique<CVocabularyComboBox<std::uint32_t>>(
                   options_.onWhat, kShadowsOnWhatEntries, kDefaultOnWhat),
               kIdOnWhat);
    AddControl(std::make_unique<CVocabularyComboBox<std::uint32_t>>(options_.resolution,
                                                                    kShadowBufferResolutionEntries),
               kIdResolution);
    AddUnitFloatEdit(kIdIntensity, options_.intensity, kPercentUnit, kUnitRange,
                     kIdIntensitySlider);
    AddCheckBoxEx(kIdAmbientOcclusion, options_.ambientOcclusion,
                  {kIdRendererSwitchB, kIdAmbientLabel, kIdAmbientIntensity, kIdAmbientSlider,
                   kIdAmbientNote});
    AddUnitFloatEdit(kIdAmbientIntensity, options_.ambientIntensity, kPercentUnit, kUnitRange,
                     kIdAmbientSlider);
    AddControl(std::make_unique<CVocabularyComboBox<std::uint32_t>>(startGroup_, kStartViewEntries),
               kIdStartGroup);
    AddCheckBox(kIdRendererSwitchA, switchA_);
    AddCheckBox(kIdRendererSwitchB, switchB_);
    Commands().On(kIdStoreDefaults, [this] { OnStoreDefaults(); });
}

bool CdlgLightBufProps::ValidateControls() {
    if (!CZFDialogImpl::ValidateControls()) {
        return false;
    }
    flags_ = (startGroup_ & kLightBufferStartGroupMask) |
             (switchA_ != 0 ? kLightBufferSwitchA : 0) | (switchB_ != 0 ? kLightBufferSwitchB : 0);
    return true;
}

void CdlgLightBufProps::OnStoreDefaults() {
    if (profile_ == nullptr || !ValidateControls()) {
        return;
    }
    if (ui::MessageBox(this, res::str::ConvLightBufferStoreDefaults,
                       ui::kMbYesNo | ui::kMbIconQuestion,
                       res::str::ConvLightBufferStoreDefaults) != ui::kIdYes) {
        return;
    }
    StoreLightBufferDefaults(*profile_, options_, flags_);
}

bool StoreLightBufferDefaults(base::Profile& profile, const ZVLightBufferOptions& options,
                              std::uint32_t flags) {
    bool stored = profile.SetInt(kSection, "Flags", static_cast<int>(flags));
    stored &= profile.SetInt(kSection, "OnWhat", static_cast<int>(options.onWhat));
    stored &= profile.SetInt(kSection, "Resolution", static_cast<int>(options.resolution));
    stored &= profile.SetInt(kSection, "Ambient Occlusion", options.ambientOcclusion != 0 ? 1 : 0);
    stored &= profile.SetInt(kSection, "Intensity", Thousandths(options.intensity));
    stored &= profile.SetInt(kSection, "Ambient Intensity", Thousandths(options.ambientIntensity));
    return stored;
}

CdlgLightBufOptions::CdlgLightBufOptions(ZVLightBufferOptions& options, std::uint32_t& flags,
                                         base::Profile* profile, ui::Window* parent)
    : CZFContainerDlg(framework::CTempContainerDlg::kTemplateId, parent),
      page_(options, flags, profile) {}

CdlgLightBufOptions::~CdlgLightBufOptions() {
    Destroy();
}

void CdlgLightBufOptions::AddPages() {
    if (page_.CreateChild(&Container())) {
        AddPage(&page_, res::str::ConvLightBufferCaption);
        // The dialog takes the page's size.
        PostAdjustContainer(false, true);
    }
}

bool CdlgLightBufOptions::IsLayoutButton(std::uint32_t id) {
    return id == ui::kIdOk || id == ui::kIdCancel;
}

}  // namespace converter
