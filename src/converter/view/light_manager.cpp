#include "converter/view/light_manager.h"

#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "converter/document/conversion_job.h"
#include "converter/player/player_control.h"
#include "converter/view/frame_gizmos.h"
#include "converter/view/light_combos.h"
#include "converter/view/view.h"
#include "engine/zv_api.h"
#include "platform/base/format.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

constexpr std::uint32_t kMetres = 5;
constexpr std::uint32_t kDegrees = 12;
constexpr std::uint32_t kPercent = 15;
constexpr double kWidestCone = 3.0543263;  // 175 degrees
constexpr float kFullTurn = 2.0f * std::numbers::pi_v<float>;
constexpr float kQuarterTurn = 0.5f * std::numbers::pi_v<float>;
constexpr std::uint32_t kLetteredGroups = 3;
constexpr std::uint32_t kGroupRadios = 4;

using Range = framework::CZFNumberEdit::Range;

bool IsGroupRadio(std::uint32_t id) {
    return id >= CLightManagerDlg::kIdGroupFirst && id <= CLightManagerDlg::kIdGroupFourth;
}

std::uint32_t LowestGroup(std::uint32_t mask) {
    for (std::uint32_t group = 0; group < kLetteredGroups; ++group) {
        if ((mask & (1u << group)) != 0) {
            return group;
        }
    }
    return 0;
}

// Per standard light of the group: whether the light table holds it.
std::vector<std::uint32_t> PresentStandardLights(const Ck4vConversionJob& job,
                                                 std::uint32_t group) {
    std::vector<std::uint32_t> present(kStandardLightsPerGroup, 0);
    for (std::size_t k = 0; k < present.size(); ++k) {
        present[k] = job.HasLight(group, k) ? 1 : 0;
    }
    return present;
}

}  // namespace

LightAngles DirectionToAngles(math::Vec3 direction) {
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y +
                                   direction.z * direction.z);
    if (length <= 0) {
        return {0, 0};
    }
    float azimuth = std::atan2(direction.y, direction.x);
    if (azimuth < 0) {
        azimuth += kFullTurn;
    }
    return {azimuth, std::asin(std::clamp(direction.z / length, -1.0f, 1.0f))};
}

math::Vec3 AnglesToDirection(float azimuth, float elevation) {
    return {std::cos(elevation) * std::cos(azimuth), std::cos(elevation) * std::sin(azimuth),
            std::sin(elevation)};
}

CLightManagerDlg::CLightManagerDlg(Ck4vConversionJob* job, Ck4vConvChildView* view,
                                   std::uint32_t group, bool groupRadios, ui::Window* parent)
    : CZFDialogImpl(res::dlg::ConvLightManagerDialog, parent),
      job_(job),
      view_(view),
      group_(group),
      groupRadios_(groupRadios) {
    ZVInitLightDesc(&desc_);
    RegisterControls();
    LampListState& state = lampCombo_->State();
    state.showGroups = true;
    state.selectFirst = true;
    state.groupMask = 1u << group_;
    if (job_ != nullptr) {
        state.standardLights = PresentStandardLights(*job_, group_);
    }
}

CLightManagerDlg::~CLightManagerDlg() {
    if (view_ != nullptr) {
        view_->ReleaseLightManager(this);
    }
    Destroy();
}

