#include "converter/view/background_dialog.h"

#include <algorithm>
#include <filesystem>

#include "converter/player/player_control.h"
#include "converter/view/view.h"
#include "engine/core/engine_root.h"
#include "engine/render/background.h"
#include "engine/resources/colour_words.h"
#include "engine/zv_api.h"
#include "engine_client/loaded_part_names.h"
#include "engine_client/shape_builder.h"
#include "framework/app.h"
#include "framework/file_dialogs.h"
#include "platform/base/format.h"
#include "platform/base/stored_name.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

namespace kind = background_kind;

constexpr std::size_t kFixedSlots = 6;       // the sky box's faces; every other kind fits in them
constexpr float kDefaultAngle = 1.0471976f;  // pi / 3
constexpr float kPreviewDistance = 10.0f;    // from the preview's camera to its square
// What a typed name without an extension is taken as: a panorama picture.
constexpr const char* kPanoramaExtension = "pan";
// Rows of the framework's unit table: lengths, fractions and angles.
constexpr std::uint32_t kLengthUnit = 5;
constexpr std::uint32_t kFractionUnit = 15;
constexpr std::uint32_t kAngleUnit = 12;

// Which value of the record a parameter edit shows. The record's words at 84 and 88: the size
// (the engine's angle field) and the picture's angle (0: none).
enum class Field {
    kNone,
    kHorizon,
    kRaise,
    kTurn,
    kSize,
    kPictureWidth,
    kAngle,
    kTop,
    kBottom,
    kLeft,
    kRight
};

struct KindRow {
    std::uint32_t kind;
    std::uint32_t name;
    std::array<Field, 4> values;
};

// The kinds as the kind list offers them, each with what its four edits show.
constexpr KindRow kKinds[] = {
    {kind::kColour, res::str::ConvBackgroundKindColour, {}},
    {kind::kGradient, res::str::ConvBackgroundKindGradient, {Field::kHorizon}},
    {kind::kPicture,
     res::str::ConvBackgroundKindPicture,
     {Field::kPictureWidth, Field::kNone, Field::kAngle, Field::kNone}},
    {kind::kSphere,
     res::str::ConvBackgroundKindSphere,
     {Field::kRaise, Field::kNone, Field::kTurn, Field::kNone}},
    {kind::kCylinder,
     res::str::ConvBackgroundKindCylinder,
     {Field::kRaise, Field::kSize, Field::kTurn, Field::kNone}},
    {kind::kSkyBox,
     res::str::ConvBackgroundKindSkyBox,
     {Field::kRaise, Field::kNone, Field::kTurn, Field::kNone}},
    {kind::kStoredColour, res::str::ConvBackgroundKindStoredColour, {}},
    {kind::kStoredGradient, res::str::ConvBackgroundKindStoredGradient, {}},
    {kind::kProjectedFit,
     res::str::ConvBackgroundKindProjectedFit,
     {Field::kRaise, Field::kNone, Field::kAngle, Field::kNone}},
    {kind::kProjectedTile,
     res::str::ConvBackgroundKindProjectedTile,
     {Field::kRaise, Field::kNone, Field::kAngle, Field::kNone}},
    {kind::kProjectedOffset,
     res::str::ConvBackgroundKindProjectedOffset,
     {Field::kRaise, Field::kNone, Field::kAngle, Field::kNone}},
};
// A picture cut to a rectangle of its own: its top, bottom, left and right.
constexpr std::array<Field, 4> kRectangleValues{Field::kTop, Field::kBottom, Field::kLeft,
                                                Field::kRight};

