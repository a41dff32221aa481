#include "framework/multi_dialog_container.h"

#include <QGuiApplication>

#include "framework/app.h"
#include "framework/band_record.h"
#include "framework/container_bar.h"
#include "framework/dialog_container_messages.h"
#include "framework/float_frame.h"
#include "framework/selector_bar.h"
#include "framework/string_parts.h"
#include "platform/base/byte_reader.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/screen.h"

namespace framework {

namespace {

constexpr std::uint32_t kFloatingFeature = 287;
constexpr std::uint32_t kDockedContainerId = 1;
// The main frame's dialog commands reach this many floating frames.
constexpr std::size_t kMostFrames = 100;
// A floating frame's margin and its small caption.
constexpr int kFrameWidening = 10;
constexpr int kSmallCaptionHeight = 17;
constexpr int kFloatAbovePointer = 10;
constexpr int kDropAnywhere = 2;

void PutU32BigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

std::uint32_t GetU32BigEndian(base::ByteReader& reader) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value = value << 8 | reader.U8();
    }
    return value;
}

}  // namespace

void ResetSelectorTracking(SelectorTracking* tracking) {
    if (tracking != nullptr) {
        *tracking = {};
    }
}

CZFMultiDlgContainer::CZFMultiDlgContainer(std::uint32_t selectorBarId)
    : selectorBarId_(selectorBarId) {}

CZFMultiDlgContainer::~CZFMultiDlgContainer() {
    Destroy();
}

bool CZFMultiDlgContainer::CreateSelectorBar(ui::FrameWindow& frame, std::uint32_t style,
                                             CZFToolBarManager* manager) {
    frame_ = &frame;
    containerBar_ = std::make_unique<CZFDlgContBar>();
    if (!containerBar_->Create(frame, kDockedContainerId, ui::kBarAlignLeft,
                               ui::kStyleChild | ui::kStyleVisible, kContainerBarId)) {
        containerBar_.reset();
        return false;
    }
    containerBar_->SetToolBarManagerId(manager != nullptr ? kContainerBarId : 0, manager);
    containerBar_->SetBandsChangedHandler([this] { UpdateContainerBar(); });
    frame.DockControlBar(*containerBar_, ui::kIdDockBarLeft);
    frame.ShowControlBar(*containerBar_, false);
    if (CanFloat()) {
        SetDropTargetMode(kDropAnywhere);
    }
    selectorBar_ = std::make_unique<CZFDialogContainerSelectorBar>(*this);
    if (!selectorBar_->Create(frame, selectorBarId_, style)) {
        selectorBar_.reset();
        containerBar_.reset();
        return false;
    }
    frame.RecalcLayout();
    return true;
}

void CZFMultiDlgContainer::Destroy() {
    tracking_.reset();
    if (chunkManager_ != nullptr) {
        for (std::uint32_t kind : {kChunkArrangement, kChunkDockedLayout, kChunkShownBand}) {
            chunkManager_->RemoveUserChunkClient(selectorBarId_, kind);
        }
        chunkManager_ = nullptr;
    }
    frames_.clear();
    selectorBar_.reset();
    containerBar_.reset();
}