void CLightManagerDlg::RegisterControls() {
    lampCombo_ =
        AddControl(std::make_unique<CExtLampNoCB>(selection_, job_), kIdLamp, kNotInProfile);
    AddControl(std::make_unique<CVocabularyComboBox<std::uint32_t>>(lightType_, kLightTypeEntries),
               kIdType);
    AddCheckBoxEx(kIdDiffuseOn, desc_.diffuseOn, {kIdDiffuse});
    AddCheckBoxEx(kIdSpecularOn, desc_.specularOn, {kIdSpecular});
    AddCheckBoxEx(kIdAmbientOn, desc_.ambientOn, {kIdAmbient});
    AddColorPickButton(kIdDiffuse, desc_.light.diffuse);
    AddColorPickButton(kIdSpecular, desc_.light.specular);
    AddColorPickButton(kIdAmbient, desc_.light.ambient);
    AddFloatEdit(kIdIntensity, desc_.intensity, 2, Range{0.1, 10.0}, kIdIntensitySlider);
    AddUnitFloatEdit(kIdX, position_.x, kMetres);
    AddUnitFloatEdit(kIdY, position_.y, kMetres);
    AddUnitFloatEdit(kIdZ, position_.z, kMetres);
    AddAngleEdit(kIdAzimuth, azimuth_, kIdAzimuthSlider);
    // From straight down to straight up.
    AddAngleEdit(kIdElevation, elevation_, kIdElevationSlider)
        ->SetRange({-kQuarterTurn, kQuarterTurn});
    AddUnitFloatEdit(kIdRange, desc_.light.range, kMetres, Range{0.0, 1000.0}, kIdRangeSlider);
    AddControl(std::make_unique<CVocabularyComboBox<std::uint32_t>>(desc_.attenuationKind,
                                                                    kAttenuationEntries),
               kIdAttenuationKind);
    for (auto [id, term] : {std::pair{kIdAttenuation0, &desc_.light.attenuation0},
                            std::pair{kIdAttenuation1, &desc_.light.attenuation1},
                            std::pair{kIdAttenuation2, &desc_.light.attenuation2}}) {
        AddFloatEdit(id, *term, 2, Range{-10.0, 10.0});
    }
    AddUnitFloatEdit(kIdOuterAngle, desc_.light.phi, kDegrees, Range{0.0, kWidestCone},
                     kIdOuterAngleSlider);
    AddCheckBoxEx(kIdSoftEdge, desc_.softSpotEdge,
                  {kIdInnerAngleLabel, kIdInnerAngle, kIdInnerAngleSlider, kIdFalloffLabel,
                   kIdFalloff, kIdFalloffSlider});
    AddUnitFloatEdit(kIdInnerAngle, desc_.light.theta, kDegrees, Range{0.0, kWidestCone},
                     kIdInnerAngleSlider);
    AddUnitFloatEdit(kIdFalloff, desc_.light.falloff, kPercent, Range{0.0, 1.0}, kIdFalloffSlider);
    AddControl(std::make_unique<CVocabularyComboBox<std::uint32_t>>(desc_.glowKind, kGlowEntries),
               kIdGlowKind);
    AddUnitFloatEdit(kIdGlowSize, desc_.glowSize, kMetres, Range{0.0, 100.0});
    AddFloatEdit(kIdGlowAlpha, desc_.glowAlpha, 2, Range{0.01, 1.0});
    AddControl(std::make_unique<CVocabularyComboBox<std::uint32_t>>(desc_.flareKind, kFlareEntries),
               kIdFlareKind);
    AddUnitFloatEdit(kIdFlareSize, desc_.flareSize, kMetres, Range{0.0, 100.0});
    AddFloatEdit(kIdFlareIntensity, desc_.flareIntensity, 2, Range{0.01, 1.0});
    AddCheckBoxEx(kIdShadowLight, desc_.castsShadows, 1,
                  {kIdShadowStrengthLabel, kIdShadowStrength, kIdShadowStrengthSlider});
    AddFloatEdit(kIdShadowStrength, desc_.shadowSharpness, 1, Range{0.0, 1.0},
                 kIdShadowStrengthSlider);
    AddCheckBox(kIdLiveUpdate, liveUpdate_);
    if (groupRadios_) {
        for (std::uint32_t k = 0; k < kGroupRadios; ++k) {
            AddRadioButton(kIdGroupFirst + k, radioGroup_, k);
        }
    } else {
        DeleteControlsOnInit({kIdGroupFirst, kIdGroupFirst + 1, kIdGroupFirst + 2, kIdGroupFourth});
    }
    OnMessageId(framework::EditFocusChangedMessage(), [this](ui::WParam w, ui::LParam gained) {
        if (gained != 0) {
            return ui::LResult{0};  // a value is taken when the field is left
        }
        for (std::uint32_t id : ItemIds()) {
            if (GetItem(id) == reinterpret_cast<ui::Window*>(w)) {
                ApplyControlChange(id);
            }
        }
        return ui::LResult{0};
    });
    Commands().On(kIdDelete, [this] { OnDeleteLight(); });
    Commands().On(kIdPlaceByClick, [this] {
        if (view_ != nullptr && light_.IsValid()) {
            view_->StartLightPosTool(this);
        }
    });
}