struct FieldRow {
    Field field;
    std::uint32_t label;
    std::uint32_t unit;
    double minimum;
    double maximum;
};
constexpr FieldRow kFields[] = {
    {Field::kHorizon, res::str::ConvBackgroundLabelHorizon, kFractionUnit, -0.95, 0.95},
    // A surrounding backdrop is raised by a length and turned about the upright by an angle.
    {Field::kRaise, res::str::ConvBackgroundLabelRaise, kLengthUnit, -400, 400},
    {Field::kTurn, res::str::ConvBackgroundLabelTurn, kAngleUnit, 0, 6.2831855},
    {Field::kSize, res::str::ConvBackgroundLabelSize, kFractionUnit, -1, 2},
    // The angle the picture spans across, as the one it spans upwards.
    {Field::kPictureWidth, res::str::ConvBackgroundLabelSize, kAngleUnit, 0.0872665, 3.0543263},
    {Field::kAngle, res::str::ConvBackgroundLabelAngle, kAngleUnit, 0.0872665, 3.0543263},
    {Field::kTop, res::str::ConvBackgroundLabelTop, kFractionUnit, -1, 2},
    {Field::kBottom, res::str::ConvBackgroundLabelBottom, kFractionUnit, -1, 2},
    {Field::kLeft, res::str::ConvBackgroundLabelLeft, kFractionUnit, -1, 2},
    {Field::kRight, res::str::ConvBackgroundLabelRight, kFractionUnit, -1, 2},
};

constexpr std::uint32_t kValueIds[] = {
    CdlgBackgroundProps::kIdValue0, CdlgBackgroundProps::kIdValue1, CdlgBackgroundProps::kIdValue2,
    CdlgBackgroundProps::kIdValue3};
constexpr std::uint32_t kSliderIds[] = {
    CdlgBackgroundProps::kIdSlider0, CdlgBackgroundProps::kIdSlider1,
    CdlgBackgroundProps::kIdSlider2, CdlgBackgroundProps::kIdSlider3};
// Each edit's own unit and range, which a kind keeps where its table row gives none.
struct EditDefault {
    std::uint32_t unit;
    double minimum;
    double maximum;
};
constexpr EditDefault kEditDefaults[] = {{kLengthUnit, -400, 400},
                                         {kFractionUnit, -1, 2},
                                         {kAngleUnit, 0, 6.2831855},
                                         {kFractionUnit, -1, 2}};
constexpr std::uint32_t kLabelIds[] = {
    CdlgBackgroundProps::kIdLabel0, CdlgBackgroundProps::kIdLabel1, CdlgBackgroundProps::kIdLabel2,
    CdlgBackgroundProps::kIdLabel3};
constexpr std::uint32_t kColourIds[] = {
    CdlgBackgroundProps::kIdColour1, CdlgBackgroundProps::kIdColour2,
    CdlgBackgroundProps::kIdColour3, CdlgBackgroundProps::kIdColour4};
constexpr std::uint32_t kFaceNames[kFixedSlots] = {
    res::str::ConvBackgroundFaceFront, res::str::ConvBackgroundFaceBack,
    res::str::ConvBackgroundFaceLeft,  res::str::ConvBackgroundFaceRight,
    res::str::ConvBackgroundFaceTop,   res::str::ConvBackgroundFaceBottom};

const KindRow* RowOfKind(std::uint32_t value) {
    for (const KindRow& row : kKinds) {
        if (row.kind == value) {
            return &row;
        }
    }
    return nullptr;
}

const FieldRow* RowOfField(Field field) {
    for (const FieldRow& row : kFields) {
        if (row.field == field) {
            return &row;
        }
    }
    return nullptr;
}

// What the four edits show for the record as it stands: a picture cut to a rectangle shows the
// rectangle, every other kind its row of the table.
std::array<Field, 4> FieldsOf(const BackgroundSettings& record, bool angleOff) {
    if (record.kind == kind::kPicture && angleOff && record.cropped != 0 &&
        record.fieldOfViewFit != 0) {
        return kRectangleValues;
    }
    const KindRow* row = RowOfKind(record.kind);
    return row != nullptr ? row->values : std::array<Field, 4>{};
}

// The record's value behind a field; the picture's angle is kept by the dialog (the record
// holds 0 while it is off). Null for no field.
float* RecordValue(BackgroundSettings& record, Field field) {
    switch (field) {
        case Field::kHorizon:
        case Field::kRaise:
            return &record.heightFactor;
        case Field::kTurn:
            return &record.rotationAngle;
        case Field::kSize:
        case Field::kPictureWidth:
            return &record.angle;
        case Field::kTop:
            return &record.cropRectangle[2];
        case Field::kBottom:
            return &record.cropRectangle[3];
        case Field::kLeft:
            return &record.cropRectangle[0];
        case Field::kRight:
            return &record.cropRectangle[1];
        case Field::kAngle:
        case Field::kNone:
            break;
    }
    return nullptr;
}

