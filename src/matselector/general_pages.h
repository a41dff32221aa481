#pragma once
// The pages that edit the material as a whole: the general page switches the texture slots and
// the material's flags and holds its name, the colours page edits the lighting colours, the
// specular power and the opacity, and the mirror page the mirror strength.

#include <array>

#include "matselector/selector_page.h"

namespace matselector {

class CZMGeneral : public CZMPage {
  public:
    static constexpr std::uint32_t kIdTexture = 19057;
    static constexpr std::uint32_t kIdBumpMap = 19059;
    static constexpr std::uint32_t kIdReflectionMap = 19090;
    static constexpr std::uint32_t kIdMirror = 19038;
    static constexpr std::uint32_t kIdTemplate = 19091;
    static constexpr std::uint32_t kIdTwoSided = 19034;
    static constexpr std::uint32_t kIdObjectMode = 19092;
    static constexpr std::uint32_t kIdObjectTexture = 19245;
    static constexpr std::uint32_t kIdName = 19202;
    static constexpr std::uint32_t kIdNameLabel = 19209;

    CZMGeneral(MatSelectorEditState& state, std::uint32_t templateId);

  protected:
    bool OnInitDialog() override;
    void OnPageChanged(std::uint32_t senderId) override;

  private:
    void ApplyMirrorOpacityRule(bool mirrorBefore);
    void ApplyTemplateVisibility();
    // In object mode the three slot boxes name the layers; out of it, their template's texts.
    void LabelSlotBoxes(bool objectMode);

    std::array<std::string, 3> slotBoxTexts_;
};

class CZMColors : public CZMPage {
  public:
    static constexpr std::uint32_t kIdDiffuse = 19043;
    static constexpr std::uint32_t kIdAmbient = 19069;
    static constexpr std::uint32_t kIdEmissive = 19066;
    static constexpr std::uint32_t kIdSpecular = 19048;
    static constexpr std::uint32_t kIdAmbientOn = 19072;
    static constexpr std::uint32_t kIdEmissiveOn = 19068;
    static constexpr std::uint32_t kIdSpecularOn = 19049;
    static constexpr std::uint32_t kIdPower = 19064;
    static constexpr std::uint32_t kIdPowerSlider = 19058;
    static constexpr std::uint32_t kIdPowerLabel = 19086;
    static constexpr std::uint32_t kIdOpacity = 19085;
    static constexpr std::uint32_t kIdOpacitySlider = 19084;
    static constexpr std::uint32_t kIdOpacityLabel = 19200;
    static constexpr std::uint32_t kIdOpacityUnit = 19092;

    CZMColors(MatSelectorEditState& state, std::uint32_t templateId);
    bool ExchangeControlData(bool save, bool silent) override;

  protected:
    bool OnInitDialog() override;
    void OnPageChanged(std::uint32_t senderId) override;

  private:
    struct ColourSwitch;
    void AskAboutOpaqueTexture();
    void SwitchColour(const ColourSwitch& colourSwitch, std::uint32_t senderId);

    std::array<ColourF, 3> savedColours_{};
    std::array<gfx::ColorValue, 4> shownColours_{};
};

class CZMMirror : public CZMPage {
  public:
    static constexpr std::uint32_t kIdStrength = 19205;
    static constexpr std::uint32_t kIdStrengthSlider = 19201;
    static constexpr std::uint32_t kIdStrengthLabel = 19227;
    static constexpr std::uint32_t kIdUnused = 19228;

    CZMMirror(MatSelectorEditState& state, std::uint32_t templateId);

  protected:
    bool OnInitDialog() override;
};

}  // namespace matselector
