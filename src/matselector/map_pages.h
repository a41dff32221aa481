#pragma once
// The pages of the texture slots: each map page chooses the slot's image and its addressing and
// holds the slot's transform page; each effects page chooses the slot's texture effect and its
// parameters.

#include <memory>

#include "matselector/selector_page.h"

namespace matselector {

class CZMObjTransform;
class CZMTransform;

class CZMMapPage : public CZMPage {
  public:
    static constexpr std::uint32_t kIdFileName = 19140;
    static constexpr std::uint32_t kIdDisplayName = 19045;
    static constexpr std::uint32_t kIdBrowse = 19100;
    static constexpr std::uint32_t kIdEffectsOn = 19095;
    static constexpr std::uint32_t kIdPointFilter = 19033;
    static constexpr std::uint32_t kIdAddressU = 19037;
    static constexpr std::uint32_t kIdAddressV = 19039;
    static constexpr std::uint32_t kIdBorderColour = 19138;
    static constexpr std::uint32_t kIdBorderLabel = 19139;
    static constexpr std::uint32_t kIdTransformPlace = 19070;

    CZMMapPage(MatSelectorEditState& state, std::uint32_t templateId, TextureSlot slot);
    ~CZMMapPage() override;

    TextureSlot Slot() const { return slot_; }
    CZMTransform* TransformPage() const { return transform_.get(); }
    CZMObjTransform* ObjectTransformPage() const { return objectTransform_.get(); }
    // Takes a name as the browse button does: tested, then shown and applied; false (with a
    // message) when the engine cannot load it.
    bool ChooseName(const std::string& name, const std::string& displayName);

  protected:
    bool OnInitDialog() override;
    bool OnCommand(ui::CommandId id) override;
    void OnPageChanged(std::uint32_t senderId) override;
    // Loading shows the slot's names as the edit state holds them (a material loaded into the
    // dialog brings its own).
    bool ExchangeControlData(bool save, bool silent) override;
    // The page's own rules between storing and the slot's rules.
    virtual void ApplyPageRules(std::uint32_t senderId) { (void)senderId; }
    TexTransformBlock& Block() const;
    SlotEditState& SlotState() const { return State().Slot(slot_); }

  private:
    void OnNameEditFinished();
    void TakeTypedName(bool displayChanged);
    void EnableBorderColour();
    void Browse();

    TextureSlot slot_;
    std::unique_ptr<CZMTransform> transform_;
    std::unique_ptr<CZMObjTransform> objectTransform_;  // the object texture's instead
    std::string fileNameText_;
    std::string displayNameText_;
    bool takingName_ = false;
};

class CZMTexture : public CZMMapPage {
  public:
    static constexpr std::uint32_t kIdKeepColour = 19097;
    static constexpr std::uint32_t kIdOpaqueTexture = 19032;

    CZMTexture(MatSelectorEditState& state, std::uint32_t templateId);

  protected:
    // 19033 shows only while the opaque-texture flag is clear, from the start on.
    bool ExchangeControlData(bool save, bool silent) override;
    void ApplyPageRules(std::uint32_t senderId) override;
};

class CZMBumpmap : public CZMMapPage {
  public:
    static constexpr std::uint32_t kIdFromTexture = 19061;
    static constexpr std::uint32_t kIdLayerMultiplies = 19207;
    static constexpr std::uint32_t kIdStrength = 19081;
    static constexpr std::uint32_t kIdStrengthSlider = 19080;
    static constexpr std::uint32_t kIdStrengthLabel = 19082;

    CZMBumpmap(MatSelectorEditState& state, std::uint32_t templateId);

  protected:
    bool OnInitDialog() override;
    void ApplyPageRules(std::uint32_t senderId) override;

  private:
    void ApplyObjectMode();
    void EnableByBumpSource();
    framework::CZFUFloatEdit* strengthEdit_ = nullptr;
    bool objectModeShown_ = false;
};

class CZMReflectionmap : public CZMMapPage {
  public:
    static constexpr std::uint32_t kIdAdditive = 19036;
    static constexpr std::uint32_t kIdAdditiveLabel = 19219;
    static constexpr std::uint32_t kIdOverlay = 19208;
    static constexpr std::uint32_t kIdOverlayLabel = 19224;
    static constexpr std::uint32_t kIdStrength = 19078;
    static constexpr std::uint32_t kIdStrengthSlider = 19076;

    CZMReflectionmap(MatSelectorEditState& state, std::uint32_t templateId);

  protected:
    bool OnInitDialog() override;
    void ApplyPageRules(std::uint32_t senderId) override;

  private:
    void ApplyObjectMode();
};

// The object texture: a model file or an object of the object library, with two flags of the
// description and the value that the second one switches on.
class CZMObjTexture : public CZMMapPage {
  public:
    static constexpr std::uint32_t kIdTileRelief = 19247;
    static constexpr std::uint32_t kIdFactorOn = 19249;
    static constexpr std::uint32_t kIdReliefHeight = 19250;

    CZMObjTexture(MatSelectorEditState& state, std::uint32_t templateId);

  protected:
    bool OnInitDialog() override;
    void ApplyPageRules(std::uint32_t senderId) override;
};

class CZMTextureEffects : public CZMPage {
  public:
    static constexpr std::uint32_t kIdEffect = 19101;
    static constexpr std::uint32_t kIdValue = 19127;
    static constexpr std::uint32_t kIdPingPong = 19051;

    CZMTextureEffects(MatSelectorEditState& state, std::uint32_t templateId,
                      TextureSlot slot = TextureSlot::kTexture);

  protected:
    bool OnInitDialog() override;
    void OnPageChanged(std::uint32_t senderId) override;
    // Loading shows the labels of the effect that the edit state holds.
    bool ExchangeControlData(bool save, bool silent) override;

  private:
    void SetupEffectParamControls(std::uint32_t effect);

    TextureSlot slot_;
    std::int32_t shownKind_ = -1;
};

class CZMBumpmapEffects : public CZMTextureEffects {
  public:
    CZMBumpmapEffects(MatSelectorEditState& state, std::uint32_t templateId)
        : CZMTextureEffects(state, templateId, TextureSlot::kBumpMap) {}
};

class CZMReflectionmapEffects : public CZMTextureEffects {
  public:
    CZMReflectionmapEffects(MatSelectorEditState& state, std::uint32_t templateId)
        : CZMTextureEffects(state, templateId, TextureSlot::kReflectionMap) {}
};

class CZMObjTextureEffects : public CZMTextureEffects {
  public:
    CZMObjTextureEffects(MatSelectorEditState& state, std::uint32_t templateId)
        : CZMTextureEffects(state, templateId, TextureSlot::kObjectTexture) {}
};

}  // namespace matselector