bool CLightManagerDlg::OnInitDialog() {
    const bool focus = CZFDialogImpl::OnInitDialog();
    if (view_ != nullptr) {
        view_->AttachLightManager(this);
    }
    EnableControls(false);
    UpdateControls();
    if (selection_ <= kLampNew && job_ != nullptr) {
        const std::string question = ui::LoadString(res::str::ConvLampAskFirst) + "\n" +
                                     ui::LoadString(res::str::ConvLampAskFirstMore);
        if (ui::MessageBox(this, question, ui::kMbYesNo | ui::kMbIconQuestion, {},
                           res::str::ConvLightAskDelete) == ui::kIdYes) {
            ResetLight();
        }
    }
    return focus;
}

LightGizmoSource CLightManagerDlg::GizmoSource() const {
    LightGizmoSource source;
    source.selection = selection_;
    source.light = light_.Get();
    source.shown = Exists() && IsDialogVisible();
    source.desc = desc_.light;
    source.anchor = pointInFront_;
    return source;
}

void CLightManagerDlg::EnableControls(bool enable) {
    for (std::uint32_t id : ItemIds()) {
        if (id != kIdLamp) {
            EnableItem(id, enable);
        }
    }
    // Three groups: the fourth button has none to stand for.
    EnableItem(kIdGroupFourth, false);
}

void CLightManagerDlg::SelectNone() {
    selection_ = kLampNone;
    light_.Release();
    EnableControls(false);
}

void CLightManagerDlg::Refill(std::int32_t selection) {
    selection_ = selection;
    if (job_ != nullptr) {
        lampCombo_->State().standardLights = PresentStandardLights(*job_, group_);
    }
    lampCombo_->Refill();
}

void CLightManagerDlg::UpdateControls() {
    if (job_ == nullptr || lampCombo_->GetCurSel() < 0) {
        SelectNone();
        return;
    }
    ExchangeControlData(true, true);
    while (selection_ == kLampShowAllGroups || selection_ == kLampShowOneGroup) {
        LampListState& state = lampCombo_->State();
        state.showAll = selection_ == kLampShowAllGroups;
        state.showGroups = true;
        state.selectFirst = true;
        Refill(kLampNone);
        if (lampCombo_->GetCurSel() < 0) {
            break;
        }
        ExchangeControlData(true, true);
    }
    if (selection_ == kLampNone || selection_ == kLampSelectNewest) {
        SelectNone();
        return;
    }
    if (selection_ == kLampNew) {
        if (ui::MessageBox(this, res::str::ConvLampAskNew, ui::kMbYesNo | ui::kMbIconQuestion,
                           res::str::ConvLampAskNew) == ui::kIdYes) {
            ResetLight();
        } else {
            lampCombo_->SetCurSel(-1);
            SelectNone();
        }
        return;
    }
    if (!TakeChosenLight()) {
        SelectNone();
        return;
    }
    ReadDescription();
    ui::Dialog::QuietChanges quiet(this);
    ExchangeControlData(false, true);
    // The view rebuilds its scene for the lamp chosen: its gizmo and the tools' markers follow.
    if (view_ != nullptr) {
        view_->OnEditedLightChanged(true);
    }
}

bool CLightManagerDlg::TakeChosenLight() {
    EnableControls(true);
    light_.Release();
    if (view_ != nullptr) {
        pointInFront_ = view_->GetPointInFront();
    }
    const bool standard = selection_ < 0;
    for (std::uint32_t k = 0; k + 1 < kGroupRadios; ++k) {
        EnableItem(kIdGroupFirst + k, !standard);
    }
    if (standard) {
        const auto k = static_cast<std::size_t>(-1 - selection_);
        const std::vector<StandardLights>* table = job_->GetNonEmptyList();
        if (table == nullptr || group_ >= table->size() || k >= (*table)[group_].size()) {
            return false;
        }
        groupMask_ = 1u << group_;
        light_ = (*table)[group_][k];
        return light_.IsValid();
    }
    const auto lamp = static_cast<std::size_t>(selection_);
    std::uint32_t groups = 0;
    if (!job_->GetLamp(lamp, light_.GetAddress(), &groups)) {
        return false;
    }
    if ((groups & (1u << group_)) == 0) {
        OfferGroupToLamp(lamp);
        job_->GetLamp(lamp, nullptr, &groups);
    }
    groupMask_ = groups;
    radioGroup_ = static_cast<std::int32_t>(LowestGroup(groups));
    return true;
}