bool IsProjectedKind(std::uint32_t value) {
    return value == kind::kProjectedFit || value == kind::kProjectedTile ||
           value == kind::kProjectedOffset;
}

bool IsSingleSlotKind(std::uint32_t value) {
    return value == kind::kPicture || value == kind::kSphere || IsProjectedKind(value);
}

// The file name of the path, without the folders.
std::string FileNamePart(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The file name without its extension, then the whole path in brackets.
std::string LongDisplayName(const std::string& path) {
    std::string name = FileNamePart(path);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name + "  (" + path + ")";
}

// The name the engine loaded the picture by; empty when it has none.
std::string TextureFileName(Texture_* texture) {
    const auto names = zoruvis::GetLoadedPartNames(texture);
    const std::string name = names ? names->ResolvedOrRequested() : std::string();
    // The engine keeps the name in its stored form; the user knows the file by its real name.
    if (const auto file = base::ResolveStoredName(name, {})) {
        return file->string();
    }
    return name;
}

// Background pictures come with the program, in a folder of their own beside it.
std::filesystem::path BackgroundPictureFolder() {
    framework::CZFWinAppImpl* app = framework::ZFGetApp();
    if (app == nullptr) {
        return {};
    }
    return app->GetModuleFolder() / ui::LoadString(res::str::ConvBackgroundPictureFolder);
}

}  // namespace

std::uint32_t BackgroundColourToArgb(const ColourF& colour) {
    return ColorToArgb(colour);
}

ColourF ArgbToBackgroundColour(std::uint32_t argb) {
    return ColorToFloat4(argb);
}

// The picture places of the kind: one, six faces, or the series with an entry that adds one.
class CdlgBackgroundProps::SlotList : public framework::CZFComboBoxTempl<std::int32_t> {
  public:
    SlotList(std::int32_t& slot, CdlgBackgroundProps& dialog)
        : CZFComboBoxTempl<std::int32_t>(slot), dialog_(dialog) {}

  protected:
    void Fill(std::int32_t& slot) override {
        const auto kindValue = static_cast<std::uint32_t>(dialog_.kind_);
        if (kindValue == kind::kSkyBox) {
            for (std::size_t face = 0; face < kFixedSlots; ++face) {
                AddItem(ui::LoadString(kFaceNames[face]), static_cast<std::int64_t>(face));
            }
            if (slot < 0 || slot >= static_cast<std::int32_t>(kFixedSlots)) {
                slot = 0;
            }
        } else if (kindValue == kind::kCylinder) {
            for (std::int32_t i = 0; i < dialog_.seriesCount_; ++i) {
                AddItem(base::Format(ui::LoadString(res::str::ConvBackgroundSlotSeries), i + 1), i);
            }
            AddItem(ui::LoadString(res::str::ConvBackgroundSlotAdd), dialog_.seriesCount_);
            slot = std::clamp(slot, 0, dialog_.seriesCount_);
        } else if (IsSingleSlotKind(kindValue)) {
            AddItem(ui::LoadString(res::str::ConvBackgroundSlotPicture), 0);
            slot = 0;
        }
    }

  private:
    CdlgBackgroundProps& dialog_;
};

