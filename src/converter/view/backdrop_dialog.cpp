#include "converter/view/backdrop_dialog.h"

#include <algorithm>
#include <cmath>

#include "converter/application/app.h"
#include "converter/document/backdrop.h"
#include "converter/document/document.h"
#include "converter/player/player_control.h"
#include "converter/view/selector_creator.h"
#include "converter/view/view.h"
#include "engine/zv_api.h"
#include "framework/file_dialogs.h"
#include "matselector/selector_entries.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

// Rows of the framework's unit table: lengths in the scene, and plain fractions.
constexpr std::uint32_t kLengthUnit = 5;
constexpr std::uint32_t kFractionUnit = 15;
constexpr float kHalfPi = 1.5707964f;
constexpr ui::MessageId kAskForFirstBackDrop = ui::kUserMessage + 1;
// Every page the selector offers.

// Every control but the list, which stays usable without a backdrop.
constexpr std::uint32_t kControls[] = {
    CBackDropDlg::kIdX,
    CBackDropDlg::kIdY,
    CBackDropDlg::kIdZ,
    CBackDropDlg::kIdWidth,
    CBackDropDlg::kIdHeight,
    CBackDropDlg::kIdKeepAspect,
    CBackDropDlg::kIdRotationZ,
    CBackDropDlg::kIdRotationY,
    CBackDropDlg::kIdRotationX,
    CBackDropDlg::kIdRotationXSlider,
    CBackDropDlg::kIdBillboard,
    CBackDropDlg::kIdProjected,
    CBackDropDlg::kIdUseImageAlpha,
    CBackDropDlg::kIdAlphaThreshold,
    CBackDropDlg::kIdColourKey,
    CBackDropDlg::kIdFaceViewer,
    CBackDropDlg::kIdKeyColour,
    CBackDropDlg::kIdToleranceRed,
    CBackDropDlg::kIdToleranceGreen,
    CBackDropDlg::kIdToleranceBlue,
    CBackDropDlg::kIdPreview,
    CBackDropDlg::kIdDelete,
    CBackDropDlg::kIdPositionTool,
    CBackDropDlg::kIdReplaceImage,
    CBackDropDlg::kIdEditMaterial,
};

// Edits take their text when the user leaves them, so that a half-typed number never reaches
// the backdrop.
constexpr std::uint32_t kEdits[] = {
    CBackDropDlg::kIdX,
    CBackDropDlg::kIdY,
    CBackDropDlg::kIdZ,
    CBackDropDlg::kIdWidth,
    CBackDropDlg::kIdHeight,
    CBackDropDlg::kIdRotationZ,
    CBackDropDlg::kIdRotationY,
    CBackDropDlg::kIdRotationX,
    CBackDropDlg::kIdAlphaThreshold,
    CBackDropDlg::kIdToleranceRed,
    CBackDropDlg::kIdToleranceGreen,
    CBackDropDlg::kIdToleranceBlue,
};

bool IsEdit(std::uint32_t id) {
    return std::find(std::begin(kEdits), std::end(kEdits), id) != std::end(kEdits);
}

// A picture file the user chose; empty when cancelled.
std::optional<std::string> PromptForPicture(ui::Window* owner) {
    framework::CZFImageFileDialog dialog(true, {}, {}, {}, owner);
    if (dialog.DoModalWithFilter(true) != ui::kIdOk) {
        return std::nullopt;
    }
    return dialog.GetPathName().string();
}

}  // namespace

// The document's backdrops by their file titles, then the entry that adds one.
class CBackDropDlg::IndexList : public framework::CZFComboBoxTempl<int> {
  public:
    IndexList(int& index, Ck4vConvDoc* document)
        : CZFComboBoxTempl<int>(index), document_(document) {}

  protected:
    void Fill(int& index) override {
        (void)index;
        const std::size_t count = document_ != nullptr ? document_->GetBackDropCount() : 0;
        for (std::size_t i = 0; i < count; ++i) {
            AddItem(document_->GetBackDropFileTitle(i), static_cast<std::int64_t>(i));
        }
        AddItem(ui::LoadString(res::str::ConvBackDropAddEntry), kAddEntry);
    }