void CLightManagerDlg::OfferGroupToLamp(std::size_t lamp) {
    const std::string groupName = ui::LoadString(res::str::ConvLightGroupNameFirst + group_);
    const std::string question =
        base::Format(ui::LoadString(res::str::ConvLampAddToGroup), groupName);
    if (ui::MessageBox(this, question, ui::kMbYesNoCancel | ui::kMbIconQuestion, {},
                       res::str::ConvLampAddToGroup) != ui::kIdYes) {
        return;
    }
    std::uint32_t groups = 0;
    job_->GetLamp(lamp, nullptr, &groups);
    groups |= 1u << group_;
    job_->SetLampGroups(lamp, groups);
    if (view_ != nullptr) {
        view_->SetSceneLightGroup(groups);
    }
}

void CLightManagerDlg::ReadDescription() {
    ZVInitLightDesc(&desc_);
    ZVGetLightDesc(light_.Get(), &desc_);
    lightType_ = static_cast<std::uint32_t>(desc_.light.type);
    position_ = {desc_.light.position.x, desc_.light.position.y, desc_.light.position.z};
    const LightAngles angles = DirectionToAngles(
        {desc_.light.direction.x, desc_.light.direction.y, desc_.light.direction.z});
    azimuth_ = angles.azimuth;
    elevation_ = angles.elevation;
}

void CLightManagerDlg::OnControlChanged(std::uint32_t id) {
    // A number being typed is taken when the user leaves its edit (or presses Enter), so that a
    // half-typed one ("1.") never reaches the light; one moved by its slider is taken at once.
    QWidget* item = ItemWidget(id);
    if (qobject_cast<QLineEdit*>(item) != nullptr && item->hasFocus()) {
        return;
    }
    ApplyControlChange(id);
}

void CLightManagerDlg::OnUpdateDisplay(ui::WParam sender, ui::LParam value) {
    (void)value;
    for (std::uint32_t id : {kIdDiffuse, kIdSpecular, kIdAmbient}) {
        if (GetItem(id) == reinterpret_cast<ui::Window*>(sender)) {
            ApplyControlChange(id);
        }
    }
}

void CLightManagerDlg::ApplyControlChange(std::uint32_t id) {
    if (id == kIdLamp) {
        UpdateControls();
        return;
    }
    if (!light_.IsValid()) {
        return;
    }
    ExchangeControlData(true, true);
    if (id == kIdX || id == kIdY || id == kIdZ) {
        desc_.light.position = {position_.x, position_.y, position_.z};
        ApplyPlacement();
    } else if (id == kIdAzimuth || id == kIdElevation) {
        elevation_ = std::clamp(elevation_, -kQuarterTurn, kQuarterTurn);
        const math::Vec3 direction = AnglesToDirection(azimuth_, elevation_);
        desc_.light.direction = {direction.x, direction.y, direction.z};
        ApplyPlacement();
    } else if (IsGroupRadio(id)) {
        MoveLampToRadioGroup();
    } else if (id != kIdLiveUpdate) {
        ApplyDescription();
    }
    // Switching the live update either way brings the scene up to date with the lamp.
    if (view_ != nullptr) {
        view_->OnEditedLightChanged(liveUpdate_ != 0 || id == kIdLiveUpdate);
    }
}

void CLightManagerDlg::ApplyPlacement() {
    const math::Mat4 placement = ComputeLightOrientation(
        position_, {desc_.light.direction.x, desc_.light.direction.y, desc_.light.direction.z});
    ZVSetLightTransform(light_.Get(), &placement);
    ZVGetLightDesc(light_.Get(), &desc_);
}