CdlgBackgroundProps::CdlgBackgroundProps(const BackgroundSettings* record, ui::Window* owner)
    : CZFDialogImpl(res::dlg::ConvBackgroundDialog, owner) {
    const BackgroundSettings defaults;
    ZVCopyBackgroundSettings(record != nullptr ? record : &defaults, &record_);
    // The copy's own layer lists are the view's, handed over anew with every update.
    record_->firstLayerCount = record_->secondLayerCount = 0;
    record_->firstLayers = record_->secondLayers = nullptr;
    for (Texture_* texture : record_->images) {
        if (texture == nullptr) {
            slots_.push_back(EmptySlot());
        } else {
            slots_.push_back({TextureFileName(texture), {}, zoruvis::zvhTextureWrapper(texture)});
        }
    }
    slots_.resize(std::max(slots_.size(), kFixedSlots), EmptySlot());
    if (record_->kind == kind::kCylinder) {
        seriesCount_ = std::max<std::int32_t>(1, static_cast<std::int32_t>(record_->images.size()));
    }
    if (record_->fieldOfViewFit == 0) {
        record_->cropRectangle = {0, 1, 0, 1};
    }
    LoadFromRecord();

    auto* kinds = AddComboBox(kIdKind, kind_);
    for (const KindRow& row : kKinds) {
        kinds->AddItem(ui::LoadString(row.name), row.kind);
    }
    slotList_ = AddControl(std::make_unique<SlotList>(selectedSlot_, *this), kIdSlot);
    for (std::size_t i = 0; i < colours_.size(); ++i) {
        AddColorPickButton(kColourIds[i], colours_[i], true);
    }
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const EditDefault& edit = kEditDefaults[i];
        valueEdits_[i] = AddUnitFloatEdit(kValueIds[i], values_[i], edit.unit,
                                          {edit.minimum, edit.maximum}, kSliderIds[i]);
    }
    AddCheckBox(kIdAngleOff, angleOff_);
    AddCheckBox(kIdPartOfPicture, partOfPicture_);
    AddCheckBox(kIdRectangleInUse, rectangleInUse_);
    RegisterCommands();
}

CdlgBackgroundProps::~CdlgBackgroundProps() {
    Destroy();
    ZVFreeBackgroundDesc(&record_);
}

void CdlgBackgroundProps::RegisterCommands() {
    Commands().On(kIdChoosePicture, [this] { ChoosePicture(); });
    Commands().On(kIdRemovePicture, [this] { RemovePicture(); });
    OnMessageId(framework::EditFocusChangedMessage(), [this](ui::WParam w, ui::LParam gained) {
        if (gained != 0) {
            return ui::LResult{0};  // a value is taken when the field is left
        }
        for (std::uint32_t id : kValueIds) {
            if (GetItem(id) == reinterpret_cast<ui::Window*>(w)) {
                ApplyChange(id);
            }
        }
        return ui::LResult{0};
    });
}

bool CdlgBackgroundProps::OnInitDialog() {
    const bool focus = CZFDialogImpl::OnInitDialog();
    // The preview fills the place the template keeps for it.
    ui::Window* place = GetItem(kIdPreview);
    auto preview = std::make_unique<CPlayerControl>();
    if (place != nullptr) {
        const ui::Size size = place->ClientRect().GetSize();
        if (preview->Create(place, {0, 0, std::max(1, size.width), std::max(1, size.height)}) &&
            preview->AttachEngine(CurrentRoot()) == base::kOk) {
            preview_ = std::move(preview);
            SetUpPreviewScene(*preview_);
        }
    }
    ShowKindControls();
    ApplyChange(0);
    return focus;
}

void CdlgBackgroundProps::SetUpPreviewScene(CPlayerControl& preview) {
    // A square of side 3 stands upright before the background, facing the camera, which looks
    // at it level from 10 units away with a right angle of view across the preview's shorter
    // side. Its colour is black with no opacity: the background shows through it.
    constexpr float kHalfSide = 1.5f;
    constexpr float kCornerPoints[12] = {0, -kHalfSide, -kHalfSide, 0, -kHalfSide, kHalfSide,
                                         0, kHalfSide,  kHalfSide,  0, kHalfSide,  -kHalfSide};
    constexpr float kCornerUvs[8] = {0, 1, 0, 0, 1, 0, 1, 1};
    constexpr float kSquareColour[4] = {0, 0, 0, 0};
    zoruvis::CzoruVisModelConstructor constructor;
    zoruvis::zvhModelWrapper model;
    if (!constructor.AddQuad(zoruvis::zvhMaterialWrapper(kSquareColour), kCornerPoints,
                             kCornerUvs) ||
        !constructor.CreateModel(model)) {
        return;
    }
    const zoruvis::zvhObjectWrapper square(model.Get(), nullptr);
    if (square.IsValid()) {
        preview.SetObjects({square.Get()});
    }
    CameraRecord camera;
    camera.eye = {-kPreviewDistance, 0, 0};
    camera.target = {0, 0, 0};
    camera.up = {0, 0, 1};
    // Twice the distance across; the control grows the window to the preview's shape.
    const float half = kPreviewDistance;
    const float window[4] = {-half, half, half, -half};
    std::copy(std::begin(window), std::end(window), camera.window);
    camera.nearPlane = 0.1f;
    camera.farPlane = 100.0f;
    preview.SetCamera(camera);
}