  private:
    Ck4vConvDoc* document_;
};

CBackDropDlg::CBackDropDlg(Ck4vConvChildView* view, Ck4vConvDoc* document)
    : CZFDialogImpl(res::dlg::ConvBackDropDialog), view_(view), document_(document) {
    indexList_ = AddControl(std::make_unique<IndexList>(index_, document_), kIdIndex);
    AddUnitFloatEdit(kIdX, x_, kLengthUnit, {-1000.0, 1000.0});
    AddUnitFloatEdit(kIdY, y_, kLengthUnit, {-1000.0, 1000.0});
    AddUnitFloatEdit(kIdZ, z_, kLengthUnit, {-1000.0, 1000.0});
    AddUnitFloatEdit(kIdWidth, width_, kLengthUnit, {0.001, 1000.0});
    AddUnitFloatEdit(kIdHeight, height_, kLengthUnit, {0.001, 1000.0});
    AddCheckBox(kIdKeepAspect, keepAspect_);
    AddAngleEdit(kIdRotationZ, rotationZ_);
    AddAngleEdit(kIdRotationY, rotationY_);
    // The lean goes from lying face down to lying face up, and has a slider.
    AddAngleEdit(kIdRotationX, rotationX_, kIdRotationXSlider)->SetRange({-kHalfPi, kHalfPi});
    AddCheckBox(kIdBillboard, billboard_);
    AddCheckBox(kIdProjected, projected_);
    AddCheckBoxEx(kIdUseImageAlpha, useImageAlpha_, {kIdAlphaThreshold});
    AddUnitFloatEdit(kIdAlphaThreshold, alphaThreshold_, kFractionUnit, {0.0, 1.0});
    AddCheckBox(kIdColourKey, colourKey_);
    AddCheckBox(kIdFaceViewer, faceViewer_);
    AddColorPickButton(kIdKeyColour, keyColour_);
    AddLongEdit(kIdToleranceRed, toleranceRed_, {0.0, 255.0});
    AddLongEdit(kIdToleranceGreen, toleranceGreen_, {0.0, 255.0});
    AddLongEdit(kIdToleranceBlue, toleranceBlue_, {0.0, 255.0});
    preview_ = AddImageViewer(kIdPreview);
    RegisterCommands();
}

CBackDropDlg::~CBackDropDlg() {
    Destroy();
}

void CBackDropDlg::RegisterCommands() {
    Commands().On(kIdDelete, [this] { DeleteBackDrop(); });
    Commands().On(kIdPositionTool, [this] { StartPositionTool(); });
    Commands().On(kIdReplaceImage, [this] { ReplaceImage(); });
    Commands().On(kIdEditMaterial, [this] { EditMaterial(); });
    OnMessageId(framework::EditFocusChangedMessage(), [this](ui::WParam w, ui::LParam gained) {
        if (gained != 0) {
            return ui::LResult{0};  // a value is taken when the field is left
        }
        for (std::uint32_t id : kEdits) {
            if (GetItem(id) == reinterpret_cast<ui::Window*>(w)) {
                ApplyChange(id);
            }
        }
        return ui::LResult{0};
    });
    OnMessageId(kAskForFirstBackDrop, [this](ui::WParam, ui::LParam) {
        if (document_ != nullptr && document_->GetBackDropCount() == 0 &&
            ui::MessageBox(this, res::str::ConvBackDropAskFirst, ui::kMbYesNo | ui::kMbIconQuestion,
                           res::str::ConvBackDropAskFirst) == ui::kIdYes) {
            AddBackDrop();
        }
        return ui::LResult{0};
    });
}

bool CBackDropDlg::OnInitDialog() {
    const bool focus = CZFDialogImpl::OnInitDialog();
    if (preview_ != nullptr) {
        preview_->SetCheckerBackground(true);
        preview_->SetKeepProportions(true);
    }
    SelectBackDrop(document_ != nullptr && document_->GetBackDropCount() > 0 ? 0 : -1);
    // Asked once the panel stands, not while it is made.
    Post(kAskForFirstBackDrop);
    return focus;
}

