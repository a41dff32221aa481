#pragma once
// The light manager: the side panel's editor of the scene's lamps and of the standard lights of
// the light group shown. The user picks a lamp (or a standard light) of the group, edits its
// type, colours, position, direction, cone, attenuation, glow and flare, and sees each change
// at once; new lamps are made in the group shown, and a lamp outside it can join it. The light
// positioning tool moves the light to a clicked point.

#include <cstdint>

#include "converter/tools/light_pos_tool.h"
#include "engine/render/light.h"
#include "engine_client/handles.h"
#include "framework/dialog_impl.h"
#include "platform/math/types.h"

namespace converter {

class CExtLampNoCB;
class CPlayerControl;
class Ck4vConvChildView;
class Ck4vConversionJob;
struct LightGizmoSource;

class CLightManagerDlg : public framework::CZFDialogImpl, public ILightPlacement {
  public:
    enum : std::uint32_t {
        kIdType = 645,
        kIdDiffuseOn = 646,
        kIdSpecularOn = 647,
        kIdAmbientOn = 648,
        kIdDiffuse = 649,
        kIdSpecular = 650,
        kIdAmbient = 651,
        kIdShadowLight = 652,
        kIdShadowStrength = 653,
        kIdShadowStrengthLabel = 654,
        kIdShadowStrengthSlider = 657,
        kIdRange = 658,
        kIdAttenuationKind = 659,
        kIdRangeSlider = 660,
        kIdOuterAngle = 661,
        kIdOuterAngleSlider = 662,
        kIdSoftEdge = 663,
        kIdInnerAngle = 664,
        kIdInnerAngleSlider = 665,
        kIdFalloffSlider = 666,
        kIdFalloff = 667,
        kIdInnerAngleLabel = 671,
        kIdFalloffLabel = 672,
        kIdGlowKind = 674,
        kIdGlowSize = 676,
        kIdFlareKind = 677,
        kIdFlareSize = 680,
        kIdAttenuation0 = 700,
        kIdAttenuation1 = 701,
        kIdAttenuation2 = 702,
        kIdIntensity = 707,
        kIdIntensitySlider = 708,
        kIdFlareIntensity = 710,
        kIdGlowAlpha = 711,
        kIdGroupFirst = 821,
        kIdGroupFourth = 824,
        kIdLamp = 1166,
        kIdDelete = 1167,
        kIdX = 1168,
        kIdY = 1169,
        kIdZ = 1170,
        kIdPlaceByClick = 1171,
        kIdAzimuth = 1172,
        kIdElevation = 1173,
        kIdLiveUpdate = 1313,
        kIdAzimuthSlider = 2172,
        kIdElevationSlider = 2173,
    };

    // The dialog edits the job's lamps and light table for the view, starting in the group;
    // with groupRadios the lamp's group can be chosen by the radio buttons.
    CLightManagerDlg(Ck4vConversionJob* job, Ck4vConvChildView* view, std::uint32_t group,
                     bool groupRadios, ui::Window* parent = nullptr);
    ~CLightManagerDlg() override;

    // The combo's choice: a lamp (0 and up), a standard light (-1 - k) or none (-5001).
    std::int32_t Selection() const { return selection_; }
    std::uint32_t Group() const { return group_; }
    // The light edited; null while none is chosen.
    Light_* EditedLight() const { return light_.Get(); }
    const LightDesc& Description() const { return desc_; }
    CExtLampNoCB* LampCombo() const { return lampCombo_; }
    // What the view's frames need for the light's gizmo.
    LightGizmoSource GizmoSource() const;

    // Shows the light group's lights; the choice starts afresh.
    void SetGroup(std::uint32_t group);
    // The combo's choice: a new choice is taken as if the user made it.
    void UpdateControls();
    // A new lamp of a default light in the group shown.
    void ResetLight();
    void OnDeleteLight();
    void SetPositionFromPick(math::Vec3 hitPoint) override;

  protected:
    bool OnInitDialog() override;
    void OnControlChanged(std::uint32_t id) override;
    // A colour picked on a colour button.
    void OnUpdateDisplay(ui::WParam sender, ui::LParam value) override;

  private:
    void RegisterControls();
    // Takes what the user changed, by the control that changed it.
    void ApplyControlChange(std::uint32_t id);
    void EnableControls(bool enable);
    // Takes the light of the choice; false when there is none.
    bool TakeChosenLight();
    // Asks whether a lamp outside the group shown joins it.
    void OfferGroupToLamp(std::size_t lamp);
    void ReadDescription();
    // The light's placement from the position and direction of the description.
    void ApplyPlacement();
    void ApplyDescription();
    void MoveLampToRadioGroup();
    // The shown picture follows the edited light.
    void ShowChange();
    void Refill(std::int32_t selection);
    void SelectNone();

    Ck4vConversionJob* job_;
    Ck4vConvChildView* view_;
    CExtLampNoCB* lampCombo_ = nullptr;
    zoruvis::zvhLightWrapper light_;
    math::Vec3 pointInFront_;
    LightDesc desc_;
    std::uint32_t lightType_ = 1;
    std::uint32_t groupMask_ = 0;
    std::int32_t radioGroup_ = 0;
    std::int32_t selection_ = -5001;
    math::Vec3 position_;
    float azimuth_ = 0;
    float elevation_ = 0;
    std::uint32_t group_;
    bool groupRadios_;
    std::uint8_t liveUpdate_ = 1;
};

// The angles of a direction: azimuth about z from x (0 to 2 pi), elevation above the xy plane.
struct LightAngles {
    float azimuth;
    float elevation;
};
LightAngles DirectionToAngles(math::Vec3 direction);
math::Vec3 AnglesToDirection(float azimuth, float elevation);

}  // namespace converter