void CdlgBackgroundProps::OnDestroy() {
    if (preview_) {
        preview_->AttachEngine(nullptr);
        preview_->Destroy();
        preview_.reset();
    }
    CZFDialogImpl::OnDestroy();
}

bool CdlgBackgroundProps::KindHasSlots() const {
    const auto kindValue = static_cast<std::uint32_t>(kind_);
    return kindValue == kind::kSkyBox || kindValue == kind::kCylinder ||
           IsSingleSlotKind(kindValue);
}

void CdlgBackgroundProps::LoadFromRecord() {
    kind_ = static_cast<int>(record_->kind);
    const ColourF* colours[] = {&record_->colour1, &record_->colour2, &record_->colour3,
                                &record_->colour4};
    for (std::size_t i = 0; i < colours_.size(); ++i) {
        colours_[i] = BackgroundColourToArgb(*colours[i]);
    }
    angleOff_ = record_->verticalFieldOfView == 0 ? 1 : 0;
    angle_ = record_->verticalFieldOfView == 0 ? kDefaultAngle : record_->verticalFieldOfView;
    partOfPicture_ = record_->cropped;
    rectangleInUse_ = record_->fieldOfViewFit;
    const std::array<Field, 4> fields = FieldsOf(*record_, angleOff_ != 0);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (const float* value = RecordValue(*record_, fields[i])) {
            values_[i] = *value;
        } else if (fields[i] == Field::kAngle) {
            values_[i] = angle_;
        }
    }
}

void CdlgBackgroundProps::StoreIntoRecord() {
    record_->kind = static_cast<std::uint32_t>(kind_);
    ColourF* colours[] = {&record_->colour1, &record_->colour2, &record_->colour3,
                          &record_->colour4};
    for (std::size_t i = 0; i < colours_.size(); ++i) {
        *colours[i] = ArgbToBackgroundColour(colours_[i]);
    }
    record_->cropped = partOfPicture_;
    record_->fieldOfViewFit = rectangleInUse_;
    const std::array<Field, 4> fields = FieldsOf(*record_, angleOff_ != 0);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (float* value = RecordValue(*record_, fields[i])) {
            *value = values_[i];
        } else if (fields[i] == Field::kAngle) {
            angle_ = values_[i];
            record_->verticalFieldOfView = angleOff_ != 0 ? 0.0f : angle_;
        }
    }
    if (IsProjectedKind(record_->kind)) {
        record_->stretched = record_->kind != kind::kProjectedFit ? 1 : 0;
    }
    StorePictures();
}

void CdlgBackgroundProps::StorePictures() {
    for (Texture_*& texture : record_->images) {
        ZVReleaseTexture(&texture);
    }
    const std::size_t count = static_cast<std::uint32_t>(kind_) == kind::kCylinder
                                  ? static_cast<std::size_t>(seriesCount_)
                                  : slots_.size();
    record_->images.assign(count, nullptr);
    for (std::size_t i = 0; i < count && i < slots_.size(); ++i) {
        if (Texture_* texture = slots_[i].texture.Get()) {
            ZVTextureAddRef(texture);
            record_->images[i] = texture;
        }
    }
}

CdlgBackgroundProps::Slot CdlgBackgroundProps::EmptySlot() {
    return {{}, ui::LoadString(res::str::ConvBackgroundNoPictureChosen), {}};
}

void CdlgBackgroundProps::OnControlChanged(std::uint32_t id) {
    // A value being typed is taken when the user leaves its edit, so that a half-typed number
    // never reaches the preview; one moved by its slider is taken at once.
    const bool valueEdit =
        std::find(std::begin(kValueIds), std::end(kValueIds), id) != std::end(kValueIds);
    if (valueEdit && ItemWidget(id) != nullptr && ItemWidget(id)->hasFocus()) {
        return;
    }
    ApplyChange(id);
}

