#include "converter/application/write_props_dialogs.h"

#include <QAbstractButton>

#include "converter/application/app.h"
#include "framework/controls.h"
#include "platform/ui/message_box.h"
#include "resources/ids.h"

namespace converter {

namespace {

using database::p3d::WriteParamLimits;
using database::p3d::WriteParams;
namespace bits = database::p3d::valid_bits;

// The percentage unit of the unit table: the quality shows as a percentage.
constexpr std::uint32_t kPercentUnit = 15;
// The crease angle from 10 to 120 degrees, in radians.
constexpr framework::CZFNumberEdit::Range kCreaseAngleRange{0.17453292, 2.0943952};
constexpr framework::CZFNumberEdit::Range kSizeThresholdRange{0.0, 100.0};
// The values of the crease option: 1 uses the angle.
enum CreaseOption : std::int64_t { kRoundAll = 0, kByAngle = 1, kKeepAll = 2 };

const WriteParamLimits& Limits() {
    static const WriteParamLimits limits = database::p3d::MakeWriteParamLimits();
    return limits;
}

framework::CZFNumberEdit::Range BitRange(std::uint32_t WriteParams::*field) {
    return {static_cast<double>(Limits().lowest.*field),
            static_cast<double>(Limits().highest.*field)};
}

bool IsChecked(ui::Dialog& dialog, std::uint32_t id) {
    ui::Window* item = dialog.GetItem(id);
    auto* button = item != nullptr ? qobject_cast<QAbstractButton*>(item->widget()) : nullptr;
    return button != nullptr && button->isChecked();
}

}  // namespace

EditedWriteParams::EditedWriteParams(const WriteParams& params)
    : positionBits(static_cast<std::int32_t>(params.positionBits)),
      textureBits(static_cast<std::int32_t>(params.textureBits)),
      ignoreUntexturedUvs(params.ignoreUntexturedUvs ? 1 : 0),
      nonLocalPathsAbsolute(params.nonLocalPathsAbsolute ? 1 : 0),
      favorSmallSize(params.favorSmallSize ? 1 : 0),
      textureQuality(params.textureQuality),
      geometrySizeThreshold(params.geometrySizeThreshold),
      creaseAngle(params.creaseAngle),
      creaseAngleOn(params.creaseAngleOn),
      valid(params.valid),
      textureHiding(static_cast<std::uint32_t>(params.textureHiding)) {}

void EditedWriteParams::StoreInto(WriteParams& params) const {
    params.positionBits = static_cast<std::uint32_t>(positionBits);
    params.textureBits = static_cast<std::uint32_t>(textureBits);
    params.ignoreUntexturedUvs = ignoreUntexturedUvs != 0;
    params.nonLocalPathsAbsolute = nonLocalPathsAbsolute != 0;
    params.favorSmallSize = favorSmallSize != 0;
    params.textureQuality = textureQuality;
    params.geometrySizeThreshold = geometrySizeThreshold;
    params.creaseAngle = creaseAngle;
    params.creaseAngleOn = creaseAngleOn;
    params.valid = valid;
    params.textureHiding = static_cast<database::p3d::TextureHiding>(textureHiding);
}

// ---------------------------------------------------------------------------------------------
// The pages

CP3DParamsPage::CP3DParamsPage(std::uint32_t templateId, std::vector<JointDependent> joint)
    : CZFDialogImpl(templateId), joint_(std::move(joint)) {}

bool CP3DParamsPage::OnCommand(ui::CommandId id) {
    const bool handled = CZFDialogImpl::OnCommand(id);
    // Any click may have changed a check box or an option of a pair.
    ApplyJointDependents();
    return handled;
}

bool CP3DParamsPage::OnInitDialog() {
    const bool result = CZFDialogImpl::OnInitDialog();
    ApplyJointDependents();
    return result;
}

void CP3DParamsPage::ApplyJointDependents() {
    for (const JointDependent& joint : joint_) {
        const bool on = IsChecked(*this, joint.checkBox) && IsChecked(*this, joint.radio);
        for (std::uint32_t id : joint.items) {
            EnableItem(id, on);
        }
    }
}

CdlgP3DParamsGEO::CdlgP3DParamsGEO(EditedWriteParams& params, std::uint32_t templateId)
    : CP3DParamsPage(
          templateId != 0 ? templateId : res::dlg::ConvGeometryPage,
          {{kIdCreaseOn, kIdCreaseByAngle, {kIdCreaseAngle, kIdCreaseAngleSlider}},
           {kIdSizeThresholdOn, kIdFavorThreshold, {kIdSizeThreshold, kIdSizeThresholdLabel}}}) {
    AddCheckBoxEx(kIdPositionBitsOn, params.valid, bits::kPositionBits, {kIdPositionBits});
    AddLongEdit(kIdPositionBits, params.positionBits, BitRange(&WriteParams::positionBits));
    AddCheckBoxEx(kIdTextureBitsOn, params.valid, bits::kTextureBits, {kIdTextureBits});
    AddLongEdit(kIdTextureBits, params.textureBits, BitRange(&WriteParams::textureBits));
    AddCheckBoxEx(kIdIgnoreUntexturedOn, params.valid, bits::kIgnoreUntexturedUvs,
                  {kIdIgnoreUntextured});
    AddCheckBox(kIdIgnoreUntextured, params.ignoreUntexturedUvs);

    AddCheckBoxEx(kIdSizeThresholdOn, params.valid, bits::kGeometrySizeThreshold,
                  {kIdFavorSmallSize, kIdFavorThreshold});
    AddRadioButton(kIdFavorSmallSize, params.favorSmallSize, 1);
    AddRadioButton(kIdFavorThreshold, params.favorSmallSize, 0);
    AddFloatEdit(kIdSizeThreshold, params.geometrySizeThreshold, 1, kSizeThresholdRange);

    AddCheckBoxEx(kIdCreaseOn, params.valid, bits::kCreaseAngle,
                  {kIdCreaseRoundAll, kIdCreaseByAngle, kIdCreaseKeepAll});
    AddRadioButton(kIdCreaseRoundAll, params.creaseAngleOn, kRoundAll);
    AddRadioButton(kIdCreaseByAngle, params.creaseAngleOn, kByAngle);
    AddRadioButton(kIdCreaseKeepAll, params.creaseAngleOn, kKeepAll);
    AddAngleEdit(kIdCreaseAngle, params.creaseAngle, kIdCreaseAngleSlider)
        ->SetRange(kCreaseAngleRange);
}

CdlgP3DParamsGEOLoad::CdlgP3DParamsGEOLoad(WriteParams& params, ui::Window* owner)
    : CdlgP3DParamsGEOLoad(params, std::make_unique<Values>(params), owner) {}

CdlgP3DParamsGEOLoad::CdlgP3DParamsGEOLoad(WriteParams& params, std::unique_ptr<Values> values,
                                           ui::Window* owner)
    : CdlgP3DParamsGEO(values->edited, res::dlg::ConvGeometryLoadParamsDialog),
      params_(params),
      values_(std::move(values)) {
    SetOwner(owner);
}

int CdlgP3DParamsGEOLoad::Run() {
    const int result = DoModal();
    if (result == ui::kIdOk) {
        values_->edited.StoreInto(params_);
    }
    return result;
}

CdlgP3DParamsTEX::CdlgP3DParamsTEX(EditedWriteParams& params)
    : CP3DParamsPage(res::dlg::ConvTexturePage, {}) {
    AddCheckBoxEx(kIdQualityOn, params.valid, bits::kTextureQuality, {kIdQuality});
    AddUnitFloatEdit(kIdQuality, params.textureQuality, kPercentUnit,
                     {Limits().lowest.textureQuality, Limits().highest.textureQuality});
    AddCheckBoxEx(kIdNetworkPathsOn, params.valid, bits::kNetworkPaths, {kIdNetworkPathsAbsolute});
    AddCheckBox(kIdNetworkPathsAbsolute, params.nonLocalPathsAbsolute);
    AddRadioButton(kIdHideNone, params.textureHiding,
                   static_cast<std::int64_t>(database::p3d::TextureHiding::None));
    AddRadioButton(kIdHideFolders, params.textureHiding,
                   static_cast<std::int64_t>(database::p3d::TextureHiding::Folders));
    AddRadioButton(kIdHideWholePaths, params.textureHiding,
                   static_cast<std::int64_t>(database::p3d::TextureHiding::WholePaths));
}

CdlgConvSingleObjectOptions::CdlgConvSingleObjectOptions(bool& openPlayer)
    : CZFDialogImpl(res::dlg::ConvSingleObjectPage) {
    AddCheckBox(kIdOpenPlayer, openPlayer);
}

CdlgConvDirectoryOptions::CdlgConvDirectoryOptions(DirectoryFlags& flags)
    : CZFDialogImpl(res::dlg::ConvDirectoryPage) {
    AddCheckBox(kIdOverwriteExisting, flags.overwriteExisting);
    AddCheckBox(kIdRecurseSubdirectories, flags.recurseSubdirectories);
}

// ---------------------------------------------------------------------------------------------
// The container dialogs

CdlgWriteProps::CdlgWriteProps(WriteParams& params, ui::Window* parent)
    : CZFContainerDlg(res::dlg::ConvWritePropsDialog, parent),
      params_(params),
      edited_(params),
      geometry_(edited_),
      texture_(edited_) {}

CdlgWriteProps::~CdlgWriteProps() {
    Destroy();
}

void CdlgWriteProps::AddPages() {
    CreatePages();
    PostAdjustContainer(false, true);
}

void CdlgWriteProps::CreatePages() {
    AddOwnPage(geometry_, res::str::ConvGeometryPageCaption);
    AddOwnPage(texture_, res::str::ConvTexturePageCaption);
}

bool CdlgWriteProps::AddOwnPage(framework::CZFDialogImpl& page, std::uint32_t bandId) {
    return page.CreateChild(&Container()) && AddPage(&page, bandId);
}

void CdlgWriteProps::StoreValues() {
    edited_.StoreInto(params_);
}

bool CdlgWriteProps::OnInitDialog() {
    const bool result = CZFContainerDlg::OnInitDialog();
    SetTitleFromResource(TitleId());
    return result;
}

int CdlgWriteProps::Run() {
    const int result = DoModal();
    if (result == ui::kIdOk) {
        StoreValues();
    }
    return result;
}

CdlgWritePropsSingleObject::CdlgWritePropsSingleObject(WriteParams& params, bool& openPlayer,
                                                       ui::Window* parent)
    : CdlgWriteProps(params, parent),
      openPlayer_(openPlayer),
      editedOpenPlayer_(openPlayer),
      options_(editedOpenPlayer_) {}

CdlgWritePropsSingleObject::~CdlgWritePropsSingleObject() {
    Destroy();
}

void CdlgWritePropsSingleObject::CreatePages() {
    AddOwnPage(options_, res::str::ConvSingleObjectPageCaption);
    CdlgWriteProps::CreatePages();
}

void CdlgWritePropsSingleObject::StoreValues() {
    CdlgWriteProps::StoreValues();
    openPlayer_ = editedOpenPlayer_;
}

CdlgWritePropsDirectory::CdlgWritePropsDirectory(WriteParams& params, DirectoryFlags& flags,
                                                 ui::Window* parent)
    : CdlgWriteProps(params, parent), flags_(flags), edited_(flags), options_(edited_) {}

CdlgWritePropsDirectory::~CdlgWritePropsDirectory() {
    Destroy();
}

void CdlgWritePropsDirectory::CreatePages() {
    AddOwnPage(options_, res::str::ConvDirectoryPageCaption);
    CdlgWriteProps::CreatePages();
}

void CdlgWritePropsDirectory::StoreValues() {
    CdlgWriteProps::StoreValues();
    flags_ = edited_;
}

// ---------------------------------------------------------------------------------------------
// The commands

void EditWriteProps(ui::Window* owner) {
    if (CK4VConverterApp* app = CK4VConverterApp::Get()) {
        CdlgWriteProps dialog(app->GetConversionSettings().GetParams(ConversionKind::Default),
                              owner);
        dialog.Run();
    }
}

void EditDocumentWriteProps(ui::Window* owner, database::p3d::WriteParams& settings) {
    database::p3d::WriteParams edited = settings;
    CdlgWriteProps dialog(edited, owner);
    if (dialog.Run() != ui::kIdOk) {
        return;
    }
    // The crease settings shape only the normals written: the user is told the view keeps its own.
    namespace valid_bits = database::p3d::valid_bits;
    if (((edited.valid ^ settings.valid) & valid_bits::kCreaseAngle) != 0 ||
        edited.creaseAngle != settings.creaseAngle ||
        edited.creaseAngleOn != settings.creaseAngleOn) {
        ui::MessageBox(owner, res::str::ConvCreaseChangesWrittenNormals,
                       ui::kMbOk | ui::kMbIconInformation,
                       res::str::ConvCreaseChangesWrittenNormals);
    }
    settings = edited;
    CK4VConverterApp* app = CK4VConverterApp::Get();
    if (app != nullptr && ui::MessageBox(owner, res::str::ConvWritePropsStoreDefaults,
                                         ui::kMbYesNo | ui::kMbIconQuestion,
                                         res::str::ConvWritePropsStoreDefaults) == ui::kIdYes) {
        app->GetConversionSettings().GetParams(ConversionKind::Default) = edited;
    }
}

void EditSingleObjectWriteProps(ui::Window* owner) {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    if (app == nullptr) {
        return;
    }
    CConversionSettings& settings = app->GetConversionSettings();
    bool openPlayer = settings.GetOpenPlayerFlag();
    CdlgWritePropsSingleObject dialog(settings.GetParams(ConversionKind::SingleObject), openPlayer,
                                      owner);
    if (dialog.Run() == ui::kIdOk) {
        settings.SetOpenPlayerFlag(openPlayer);
    }
}

void EditDirectoryWriteProps(ui::Window* owner) {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    if (app == nullptr) {
        return;
    }
    CConversionSettings& settings = app->GetConversionSettings();
    DirectoryFlags flags = settings.GetDirectoryFlags();
    CdlgWritePropsDirectory dialog(settings.GetParams(ConversionKind::Directory), flags, owner);
    if (dialog.Run() == ui::kIdOk) {
        settings.SetDirectoryFlags(flags);
    }
}

}  // namespace converter