void CBackDropDlg::EnableControls(bool enable) {
    for (std::uint32_t id : kControls) {
        EnableItem(id, enable);
    }
    if (!enable) {
        return;
    }
    const bool free = projected_ == 0;
    EnableItem(kIdColourKey, free);
    EnableItem(kIdKeepAspect, free);
    EnableItem(kIdHeight, !free || keepAspect_ == 0);
    EnableItem(kIdAlphaThreshold, useImageAlpha_ != 0);
    EnableTransparencyBox();
    for (std::uint32_t id : {kIdKeyColour, kIdToleranceRed, kIdToleranceGreen, kIdToleranceBlue}) {
        EnableItem(id, colourKey_ != 0 && free);
    }
}

void CBackDropDlg::FillIndexList() {
    if (indexList_ != nullptr && Exists()) {
        indexList_->Refill();
    }
}

void CBackDropDlg::SelectBackDrop(int index) {
    if (index == kAddEntry) {
        AddBackDrop();
        return;
    }
    backdrop_ = document_ != nullptr && index >= 0
                    ? document_->GetBackDrop(static_cast<std::size_t>(index))
                    : nullptr;
    index_ = backdrop_ != nullptr ? index : -1;
    if (preview_ != nullptr) {
        preview_->Clear();
    }
    LoadFromBackDrop();
    FillIndexList();
    UpdateData(false);
    EnableControls(backdrop_ != nullptr);
    ShowPreview();
}

void CBackDropDlg::ReloadFromBackDrop() {
    if (backdrop_ != nullptr) {
        LoadFromBackDrop();
        UpdateData(false);
    }
}

void CBackDropDlg::LoadFromBackDrop() {
    // Without a backdrop the greyed fields show a new one's values, not a deleted one's.
    const BackDropPlacement none;
    const BackDropPlacement& placement = backdrop_ != nullptr ? backdrop_->Placement() : none;
    x_ = placement.x;
    y_ = placement.y;
    z_ = placement.z;
    width_ = placement.width;
    height_ = placement.height;
    rotationX_ = placement.rotationX;
    rotationY_ = placement.rotationY;
    rotationZ_ = placement.rotationZ;
    alphaThreshold_ = placement.alphaThreshold;
    keyColour_ = placement.keyColour;
    keepAspect_ = placement.keepAspect;
    billboard_ = placement.billboard;
    projected_ = placement.projected;
    useImageAlpha_ = placement.useImageAlpha;
    colourKey_ = placement.colourKeyOn;
    faceViewer_ = placement.alignToSurface == 0 ? 1 : 0;
    // The tolerance the backdrop keys with, so that editing one channel keeps the others.
    toleranceRed_ = static_cast<std::int32_t>((placement.keyTolerance >> 16) & 0xFF);
    toleranceGreen_ = static_cast<std::int32_t>((placement.keyTolerance >> 8) & 0xFF);
    toleranceBlue_ = static_cast<std::int32_t>(placement.keyTolerance & 0xFF);
}

void CBackDropDlg::StoreIntoBackDrop() {
    BackDropPlacement& placement = backdrop_->Placement();
    placement.x = x_;
    placement.y = y_;
    placement.z = z_;
    placement.width = width_;
    placement.height = height_;
    placement.rotationX = std::clamp(rotationX_, -kHalfPi, kHalfPi);
    placement.rotationY = rotationY_;
    placement.rotationZ = rotationZ_;
    placement.alphaThreshold = alphaThreshold_;
    placement.keyColour = keyColour_;
    placement.keepAspect = keepAspect_;
    placement.billboard = billboard_;
    placement.projected = projected_;
    placement.useImageAlpha = useImageAlpha_;
    placement.colourKeyOn = colourKey_;
    placement.alignToSurface = faceViewer_ == 0 ? 1 : 0;
}

void CBackDropDlg::OnControlChanged(std::uint32_t id) {
    if (id == kIdIndex) {
        ExchangeControlData(true, true);
        SelectBackDrop(index_);
        return;
    }
    // Edits wait for the user to leave them; the colour reports when its picker closes. The
    // lean's slider reports as its edit, which then has no focus.
    const bool movedBySlider =
        id == kIdRotationX && ItemWidget(id) != nullptr && !ItemWidget(id)->hasFocus();
    if ((!IsEdit(id) && id != kIdKeyColour) || movedBySlider) {
        ApplyChange(id);
    }
}