void CdlgBackgroundProps::OnUpdateDisplay(ui::WParam sender, ui::LParam) {
    for (std::uint32_t id : kColourIds) {
        if (reinterpret_cast<ui::Window*>(sender) == GetItem(id)) {
            ApplyChange(id);
        }
    }
}

void CdlgBackgroundProps::ApplyChange(std::uint32_t id) {
    if (changing_) {
        return;  // the controls shown anew report no change of the user's
    }
    changing_ = true;
    const int kindBefore = kind_;
    const std::uint8_t angleOffBefore = angleOff_;
    const std::uint8_t partBefore = partOfPicture_;
    const std::uint8_t rectangleBefore = rectangleInUse_;
    ExchangeControlData(true, true);
    // The part of the picture needs the angle off, the rectangle the part.
    partOfPicture_ = angleOff_ != 0 ? partOfPicture_ : 0;
    rectangleInUse_ = partOfPicture_ != 0 ? rectangleInUse_ : 0;
    // The series grows only when the user chose its last entry, and only by a chosen picture.
    if (id == kIdSlot && static_cast<std::uint32_t>(kind_) == kind::kCylinder &&
        selectedSlot_ == seriesCount_) {
        if (PromptForSlot(static_cast<std::size_t>(seriesCount_))) {
            ++seriesCount_;
        } else {
            selectedSlot_ = std::max(0, seriesCount_ - 1);
        }
    }
    if (kind_ != kindBefore || angleOff_ != angleOffBefore || partOfPicture_ != partBefore ||
        rectangleInUse_ != rectangleBefore) {
        if (kind_ != kindBefore && static_cast<std::uint32_t>(kind_) == kind::kPicture) {
            record_->verticalFieldOfView = 0;  // a picture starts without an angle
        }
        const int chosen = kind_;
        const std::uint8_t off = angleOff_;
        const std::uint8_t part = partOfPicture_;
        const std::uint8_t rectangle = rectangleInUse_;
        record_->kind = static_cast<std::uint32_t>(chosen);
        record_->cropped = part;
        record_->fieldOfViewFit = rectangle;
        if (off != angleOffBefore) {
            record_->verticalFieldOfView = off != 0 ? 0.0f : angle_;
        }
        LoadFromRecord();
        if (kind_ != kindBefore && static_cast<std::uint32_t>(kind_) == kind::kCylinder) {
            seriesCount_ = std::max(1, seriesCount_);
        }
        ShowKindControls();
    }
    StoreIntoRecord();
    if (slotList_ != nullptr) {
        slotList_->Refill();
    }
    UpdateData(false);
    ShowSlot();
    UpdatePreview();
    changing_ = false;
}

void CdlgBackgroundProps::ShowKindControls() {
    const auto kindValue = static_cast<std::uint32_t>(kind_);
    if (IsProjectedKind(kindValue)) {
        // The record marks the tiled kinds; only their angle is held to 5 to 175 degrees.
        record_->stretched = kindValue != kind::kProjectedFit ? 1 : 0;
    }
    const std::array<Field, 4> fields = FieldsOf(*record_, angleOff_ != 0);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const Field field = fields[i];
        const FieldRow* shown = RowOfField(field);
        for (std::uint32_t id : {kValueIds[i], kSliderIds[i], kLabelIds[i]}) {
            ShowItem(id, shown != nullptr);
        }
        if (shown == nullptr) {
            continue;
        }
        SetItemText(kLabelIds[i], ui::LoadString(shown->label));
        const bool anyAngle =
            field == Field::kAngle && IsProjectedKind(kindValue) && record_->stretched == 0;
        const EditDefault& own = kEditDefaults[i];
        valueEdits_[i]->SetUnit(anyAngle ? own.unit : shown->unit);
        valueEdits_[i]->SetRange(
            anyAngle ? framework::CZFNumberEdit::Range{own.minimum, own.maximum}
                     : framework::CZFNumberEdit::Range{shown->minimum, shown->maximum});
        // With the angle off, the picture's angle is not in use.
        const bool inUse = field != Field::kAngle || angleOff_ == 0;
        EnableItem(kValueIds[i], inUse);
        EnableItem(kSliderIds[i], inUse);
    }
    const bool picture = static_cast<std::uint32_t>(kind_) == kind::kPicture;
    ShowItem(kIdAngleOff, picture || IsSingleSlotKind(static_cast<std::uint32_t>(kind_)));
    ShowItem(kIdPartOfPicture, picture);
    ShowItem(kIdRectangleInUse, picture);
    EnableItem(kIdPartOfPicture, angleOff_ != 0);
    EnableItem(kIdRectangleInUse, partOfPicture_ != 0);
    for (std::uint32_t id :
         {kIdSlotLabel, kIdSlot, kIdChoosePicture, kIdRemovePicture, kIdSlotName}) {
        ShowItem(id, KindHasSlots());
    }
}