void CLightManagerDlg::ApplyDescription() {
    desc_.light.type = static_cast<gfx::LightType>(lightType_);
    ZVSetLightDesc(light_.Get(), &desc_);
    ZVGetLightDesc(light_.Get(), &desc_);
}

void CLightManagerDlg::MoveLampToRadioGroup() {
    if (selection_ < 0 || radioGroup_ < 0 ||
        radioGroup_ >= static_cast<std::int32_t>(kLetteredGroups)) {
        return;
    }
    const auto lamp = static_cast<std::size_t>(selection_);
    groupMask_ = 1u << radioGroup_;
    job_->SetLampGroups(lamp, groupMask_);
    // The lamp stays listed, also when it leaves the group shown.
    if ((groupMask_ & (1u << group_)) == 0) {
        lampCombo_->State().showAll = true;
    }
    Refill(selection_);
}

void CLightManagerDlg::ResetLight() {
    if (job_ == nullptr) {
        return;
    }
    light_.Release();
    LightDesc fresh;
    ZVInitLightDesc(&fresh);
    zoruvis::zvhLightWrapper lamp(fresh);
    if (!lamp.IsValid()) {
        return;
    }
    // A new lamp stands half-way from the eye to what the view looks at, facing it: it lights
    // what is shown, and its gizmo is in view.
    if (CPlayerControl* player = view_ != nullptr ? view_->Player() : nullptr) {
        const math::Vec3 eye = player->GetCamera().eye;
        const math::Vec3 front = view_->GetPointInFront();
        const math::Mat4 placement = ComputeLightOrientation((eye + front) * 0.5f, front - eye);
        ZVSetLightTransform(lamp.Get(), &placement);
    }
    job_->AddLamp(lamp.Get(), group_ < kGroupRadios ? 1u << group_ : 0);
    Refill(kLampSelectNewest);
    UpdateControls();
    if (view_ != nullptr) {
        view_->SetSceneLightGroup(1u << group_);
        view_->OnEditedLightChanged(false);
    }
}

void CLightManagerDlg::OnDeleteLight() {
    if (job_ == nullptr || view_ == nullptr || selection_ <= kLampNew) {
        return;
    }
    const int position = lampCombo_->GetCurSel();
    if (selection_ < 0) {
        const auto k = static_cast<std::size_t>(-1 - selection_);
        if (job_->HasLight(group_, k) &&
            ui::MessageBox(this, res::str::ConvLightAskDelete, ui::kMbYesNo | ui::kMbIconQuestion,
                           res::str::ConvLightAskDelete) != ui::kIdYes) {
            return;
        }
        view_->SetSceneLightGroup(0);
        light_.Release();
        job_->ReleaseLight(group_, k);
        view_->RefreshLightTable(group_);
    } else {
        view_->SetSceneLightGroup(0);
        light_.Release();
        job_->RemoveLamp(static_cast<std::size_t>(selection_));
        view_->SetSceneLightGroup(1u << group_);
    }
    Refill(kLampNone);
    int next = position - 1;
    if (next < 0 && lampCombo_->Count() > 3) {
        next = 0;
    }
    lampCombo_->SetCurSel(next);
    UpdateControls();
    view_->OnEditedLightChanged(false);
}

void CLightManagerDlg::SetGroup(std::uint32_t group) {
    group_ = group;
    light_.Release();
    EnableControls(false);
    LampListState& state = lampCombo_->State();
    state.groupMask = 1u << group_;
    state.selectFirst = true;
    Refill(kLampNone);
    UpdateControls();
}

void CLightManagerDlg::SetPositionFromPick(math::Vec3 hitPoint) {
    if (!light_.IsValid()) {
        return;
    }
    ExchangeControlData(true, true);
    position_ = hitPoint;
    desc_.light.position = {hitPoint.x, hitPoint.y, hitPoint.z};
    {
        ui::Dialog::QuietChanges quiet(this);
        ExchangeControlData(false, true);
    }
    ApplyPlacement();
    if (view_ != nullptr) {
        view_->OnEditedLightChanged(liveUpdate_ != 0);
    }
}

}  // namespace converter
