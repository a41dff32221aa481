#include "converter/view/layer_props_dialog.h"

#include <QLineEdit>
#include <algorithm>

#include "converter/document/image_layer.h"
#include "converter/player/player_control.h"
#include "converter/view/layer_image_drag.h"
#include "converter/view/view.h"
#include "framework/controls.h"
#include "platform/ui/message_box.h"
#include "resources/ids.h"

namespace converter {

namespace {

constexpr int kPlaceDecimals = 3;
constexpr std::uint32_t kAspectImages[framework::CZFImageButton::kStateCount] = {
    res::img::LayerAspectFree, 0, 0, res::img::LayerAspectDisabled, res::img::LayerAspectKept};
constexpr std::uint32_t kSizeImages[framework::CZFImageButton::kStateCount] = {
    res::img::LayerSizeFromImage, res::img::LayerSizeFromImage, 0,
    res::img::LayerSizeFromImageDisabled, 0};

// Every control of the panel, in the order of the template.
constexpr std::uint32_t kControls[] = {
    CLayerPropsDlg::kIdX,
    CLayerPropsDlg::kIdY,
    CLayerPropsDlg::kIdWidth,
    CLayerPropsDlg::kIdHeight,
    CLayerPropsDlg::kIdKeepAspect,
    CLayerPropsDlg::kIdSizeFromImage,
    CLayerPropsDlg::kIdUnits,
    CLayerPropsDlg::kIdRightAnchored,
    CLayerPropsDlg::kIdBottomAnchored,
    CLayerPropsDlg::kIdPinned,
    CLayerPropsDlg::kIdKeepSize,
    CLayerPropsDlg::kIdOption1308,
    CLayerPropsDlg::kIdOption1150,
    CLayerPropsDlg::kIdColourKey,
    CLayerPropsDlg::kIdKeyColour,
    CLayerPropsDlg::kIdToleranceRed,
    CLayerPropsDlg::kIdToleranceGreen,
    CLayerPropsDlg::kIdToleranceBlue,
};

// Edits take their text when the user leaves them, so that a half-typed number ("0.") never
// reaches the layer (and a width of 0 never loses the shape).
constexpr std::uint32_t kEdits[] = {
    CLayerPropsDlg::kIdX,
    CLayerPropsDlg::kIdY,
    CLayerPropsDlg::kIdWidth,
    CLayerPropsDlg::kIdHeight,
    CLayerPropsDlg::kIdToleranceRed,
    CLayerPropsDlg::kIdToleranceGreen,
    CLayerPropsDlg::kIdToleranceBlue,
};

bool IsEdit(std::uint32_t id) {
    return std::find(std::begin(kEdits), std::end(kEdits), id) != std::end(kEdits);
}

}  // namespace

CLayerPropsDlg::CLayerPropsDlg(Ck4vConvChildView* view)
    : CZFDialogImpl(res::dlg::ConvLayerPropsDialog), view_(view) {
    placeEdits_ = {AddFloatEdit(kIdX, placement_.x, kPlaceDecimals),
                   AddFloatEdit(kIdY, placement_.y, kPlaceDecimals),
                   AddFloatEdit(kIdWidth, placement_.width, kPlaceDecimals),
                   AddFloatEdit(kIdHeight, placement_.height, kPlaceDecimals)};
    AddImageButton(kIdKeepAspect, kAspectImages);
    AddImageButton(kIdSizeFromImage, kSizeImages);
    AddCheckBox(kIdUnits, placement_.fractions);
    AddCheckBox(kIdRightAnchored, placement_.rightAnchored);
    AddCheckBox(kIdBottomAnchored, placement_.bottomAnchored);
    AddCheckBox(kIdPinned, pinned_);
    AddCheckBox(kIdKeepSize, keepSize_);
    AddCheckBox(kIdOption1308, option1308_);
    AddCheckBox(kIdOption1150, option1150_);
    AddCheckBox(kIdColourKey, colourKeyOn_);
    AddColorPickButton(kIdKeyColour, keyColour_);
    const std::uint32_t toleranceIds[] = {kIdToleranceRed, kIdToleranceGreen, kIdToleranceBlue};
    for (std::size_t i = 0; i < tolerances_.size(); ++i) {
        AddLongEdit(toleranceIds[i], tolerances_[i], {0.0, 255.0});
    }
    Commands().On(kIdKeepAspect, [this] { ApplyChange(kIdKeepAspect); });
    Commands().On(kIdSizeFromImage, [this] { ApplyChange(kIdSizeFromImage); });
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
}

bool CLayerPropsDlg::OnInitDialog() {
    const bool focus = CZFDialogImpl::OnInitDialog();
    ShowLayer(layer_);
    return focus;
}

ui::Size CLayerPropsDlg::ClientSize() const {
    CPlayerControl* player = view_ != nullptr ? view_->Player() : nullptr;
    return player != nullptr ? player->ClientRect().GetSize() : ui::Size{};
}

void CLayerPropsDlg::EnableControls(bool enable) {
    for (std::uint32_t id : kControls) {
        EnableItem(id, enable);
    }
    // A pinned layer is measured in pixels.
    EnableItem(kIdUnits, enable && pinned_ == 0);
}

void CLayerPropsDlg::ShowLayer(ImageLayerRecord* layer) {
    layer_ = layer;
    if (!Exists()) {
        return;
    }
    if (layer_ == nullptr) {
        EnableControls(false);
        return;
    }
    placement_ = ReadPlacement(*layer_);
    keyColour_ = layer_->keyColour;
    for (std::size_t i = 0; i < tolerances_.size(); ++i) {
        tolerances_[i] =
            static_cast<std::int32_t>(std::min<std::uint32_t>(layer_->keyTolerance[i], 255));
    }
    option1308_ = layer_->option1308;
    pinned_ = layer_->pinned;
    keepSize_ = layer_->keepSize;
    colourKeyOn_ = layer_->colourKeyOn;
    if (pinned_ != 0) {
        placement_.fractions = false;
    }
    EnableControls(true);
    ShowValues();
}

void CLayerPropsDlg::ShowPlace() {
    if (layer_ == nullptr || !Exists()) {
        return;
    }
    const LayerPlacement shown = ReadPlacement(*layer_);
    const float values[] = {shown.x, shown.y, shown.width, shown.height};
    constexpr std::uint32_t ids[] = {kIdX, kIdY, kIdWidth, kIdHeight};
    for (std::size_t i = 0; i < placeEdits_.size(); ++i) {
        if (placeEdits_[i] != nullptr && !IsBeingTyped(ids[i])) {
            placeEdits_[i]->SetValue(values[i]);
        }
    }
}

bool CLayerPropsDlg::IsBeingTyped(std::uint32_t id) const {
    const auto* edit = qobject_cast<const QLineEdit*>(ItemWidget(id));
    return edit != nullptr && edit->hasFocus() && edit->isModified();
}

void CLayerPropsDlg::ShowValues() {
    if (auto* aspect = dynamic_cast<framework::CZFImageButton*>(GetItem(kIdKeepAspect))) {
        aspect->SetAlternate(placement_.keepAspect);
    }
    UpdateData(false);
}

void CLayerPropsDlg::OnControlChanged(std::uint32_t id) {
    // Edits wait for the user to leave them; the image buttons act through their commands.
    if (!IsEdit(id) && id != kIdKeepAspect && id != kIdSizeFromImage) {
        ApplyChange(id);
    }
}

void CLayerPropsDlg::OnUpdateDisplay(ui::WParam sender, ui::LParam) {
    if (reinterpret_cast<ui::Window*>(sender) == GetItem(kIdKeyColour)) {
        ApplyChange(kIdKeyColour);
    }
}

void CLayerPropsDlg::ApplyChange(std::uint32_t id) {
    if (layer_ == nullptr) {
        return;
    }
    const LayerPlacement before = placement_;
    ExchangeControlData(true, true);
    const ui::Size client = ClientSize();
    switch (id) {
        case kIdUnits: {
            const bool fractions = placement_.fractions;
            placement_.fractions = before.fractions;
            SetUnits(placement_, fractions, client);
            break;
        }
        case kIdRightAnchored: {
            const bool on = placement_.rightAnchored;
            placement_.rightAnchored = before.rightAnchored;
            SetRightAnchored(placement_, on, client);
            break;
        }
        case kIdBottomAnchored: {
            const bool on = placement_.bottomAnchored;
            placement_.bottomAnchored = before.bottomAnchored;
            SetBottomAnchored(placement_, on, client);
            break;
        }
        case kIdWidth: {
            const float width = placement_.width;
            placement_.width = before.width;
            SetWidth(placement_, width);
            break;
        }
        case kIdHeight: {
            const float height = placement_.height;
            placement_.height = before.height;
            SetHeight(placement_, height);
            break;
        }
        case kIdKeepAspect:
            placement_.keepAspect = !placement_.keepAspect;
            break;
        case kIdSizeFromImage:
            SizeFromImage(placement_, layer_->image.size(), client);
            break;
        case kIdPinned:
            ApplyPinSwitch();
            break;
        case kIdOption1150:
            if (option1150_ != 0) {
                ui::MessageBox(this, res::str::ConvLayerOptionNote,
                               ui::kMbOk | ui::kMbIconInformation);
            }
            break;
        default:
            break;
    }
    if (layer_->pinned != 0 && id != kIdPinned) {
        MovePinnedLayer(before);
    }
    StoreIntoLayer();
    ShowValues();
}

void CLayerPropsDlg::ApplyPinSwitch() {
    if (pinned_ == 0) {
        // Unpinned, the layer stays where it was last laid out, in pixels; the view drops its
        // pin's marker.
        if (view_ != nullptr && view_->CurrentLayer() == layer_) {
            view_->LayOutPinnedLayer();
        }
        TakePlaceFromLayer();
        layer_->pinned = 0;
        EnableItem(kIdUnits, true);
        if (view_ != nullptr) {
            view_->SetCurrentLayer(layer_);
        }
        return;
    }
    if (layer_->pinned != 0) {
        return;
    }
    pinned_ = 0;  // pinned only once the user has clicked the scene
    if (view_ != nullptr &&
        ui::MessageBox(this, res::str::ConvLayerPinPrompt, ui::kMbOkCancel) == ui::kIdOk) {
        view_->StartLayerFixNeedleTool(layer_);
    }
}

void CLayerPropsDlg::MovePinnedLayer(const LayerPlacement& before) {
    const bool moved = placement_.x != before.x || placement_.y != before.y ||
                       placement_.width != before.width || placement_.height != before.height ||
                       placement_.rightAnchored != before.rightAnchored ||
                       placement_.bottomAnchored != before.bottomAnchored;
    if (!moved) {
        return;
    }
    // The camera lays a pinned layer out: the picture slides on its needle and scales so that
    // it lies where the fields say, or, where it cannot, the fields go back to where it lies.
    ImageLayerRecord& layer = *layer_;
    const ui::Size client = ClientSize();
    PlayerLayerRecord wanted = ToPlayerLayer(layer, false);
    WritePlacement(placement_, wanted);
    wanted.units = 0;
    wanted.pinned = 0;
    const auto shown = view_ != nullptr ? view_->LayerOnView(layer) : std::nullopt;
    const auto target = PlaceLayer(wanted, nullptr, static_cast<float>(client.width),
                                   static_cast<float>(client.height));
    if (shown && target &&
        RepinLayerImage(layer, *shown, *target, static_cast<float>(layer.image.width()),
                        static_cast<float>(layer.image.height()))) {
        layer.rightAnchored = wanted.rightAnchored;
        layer.bottomAnchored = wanted.bottomAnchored;
        StoreRectInPixels(layer, *target, client);
    }
    TakePlaceFromLayer();
}

void CLayerPropsDlg::TakePlaceFromLayer() {
    const bool keepAspect = placement_.keepAspect;
    placement_ = ReadPlacement(*layer_);
    placement_.keepAspect = keepAspect;
}

void CLayerPropsDlg::StoreIntoLayer() {
    ImageLayerRecord& layer = *layer_;
    const bool keyChanged =
        colourKeyOn_ != layer.colourKeyOn ||
        (colourKeyOn_ != 0 &&
         (keyColour_ != layer.keyColour ||
          !std::equal(
              tolerances_.begin(), tolerances_.end(), std::begin(layer.keyTolerance),
              [](std::int32_t a, std::uint32_t b) { return static_cast<std::uint32_t>(a) == b; })));
    const bool pinChanged = (pinned_ != 0) != (layer.pinned != 0);
    if (layer.pinned == 0) {
        WritePlacement(placement_, layer);
    } else {
        layer.keepAspect = placement_.keepAspect ? 1 : 0;
    }
    if (keepSize_ != 0 && layer.keepSize == 0 && layer.pinned == 0) {
        // The size it had when the switch went on, as fractions of the view.
        const ui::Size client = ClientSize();
        const bool pixels = !placement_.fractions && client.width > 0 && client.height > 0;
        layer.keptWidth = placement_.width / (pixels ? static_cast<float>(client.width) : 1.0f);
        layer.keptHeight = placement_.height / (pixels ? static_cast<float>(client.height) : 1.0f);
    }
    layer.keepSize = keepSize_;
    layer.option1308 = option1308_;
    layer.colourKeyOn = colourKeyOn_;
    layer.keyColour = keyColour_;
    for (std::size_t i = 0; i < tolerances_.size(); ++i) {
        layer.keyTolerance[i] = static_cast<std::uint32_t>(tolerances_[i]);
    }
    if (keyChanged) {
        layer.CreateTextureFromImage();
    }
    if (view_ != nullptr) {
        if (pinChanged) {
            view_->SetCurrentLayer(layer_);
        }
        view_->UpdateBackground();
    }
}

}  // namespace converter