ui::Window* CZFMultiDlgContainer::GetWindow() const {
    return selectorBar_ && selectorBar_->Exists() ? selectorBar_.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Layouts

BandId CZFMultiDlgContainer::DockedBandId(int index) const {
    const BandRecord* band = containerBar_ ? containerBar_->Inner()->GetBandRecord(index) : nullptr;
    return band != nullptr ? band->id : 0;
}

bool CZFMultiDlgContainer::IsDockedBandShown(int index) const {
    const BandRecord* band = containerBar_ ? containerBar_->Inner()->GetBandRecord(index) : nullptr;
    return band != nullptr && !band->hidden;
}

void CZFMultiDlgContainer::SwitchLayout(std::uint32_t layoutMask) {
    currentLayout_ = layoutMask;
    ApplyCurrentLayout();
}

void CZFMultiDlgContainer::ApplyCurrentLayout() {
    if (!containerBar_) {
        return;
    }
    CZFDialogContainer& docked = *containerBar_->Inner();
    for (int i = 0; i < docked.GetBandCount(); ++i) {
        const auto entry = arrangement_.find({currentLayout_, DockedBandId(i)});
        if (entry != arrangement_.end() && (entry->second != 0) != IsDockedBandShown(i)) {
            docked.SetBandVisibleByIndex(i, entry->second != 0);
        }
    }
    containerBar_->UpdateVisibility(false);
    UpdateContainerBar();
}

void CZFMultiDlgContainer::ApplyBandStyleByIndex(int index) {
    if (!containerBar_ || containerBar_->Inner()->GetBandRecord(index) == nullptr) {
        return;
    }
    const std::uint32_t shown = GetBandStyleByIndex(index) != 0 ? 0 : 1;
    arrangement_[{currentLayout_, DockedBandId(index)}] = shown;
    containerBar_->Inner()->SetBandVisibleByIndex(index, shown != 0);
    containerBar_->UpdateVisibility(false);
    UpdateContainerBar();
}

std::uint32_t CZFMultiDlgContainer::GetBandStyleByIndex(int index) const {
    if (!containerBar_ || containerBar_->Inner()->GetBandRecord(index) == nullptr) {
        return 0;
    }
    const auto entry = arrangement_.find({currentLayout_, DockedBandId(index)});
    if (entry != arrangement_.end()) {
        return entry->second != 0 ? 1 : 0;
    }
    return IsDockedBandShown(index) ? 1 : 0;
}

std::vector<std::uint8_t> CZFMultiDlgContainer::WriteArrangement() const {
    std::vector<std::uint8_t> bytes;
    PutU32BigEndian(bytes, kArrangementVersion);
    PutU32BigEndian(bytes, kArrangementSecondWord);
    for (auto group = arrangement_.begin(); group != arrangement_.end();) {
        const std::uint32_t key = group->first.first;
        auto end = group;
        std::uint32_t count = 0;
        for (; end != arrangement_.end() && end->first.first == key; ++end) {
            ++count;
        }
        PutU32BigEndian(bytes, key);
        PutU32BigEndian(bytes, count);
        for (; group != end; ++group) {
            PutU32BigEndian(bytes, group->first.second);
            PutU32BigEndian(bytes, group->second);
        }
    }
    return bytes;
}

bool CZFMultiDlgContainer::ReadArrangement(std::span<const std::uint8_t> bytes) {
    base::ByteReader reader(bytes);
    if (bytes.size() < 8 || GetU32BigEndian(reader) != kArrangementVersion ||
        GetU32BigEndian(reader) != kArrangementSecondWord) {
        return false;
    }
    decltype(arrangement_) read;
    while (reader.remaining() >= 8) {
        const std::uint32_t key = GetU32BigEndian(reader);
        const std::uint32_t count = GetU32BigEndian(reader);
        if (!reader.CanRead(count, 8)) {
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t a = GetU32BigEndian(reader);
            read[{key, a}] = GetU32BigEndian(reader);
        }
    }
    arrangement_ = std::move(read);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The docked bands' layout state

bool CZFMultiDlgContainer::SaveLayout(std::vector<std::uint8_t>& bytes) const {
    if (!containerBar_) {
        return false;
    }
    bytes.assign(containerBar_->GetLayoutStateSize(), 0);
    return containerBar_->SaveLayoutState(bytes);
}

bool CZFMultiDlgContainer::RestoreLayout(std::span<const std::uint8_t> bytes, bool applyNow) {
    if (!containerBar_ || !containerBar_->LoadLayoutState(bytes)) {
        return false;
    }
    if (applyNow) {
        containerBar_->UpdateVisibility(true);
    }
    UpdateContainerBar();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The docked container's interface

std::size_t CZFMultiDlgContainer::GetLayoutStateSize() const {
    return containerBar_ ? containerBar_->GetLayoutStateSize() : 0;
}

bool CZFMultiDlgContainer::SaveLayoutState(std::span<std::uint8_t> buffer) {
    return containerBar_ && containerBar_->SaveLayoutState(buffer);
}

bool CZFMultiDlgContainer::LoadLayoutState(std::span<const std::uint8_t> state) {
    return containerBar_ && containerBar_->LoadLayoutState(state);
}

int CZFMultiDlgContainer::GetBandCount() const {
    return containerBar_ ? containerBar_->GetBandCount() : 0;
}

bool CZFMultiDlgContainer::IsBandExpandedByIndex(int index) const {
    return containerBar_ && containerBar_->IsBandExpandedByIndex(index);
}

bool CZFMultiDlgContainer::SetSideImage(std::uint32_t imageId) {
    return containerBar_ && containerBar_->SetSideImage(imageId);
}

int CZFMultiDlgContainer::GetPreferredWidth(bool includeCaptionWidth) const {
    return containerBar_ ? containerBar_->GetPreferredWidth(includeCaptionWidth) : 0;
}

int CZFMultiDlgContainer::GetPreferredHeight() const {
    return containerBar_ ? containerBar_->GetPreferredHeight() : 0;
}

void CZFMultiDlgContainer::EnableLayout(bool enable) {
    if (containerBar_) {
        containerBar_->EnableLayout(enable);
    }
    if (selectorBar_) {
        selectorBar_->EnableLayout(enable);
    }
}

void CZFMultiDlgContainer::SetDropTargetMode(int mode) {
    if (!containerBar_) {
        return;
    }
    containerBar_->SetDropTargetMode(mode);
    if (mode == kDropAnywhere) {
        containerBar_->SetCallback(this);
    }
}

// ---------------------------------------------------------------------------------------------
// Bars and frames

void CZFMultiDlgContainer::UpdateContainerBar() {
    if (selectorBar_) {
        selectorBar_->UpdateTabs();
    }
}

void CZFMultiDlgContainer::RefreshBars() {
    UpdateContainerBar();
    for (auto& frame : frames_) {
        if (frame->IsVisible()) {
            frame->UpdateFrameSize();
        }
    }
}

void CZFMultiDlgContainer::EnableDialogs(bool enable) {
    if (containerBar_) {
        containerBar_->Enable(enable);
    }
    for (auto& frame : frames_) {
        frame->Enable(enable);
    }
}

ui::Window* CZFMultiDlgContainer::GetDialog(int index) const {
    return index >= 0 && index < DialogCount() ? frames_[static_cast<std::size_t>(index)].get()
                                               : nullptr;
}

bool CZFMultiDlgContainer::CanFloat() {
    if (!canFloat_) {
        canFloat_ = ZFIsFeatureAvailable(kFloatingFeature);
    }
    return *canFloat_;
}

CZFDlgContFloatFrame* CZFMultiDlgContainer::CreateFloatFrame(const ui::Rect& rect) {
    if (frame_ == nullptr) {
        return nullptr;
    }
    const ui::Rect outer{rect.left, rect.top, rect.right + kFrameWidening,
                         rect.bottom + kSmallCaptionHeight + kFrameWidening};
    // A frame whose bands have all gone serves again.
    for (const auto& frame : frames_) {
        if (!frame->IsVisible() && !frame->IsTracking() && frame->Container().GetBandCount() == 0 &&
            frame->SecondContainer().GetBandCount() == 0) {
            frame->Move(ClampRectInto(outer, ui::WorkAreaNearest(outer.TopLeft())));
            return frame.get();
        }
    }
    if (frames_.size() >= kMostFrames) {
        return nullptr;
    }
    auto floating = std::make_unique<CZFDlgContFloatFrame>();
    if (!floating->Create(*frame_, this, outer, false)) {
        return nullptr;
    }
    for (CZFDialogContainer* container : {&floating->Container(), &floating->SecondContainer()}) {
        container->SetDropTargetMode(kDropAnywhere);
        container->SetCallback(this);
    }
    frames_.push_back(std::move(floating));
    return frames_.back().get();
}

namespace {

bool LeftButtonHeld() {
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

}  // namespace

void CZFMultiDlgContainer::ShowFloating(CZFDlgContFloatFrame& floating, ui::Point pointer) {
    floating.UpdateFrameSize();
    floating.ShowFloater(true);
    if (LeftButtonHeld()) {
        floating.TrackFrom(pointer, this);
    }
}

CZFDlgContFloatFrame* CZFMultiDlgContainer::FloatBandAt(BandId id, ui::Window* dialog,
                                                        const ui::Rect& rect, ui::Point point,
                                                        std::uint32_t flags, std::uint32_t group) {
    const ui::Rect placed =
        rect.MovedTo({point.x - rect.Width() / 2, point.y - kFloatAbovePointer});
    CZFDlgContFloatFrame* floating = CreateFloatFrame(placed);
    if (floating == nullptr || !floating->Container().AddBand(id, dialog, flags, group)) {
        return nullptr;
    }
    floating->SetTitle(ZFLoadStringPart(BandCaptionStringId(id), 1));
    ShowFloating(*floating, point);
    return floating;
}

bool CZFMultiDlgContainer::FloatDockedBand(BandId id, ui::Point point) {
    if (!containerBar_ || !CanFloat()) {
        return false;
    }
    CZFDialogContainer& docked = *containerBar_->Inner();
    const int index = docked.FindBandIndexById(id);
    ui::Window* dialog = docked.GetBandDialogByIndex(index);
    if (dialog == nullptr || docked.GetBandCount() < 2) {
        return false;
    }
    const ui::Rect rect = dialog->WindowRect();
    // The band's record goes as it is: a dialog its factory made lives as long as the record,
    // and its sub-bands go with it.
    BandRecord band;
    if (!docked.TakeBand(id, band)) {
        return false;
    }
    band.expanded = true;  // what floats arrives open
    std::vector<BandRecord> bands;
    bands.push_back(std::move(band));
    const ui::Rect placed =
        rect.MovedTo({point.x - rect.Width() / 2, point.y - kFloatAbovePointer});
    CZFDlgContFloatFrame* floating = CreateFloatFrame(placed);
    if (floating == nullptr) {
        docked.AdoptBands(std::move(bands));
        return false;
    }
    floating->Container().AdoptBands(std::move(bands));
    floating->SetTitle(ZFLoadStringPart(BandCaptionStringId(id), 1));
    AfterBandsMoved();
    ShowFloating(*floating, point);
    return true;
}

bool CZFMultiDlgContainer::IsOwnContainer(const CZFDialogContainer* container) const {
    if (container == nullptr) {
        return false;
    }
    if (containerBar_ && container == containerBar_->Inner()) {
        return true;
    }
    for (const auto& frame : frames_) {
        if (container == &frame->Container()) {
            return true;
        }
    }
    return false;
}

namespace {

// Whether every dialog of the band (and of its sub-bands) belongs to the band itself.
bool OwnsItsDialogs(const BandRecord& band) {
    if (band.dialog != nullptr && band.dialog != band.ownedDialog.get()) {
        return false;
    }
    for (const BandRecord& sub : band.subBands) {
        if (!OwnsItsDialogs(sub)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void CZFMultiDlgContainer::OnBandTornOff(CZFDialogContainerIF& container, TornOffBand band) {
    auto* from = dynamic_cast<CZFDialogContainer*>(container.GetContainerWnd());
    const BandId id = band.band->id;
    // A page another window lends its container goes when that window goes, so it floats
    // only out of the selector's own containers, whose owners outlive their frames.
    const bool mayFloat = CanFloat() && (IsOwnContainer(from) || OwnsItsDialogs(*band.band));
    const ui::Rect rect = band.formerScreenRect.MovedTo(
        {band.pointer.x - band.formerScreenRect.Width() / 2, band.pointer.y - kFloatAbovePointer});
    std::vector<BandRecord> bands;
    bands.push_back(std::move(*band.band));
    // Released over one of the selector's containers, the band joins it there; while the
    // button is held its frame takes it on.
    CZFDialogContainer* target =
        mayFloat && !LeftButtonHeld() ? OwnContainerAt(band.pointer) : nullptr;
    if (target != nullptr) {
        target->DropBands(band.pointer, std::move(bands));
        AfterBandsMoved();
        return;
    }
    CZFDlgContFloatFrame* floating = mayFloat ? CreateFloatFrame(rect) : nullptr;
    if (floating == nullptr) {
        // Nowhere to float it: the band goes back where it came from.
        if (from != nullptr) {
            from->AdoptBands(std::move(bands));
        }
        return;
    }
    floating->Container().AdoptBands(std::move(bands));
    floating->SetTitle(ZFLoadStringPart(BandCaptionStringId(id), 1));
    AfterBandsMoved();
    ShowFloating(*floating, band.pointer);
}

CZFDialogContainer* CZFMultiDlgContainer::OwnContainerAt(ui::Point screen,
                                                         const ui::Window* excluded) const {
    if (containerBar_ && containerBar_->IsVisible() &&
        containerBar_->Inner()->WindowRect().Contains(screen)) {
        return containerBar_->Inner();
    }
    for (const auto& frame : frames_) {
        if (frame.get() == excluded) {
            continue;
        }
        if (frame->IsVisible() && frame->Container().WindowRect().Contains(screen)) {
            return &frame->Container();
        }
        const ui::Window* pages = frame->SecondFrame();
        if (pages != nullptr && pages->IsVisible() && pages->WindowRect().Contains(screen)) {
            return &frame->SecondContainer();
        }
    }
    return nullptr;
}

CZFDialogContainer* CZFMultiDlgContainer::DropTargetAt(ui::Point screen,
                                                       const ui::Window* dragged) {
    return OwnContainerAt(screen, dragged);
}

CZFDlgContFloatFrmBase* CZFMultiDlgContainer::PageButtonAt(ui::Point screen,
                                                           const ui::Window* dragged) {
    for (const auto& frame : frames_) {
        const ui::Window* button = frame->PageButton();
        if (frame.get() != dragged && frame->IsVisible() && button != nullptr &&
            button->WindowRect().Contains(screen)) {
            return frame.get();
        }
    }
    return nullptr;
}

void CZFMultiDlgContainer::AfterBandsMoved() {
    if (containerBar_) {
        containerBar_->UpdateVisibility(false);
    }
    for (const auto& frame : frames_) {
        frame->Post(SizeChangedMessage());
    }
    UpdateContainerBar();
}

void CZFMultiDlgContainer::BeginTracking(BandId band, ui::Point pressAt) {
    tracking_ = SelectorTracking{band, pressAt, false};
}

// ---------------------------------------------------------------------------------------------
// The toolbar configuration

void CZFMultiDlgContainer::RegisterUserChunks(CZFToolBarManager& manager) {
    if (chunkManager_ != nullptr) {
        return;
    }
    chunkManager_ = &manager;
    for (std::uint32_t kind : {kChunkArrangement, kChunkDockedLayout, kChunkShownBand}) {
        manager.AddUserChunkClient(selectorBarId_, kind, this);
    }
}

bool CZFMultiDlgContainer::WriteChunk(std::uint32_t firstKey, std::uint32_t secondKey,
                                      std::vector<std::uint8_t>& bytes) {
    if (firstKey != selectorBarId_) {
        return false;
    }
    switch (secondKey) {
        case kChunkArrangement:
            bytes = WriteArrangement();
            return true;
        case kChunkDockedLayout:
            return SaveLayout(bytes);
        case kChunkShownBand: {
            const int tab = selectorBar_ ? selectorBar_->CurrentTab() : -1;
            if (tab < 0) {
                return false;
            }
            bytes.clear();
            PutU32BigEndian(bytes, selectorBar_->TabBand(tab));
            return true;
        }
        default:
            return false;
    }
}

void CZFMultiDlgContainer::ReadChunk(std::uint32_t firstKey, std::uint32_t secondKey,
                                     std::span<const std::uint8_t> bytes) {
    if (firstKey != selectorBarId_ || bytes.empty()) {
        return;
    }
    if (secondKey == kChunkArrangement) {
        if (ReadArrangement(bytes)) {
            ApplyCurrentLayout();
        }
        return;
    }
    if (secondKey != kChunkDockedLayout && secondKey != kChunkShownBand) {
        return;
    }
    if (GetBandCount() == 0) {
        storedChunks_[secondKey].assign(bytes.begin(), bytes.end());
        return;
    }
    if (secondKey == kChunkDockedLayout) {
        RestoreLayout(bytes, false);
    } else if (bytes.size() == 4) {
        base::ByteReader reader(bytes);
        containerBar_->ActivateBandById(GetU32BigEndian(reader), true);
        UpdateContainerBar();
    }
}

void CZFMultiDlgContainer::ApplyStoredChunks() {
    ApplyCurrentLayout();
    std::map<std::uint32_t, std::vector<std::uint8_t>> stored = std::move(storedChunks_);
    storedChunks_.clear();
    for (const auto& [kind, bytes] : stored) {
        ReadChunk(selectorBarId_, kind, bytes);
    }
}

}  // namespace framework