void CBackDropDlg::OnUpdateDisplay(ui::WParam sender, ui::LParam) {
    if (reinterpret_cast<ui::Window*>(sender) == GetItem(kIdKeyColour)) {
        ApplyChange(kIdKeyColour);
    }
}

void CBackDropDlg::ApplyChange(std::uint32_t id) {
    if (id == kIdProjected && view_ != nullptr) {
        ExchangeControlData(true, true);
        if (projected_ != 0 && !view_->IsBackgroundProjectable()) {
            projected_ = 0;
            UpdateData(false);
            ui::MessageBox(this, res::str::ConvBackgroundNotProjectable,
                           ui::kMbOk | ui::kMbIconInformation,
                           res::str::ConvBackgroundNotProjectable);
            return;
        }
    }
    if (backdrop_ == nullptr) {
        return;
    }
    const BackDropPlacement before = backdrop_->Placement();
    ExchangeControlData(true, true);
    if (projected_ != 0) {
        // A projected backdrop shows the background: neither its key nor its shape apply.
        colourKey_ = 0;
        keepAspect_ = 0;
    }
    bool rekey = false;
    bool toleranceEdited = false;
    switch (id) {
        case kIdProjected:
        case kIdUseImageAlpha:
        case kIdColourKey:
        case kIdAlphaThreshold:
        case kIdKeyColour:
            rekey = true;
            break;
        case kIdToleranceRed:
        case kIdToleranceGreen:
        case kIdToleranceBlue:
            toleranceEdited = true;
            rekey = colourKey_ != 0;
            break;
        case kIdBillboard:
            if (billboard_ != 0) {
                rotationZ_ = 0;
            } else if (view_ != nullptr && view_->Player() != nullptr) {
                const CameraRecord camera = view_->Player()->GetCamera();
                backdrop_->FaceTowards(camera.eye, camera.target);
                rotationZ_ = backdrop_->Placement().rotationZ;
            }
            break;
        default:
            break;
    }
    StoreIntoBackDrop();
    if ((id == kIdWidth || id == kIdKeepAspect) && keepAspect_ != 0) {
        backdrop_->BuildTransform();  // fits the height to the picture
    }
    if (colourKey_ != 0 && toleranceEdited) {
        backdrop_->Placement().keyTolerance = static_cast<std::uint32_t>(
            (toleranceRed_ & 0xFF) << 16 | (toleranceGreen_ & 0xFF) << 8 | (toleranceBlue_ & 0xFF));
    }
    LoadFromBackDrop();
    UpdateData(false);
    EnableControls(true);
    if (rekey || !backdrop_->HasImage()) {
        Rekey();
        return;
    }
    MoveObject(before.billboard != backdrop_->Placement().billboard);
}

void CBackDropDlg::Rekey() {
    if (preview_ != nullptr) {
        preview_->Clear();
    }
    // The document's copy first: a picture a project brought along needs no file.
    backdrop_->LoadImage(*document_, backdrop_->GetFileName());
    if (backdrop_->HasImage()) {
        RebuildObject();
    }
}

void CBackDropDlg::RebuildObject() {
    zoruvis::zvhObjectWrapper* object = nullptr;
    document_->GetBackDrop(static_cast<std::size_t>(index_), &object);
    if (object == nullptr) {
        return;
    }
    *object = backdrop_->CreateObject();
    if (object->IsValid() && backdrop_->IsBillboard()) {
        ZVSetObjectBillboard(object->Get(), 1);
    }
    ShowPreview();
    if (view_ != nullptr) {
        ui::PostMessage(view_->Ref(), kViewRebuildScene);
    }
}