void CdlgBackgroundProps::ShowSlot() {
    const bool inRange =
        selectedSlot_ >= 0 && static_cast<std::size_t>(selectedSlot_) < slots_.size();
    const bool addEntry =
        static_cast<std::uint32_t>(kind_) == kind::kCylinder && selectedSlot_ >= seriesCount_;
    const Slot* slot =
        inRange && !addEntry ? &slots_[static_cast<std::size_t>(selectedSlot_)] : nullptr;
    // Every place of a kind with pictures takes a first picture; only a held one can go.
    EnableItem(kIdChoosePicture, KindHasSlots() && !addEntry);
    EnableItem(kIdRemovePicture, slot != nullptr && slot->texture.IsValid());
    std::string name = ui::LoadString(res::str::ConvBackgroundNoPictureChosen);
    if (slot != nullptr && !slot->shownName.empty()) {
        name = slot->shownName;
    } else if (slot != nullptr && !slot->path.empty()) {
        name = LongDisplayName(slot->path);
    } else if (slot != nullptr && slot->texture.IsValid()) {
        name = ui::LoadString(res::str::ConvBackgroundSlotHeld);
    }
    SetItemText(kIdSlotName, name);
}

bool CdlgBackgroundProps::PromptForSlot(std::size_t slot) {
    framework::CZFImageFileDialog prompt(true, kPanoramaExtension, {}, {}, this);
    prompt.SetInitialFolder(BackgroundPictureFolder());
    if (prompt.DoModalWithFilter(true) != ui::kIdOk) {
        return false;
    }
    const std::string path = prompt.GetPathName().string();
    // A file that is no readable picture leaves the place as it was.
    zoruvis::zvhTextureWrapper texture;
    if (base::Failed(ZVCreateTextureFromFile(path.c_str(), nullptr, texture.GetAddress())) ||
        !texture.IsValid()) {
        ReportUnreadablePicture(this, path);
        return false;
    }
    if (slot >= slots_.size()) {
        slots_.resize(slot + 1, EmptySlot());
    }
    slots_[slot] = {path, FileNamePart(path), std::move(texture)};
    return true;
}

void CdlgBackgroundProps::ChoosePicture() {
    if (!KindHasSlots() || selectedSlot_ < 0) {
        return;
    }
    if (PromptForSlot(static_cast<std::size_t>(selectedSlot_)) &&
        static_cast<std::uint32_t>(kind_) == kind::kCylinder && selectedSlot_ >= seriesCount_) {
        seriesCount_ = selectedSlot_ + 1;
    }
    ApplyChange(0);
}

void CdlgBackgroundProps::RemovePicture() {
    if (selectedSlot_ < 0 || static_cast<std::size_t>(selectedSlot_) >= slots_.size()) {
        return;
    }
    const auto at = slots_.begin() + selectedSlot_;
    if (static_cast<std::uint32_t>(kind_) == kind::kCylinder && selectedSlot_ < seriesCount_) {
        // The pictures after it move up; the fixed places stay.
        slots_.erase(at);
        if (slots_.size() < kFixedSlots) {
            slots_.resize(kFixedSlots, EmptySlot());
        }
        --seriesCount_;
        selectedSlot_ = 0;
    } else {
        *at = EmptySlot();
    }
    ApplyChange(0);
}

void CdlgBackgroundProps::UpdatePreview() {
    if (preview_) {
        preview_->SetBackground(record_);
        preview_->Redraw();
    }
}

}  // namespace converter