void CBackDropDlg::MoveObject(bool billboardChanged) {
    zoruvis::zvhObjectWrapper* object = nullptr;
    document_->GetBackDrop(static_cast<std::size_t>(index_), &object);
    if (object == nullptr || !object->IsValid()) {
        return;
    }
    if (billboardChanged) {
        ZVSetObjectBillboard(object->Get(), backdrop_->IsBillboard() ? 1 : 0);
    }
    const math::Mat4 placement = backdrop_->BuildTransform();
    ZVSetObjectTransform(object->Get(), &placement);
    if (view_ != nullptr) {
        ui::PostMessage(view_->Ref(), kViewRebuildScene);
    }
}

void CBackDropDlg::ShowPreview() {
    if (preview_ == nullptr) {
        return;
    }
    preview_->SetImage(backdrop_ != nullptr ? backdrop_->Image() : QImage());
    EnableTransparencyBox();
}

void CBackDropDlg::EnableTransparencyBox() {
    // Only a picture with see-through pixels has a transparency to use.
    if (backdrop_ != nullptr) {
        EnableItem(kIdUseImageAlpha, backdrop_->HasTransparency() || useImageAlpha_ == 0);
    }
}

void CBackDropDlg::AddBackDrop() {
    const std::optional<std::string> path = PromptForPicture(this);
    if (!path || view_ == nullptr || !view_->AddBackDropAtViewCentre(*path)) {
        SelectBackDrop(-1);
        return;
    }
    SelectBackDrop(static_cast<int>(document_->GetBackDropCount()) - 1);
}

void CBackDropDlg::DeleteBackDrop() {
    if (backdrop_ == nullptr || index_ < 0) {
        return;
    }
    if (view_ != nullptr) {
        view_->ReleaseBackDrop(backdrop_);
    }
    if (preview_ != nullptr) {
        preview_->Clear();
    }
    document_->RemoveBackDrop(static_cast<std::size_t>(index_));
    SelectBackDrop(-1);
    if (view_ != nullptr) {
        ui::PostMessage(view_->Ref(), kViewRebuildScene);
    }
}

void CBackDropDlg::StartPositionTool() {
    if (backdrop_ == nullptr || view_ == nullptr) {
        return;
    }
    view_->EndActiveTool();
    if (ui::MessageBox(this, res::str::ConvBackDropPositionPrompt,
                       ui::kMbOkCancel | ui::kMbIconInformation,
                       res::str::ConvBackDropPositionPrompt) == ui::kIdOk) {
        view_->StartBackDropPosTool(backdrop_);
    }
}

void CBackDropDlg::ReplaceImage() {
    if (backdrop_ == nullptr) {
        return;
    }
    const std::optional<std::string> path = PromptForPicture(this);
    if (!path) {
        return;
    }
    // A file that is no readable picture leaves the backdrop with the picture it has.
    if (document_->LoadTextureBitmap(*path).isNull()) {
        ReportUnreadablePicture(this, *path);
        return;
    }
    if (preview_ != nullptr) {
        preview_->Clear();
    }
    backdrop_->LoadImage(*document_, *path);
    // With keep aspect the height follows the new picture's shape, before the panel shows it.
    backdrop_->BuildTransform();
    FillIndexList();
    LoadFromBackDrop();
    UpdateData(false);
    if (backdrop_->HasImage()) {
        RebuildObject();
    }
}

void CBackDropDlg::EditMaterial() {
    if (backdrop_ == nullptr) {
        return;
    }
    const zoruvis::zvhMaterialWrapper material = backdrop_->GetMaterial();
    MaterialDesc* desc = nullptr;
    if (material.IsValid()) {
        ZVCreateMaterialDesc(material.Get(), &desc);
    }
    MaterialDesc* edited = EditMaterialInSelector(desc);
    const bool accepted = edited != nullptr;
    if (accepted) {
        const zoruvis::zvhMaterialWrapper made(*edited);
        if (made.IsValid()) {
            if (preview_ != nullptr) {
                preview_->Clear();
            }
            // A backdrop with a material of its own is no longer projected.
            backdrop_->SetMaterial(made.Get());
            LoadFromBackDrop();
            UpdateData(false);
            EnableControls(true);
            RebuildObject();
        }
    }
    ZVFreeMaterialDesc(&edited);
    ZVFreeMaterialDesc(&desc);
}

}  // namespace converter
