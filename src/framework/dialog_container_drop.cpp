// Bands moving between containers: the feedback while a caption is dragged over a container,
// dropping bands into it, tearing one off, and handing all bands over.

#include <algorithm>

#include "framework/caption_button.h"
#include "framework/dialog_container.h"

namespace framework {

namespace {

enum DropMode : int { kNoDrop = 0, kInsertBefore = 1, kJoinAsSubBand = 2, kJoinCaption = 3 };

}  // namespace

BandRecord* CZFDialogContainer::BandAtPoint(ui::Point client, int* index) {
    const int clientBottom = ClientRect().bottom;
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        BandRecord& band = bands_[i];
        int y = band.top - scrollPosition_ + GetTopMargin();
        if (y > clientBottom) {
            break;
        }
        if (!InMode(band)) {
            continue;
        }
        if (HasCaption(band)) {
            if (client.y >= y && client.y <= y + captionHeight_) {
                *index = static_cast<int>(i);
                return &band;
            }
            y += captionHeight_;
        }
        if (IsShown(band) && client.y > y && client.y < y + band.height) {
            *index = static_cast<int>(i);
            return &band;
        }
    }
    *index = -1;
    return nullptr;
}

ui::LResult CZFDialogContainer::MarkDrop(ui::Rect* feedback, const std::string& caption) {
    if (feedback == nullptr) {
        return 0;
    }
    // The last mark's gap closes first, so that marks never add up.
    if (UnmarkDrop(false)) {
        ComputeTops(false, nullptr, nullptr);
    }
    drop_ = std::make_unique<DropFeedback>();
    const ui::Point pointer = ScreenToClient(feedback->TopLeft());
    int index = -1;
    BandRecord* band = BandAtPoint(pointer, &index);
    if (band != nullptr && HasCaption(*band) && !band->Has(kBandNoExpandToggle) &&
        band->caption->RectInParent().Contains(pointer)) {
        drop_->mode = kJoinCaption;
        drop_->index = index;
        band->caption->ShowDropMark(caption);
        const ui::Rect button = band->caption->WindowRect();
        *feedback = {WindowRect().left, button.top, WindowRect().right, button.bottom};
        return kDropMarkJoin;
    }
    const ui::Rect area = band != nullptr ? MarkBeforeBand(*band, index, pointer) : MarkAtEnd();
    if (drop_->mode == kJoinAsSubBand && band->caption) {
        band->caption->ShowDropMark(caption);
    }
    auto preview =
        std::make_unique<CZFDlgExpandButton>(CaptionFont(), SmallFont(), captionTextOffset_);
    InitCaptionButton(*preview, 0, 0, 0, 0);
    const int width = area.Width() - (scrollBarShown_ ? GetScrollBarWidth() : 0);
    if (preview->Create(this, {area.left, area.top, area.left + width, area.top + captionHeight_},
                        CZFDlgExpandButton::kControlId, ui::kStyleChild | ui::kStyleVisible)) {
        preview->SetStyle(0);
        if (drop_->mode == kInsertBefore) {
            preview->ShowDropMark(caption);
        }
        preview->BringToTop();
        drop_->preview = std::move(preview);
    }
    *feedback = ClientToScreen(area);
    return kDropMarkInsert;
}

ui::Rect CZFDialogContainer::MarkBeforeBand(BandRecord& band, int index, ui::Point pointer) {
    const int top = band.top - scrollPosition_;
    const int right = ClientRect().right;
    drop_->index = index;
    if (pointer.y < top + captionHeight_) {
        drop_->mode = kInsertBefore;
    } else if (HasCaption(band) && pointer.y < top + 2 * captionHeight_) {
        // Onto the band's dialog, just below its caption: it joins the band.
        drop_->mode = kJoinAsSubBand;
        return {0, top + captionHeight_, right, top + 2 * captionHeight_};
    } else {
        drop_->mode = kInsertBefore;
    }
    // A gap opens where the band will go: this band and all after it move down.
    for (std::size_t i = static_cast<std::size_t>(index); i < bands_.size(); ++i) {
        bands_[i].top += captionHeight_;
    }
    PositionBands();
    return {0, top, right, top + captionHeight_};
}

ui::Rect CZFDialogContainer::MarkAtEnd() {
    drop_->mode = kInsertBefore;
    drop_->index = -1;
    const ui::Rect client = ClientRect();
    const int end = std::min(contentHeight_ - scrollPosition_, client.bottom - captionHeight_);
    const ui::Rect area{0, std::max(0, end), client.right, client.bottom};
    // The last band that reaches into the mark ends at its top, so the mark shows whole.
    for (auto band = bands_.rbegin(); band != bands_.rend(); ++band) {
        if (!InMode(*band) || !IsShown(*band) || band->top - scrollPosition_ >= area.bottom) {
            continue;
        }
        ui::Window* dialog = band->dialog;
        if (dialog != nullptr && dialog->Exists()) {
            const ui::Rect placed = dialog->RectInParent();
            if (placed.bottom > area.top && placed.top < area.top) {
                drop_->shrunkDialog = dialog->Ref();
                drop_->shrunkFrom = placed.GetSize();
                dialog->Resize({placed.Width(), area.top - placed.top});
            }
        }
        break;
    }
    return area;
}

bool CZFDialogContainer::UnmarkDrop(bool relayout) {
    if (!drop_) {
        return false;
    }
    BandRecord* band = Band(drop_->index);
    if ((drop_->mode == kJoinCaption || drop_->mode == kJoinAsSubBand) && band != nullptr &&
        band->caption) {
        band->caption->ClearDropMark();
    }
    if (drop_->preview) {
        drop_->preview->Destroy();
    }
    if (ui::Window* shrunk = drop_->shrunkDialog.get(); shrunk != nullptr && shrunk->Exists()) {
        shrunk->Resize(drop_->shrunkFrom);
    }
    const bool hadGap = drop_->mode == kInsertBefore && drop_->index >= 0;
    drop_.reset();
    if (relayout) {
        RecalcLayout();
    }
    return hadGap;
}

void CZFDialogContainer::ReceiveBand(BandRecord& band, bool collapse) {
    auto takeIn = [this](BandRecord& b) {
        if (b.dialog != nullptr) {
            TakeInDialog(b, b.dialog);
        }
    };
    takeIn(band);
    for (BandRecord& sub : band.subBands) {
        takeIn(sub);
    }
    band.flags &= ~kBandSinglePage;
    if (band.caption) {
        AdoptCaption(band);
    }
    if (collapse) {
        band.expanded = false;
    }
    if (band.caption) {
        band.caption->SetExpanded(band.expanded);
    }
}

void CZFDialogContainer::JoinBands(BandRecord& target, std::vector<BandRecord> bands) {
    if (!target.HasSubBands()) {
        MakeOwnFirstSubBand(target);
        target.id = 0;
    }
    for (BandRecord& incoming : bands) {
        if (!incoming.HasSubBands()) {
            if (incoming.caption) {
                incoming.caption->Destroy();
                incoming.caption.reset();
            }
            target.subBands.push_back(std::move(incoming));
            continue;
        }
        if (incoming.caption) {
            incoming.caption->Destroy();
        }
        for (BandRecord& sub : incoming.subBands) {
            if (sub.caption) {
                sub.caption->Destroy();
                sub.caption.reset();
            }
            target.subBands.push_back(std::move(sub));
        }
    }
    SyncSubBands(target);
}

void CZFDialogContainer::DropBands(ui::Point screen, std::vector<BandRecord> bands) {
    tabWidth_ = tabHeight_ = 0;
    // The bands land where the mark stood: before, on or into its band, or at the end.
    const int mode = drop_ ? drop_->mode : kInsertBefore;
    const int target = drop_ ? drop_->index : -1;
    UnmarkDrop(false);
    const bool severalAfter = bands_.size() + bands.size() > 1;
    for (BandRecord& band : bands) {
        if (!band.caption && severalAfter && !tabMode_ && !band.Has(kBandNoCaption)) {
            CreateBandCaption(0, band);
        }
        ReceiveBand(band, exclusiveExpansion_);
    }
    // A container showing one band without its caption gives it one when dropped on from above.
    if (bands_.size() == 1 && bands_.front().Has(kBandSinglePage) && ScreenToClient(screen).y < 0) {
        BandRecord& single = bands_.front();
        single.flags &= ~kBandSinglePage;
        EnsureCaption(0, single);
        if (single.caption) {
            single.caption->Show();
        }
        JoinBands(single, std::move(bands));
    } else if ((mode == kJoinAsSubBand || mode == kJoinCaption) && Band(target) != nullptr &&
               !tabMode_) {
        JoinBands(bands_[static_cast<std::size_t>(target)], std::move(bands));
    } else {
        int at = target >= 0 ? target : GetBandCount();
        for (BandRecord& band : bands) {
            bands_.insert(bands_.begin() + at, std::move(band));
            ++at;
        }
    }
    RefreshCaptions();
    RecalcLayout();
    if (Parent() != nullptr) {
        Parent()->Post(BandDroppedMessage(), 0, 0);
    }
}

void CZFDialogContainer::TearOff(const TearOffRequest& request) {
    BandRecord* band = Band(request.bandIndex);
    if (callback_ == nullptr || band == nullptr) {
        return;
    }
    const bool wholeBand = !band->HasSubBands() || request.subBandIndex < 0;
    if (wholeBand && GetBandCount() == 1 && Parent() != nullptr &&
        Parent()->Send(LastBandRemovedMessage(), 0, 0) == 1) {
        return;
    }
    const bool allowed = request.subBandIndex > 0 || GetBandCount() > 1 || dropTargetMode_ > 1;
    if (!allowed) {
        return;
    }
    const int top = band->top - scrollPosition_;
    const int bottom =
        top + (HasCaption(*band) ? captionHeight_ : 0) + (IsShown(*band) ? band->height : 0);
    TornOffBand torn;
    torn.pointer = {request.x, request.y};
    torn.dropAnywhere = dropTargetMode_ == 2;
    torn.formerScreenRect = ClientToScreen(ui::Rect{0, top, ClientRect().right, bottom});
    auto taken = std::make_unique<BandRecord>();
    const bool subBand = band->HasSubBands() && request.subBandIndex >= 0 &&
                         request.subBandIndex < static_cast<int>(band->subBands.size());
    if (subBand) {
        auto& subs = band->subBands;
        *taken = std::move(subs[static_cast<std::size_t>(request.subBandIndex)]);
        subs.erase(subs.begin() + request.subBandIndex);
        if (band->activeSubBand >= request.subBandIndex) {
            band->activeSubBand = std::max(0, band->activeSubBand - 1);
        }
        if (subs.size() == 1) {
            // The last sub-band takes the band's place, its caption and its expansion.
            BandRecord last = std::move(subs.front());
            last.caption = std::move(band->caption);
            last.top = band->top;
            last.expanded = band->expanded;
            if (last.caption) {
                last.caption->SetSubBands({}, -1);
                InitCaptionButton(*last.caption, request.bandIndex, last.id, last.flags,
                                  last.group);
            }
            *band = std::move(last);
        } else {
            SyncSubBands(*band);
        }
    } else {
        *taken = std::move(*band);
        bands_.erase(bands_.begin() + request.bandIndex);
    }
    // What is torn off arrives open.
    taken->expanded = true;
    // The band's windows wait hidden for their new home.
    if (taken->caption && taken->caption->Exists()) {
        taken->caption->Hide();
    }
    if (taken->dialog != nullptr && taken->dialog->Exists()) {
        taken->dialog->Hide();
    }
    torn.band = std::move(taken);
    RefreshCaptions();
    RecalcLayout();
    if (Parent() != nullptr) {
        Parent()->Post(BandDroppedMessage(), 0, 0);
    }
    callback_->OnBandTornOff(*this, std::move(torn));
}

void CZFDialogContainer::AdoptBands(std::vector<BandRecord> bands) {
    const bool wasEmpty = bands_.empty();
    bool measured = false;
    for (BandRecord& band : bands) {
        bands_.push_back(std::move(band));
    }
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        BandRecord& band = bands_[i];
        auto measure = [&](BandRecord& b) {
            RealizeBand(b);
            if (b.dialog == nullptr || !b.dialog->Exists()) {
                return;
            }
            TakeInDialog(b, b.dialog);
            const ui::Rect rect = b.dialog->WindowRect();
            if (!b.Has(kBandVariableHeight)) {
                if (rect.Width() != b.width || rect.Height() != b.height) {
                    b.width = rect.Width();
                    b.height = b.minHeight = rect.Height();
                    measured = true;
                }
            } else if (rect.Width() > b.width) {
                b.width = rect.Width();
                measured = true;
            }
        };
        measure(band);
        for (BandRecord& sub : band.subBands) {
            measure(sub);
        }
        if (band.caption) {
            AdoptCaption(band);
        } else {
            EnsureCaption(static_cast<int>(i), band);
        }
    }
    RefreshCaptions(true);
    if (wasEmpty) {
        RecalcLayout();
    }
    if ((measured || wasEmpty) && Parent() != nullptr) {
        Parent()->Post(LayoutEnabledMessage(), 0, 0);
    }
}

namespace {

void HideBandWindows(BandRecord& band) {
    auto hide = [](BandRecord& b) {
        if (b.caption && b.caption->Exists()) {
            b.caption->Hide();
        }
        if (b.dialog != nullptr && b.dialog->Exists()) {
            b.dialog->Hide();
        }
    };
    hide(band);
    for (BandRecord& sub : band.subBands) {
        hide(sub);
    }
}

}  // namespace

bool CZFDialogContainer::TakeBand(BandId id, BandRecord& taken) {
    const int index = FindBandIndexById(id);
    if (Band(index) == nullptr) {
        return false;
    }
    BandRecord& band = bands_[static_cast<std::size_t>(index)];
    HideBandWindows(band);
    taken = std::move(band);
    bands_.erase(bands_.begin() + index);
    tabWidth_ = tabHeight_ = 0;
    RefreshCaptions();
    RecalcLayout();
    if (Parent() != nullptr) {
        Parent()->Post(SizeChangedMessage(), 0, 0);
    }
    return true;
}

void CZFDialogContainer::TakeAllBands(std::vector<BandRecord>& target) {
    for (BandRecord& band : bands_) {
        HideBandWindows(band);
        target.push_back(std::move(band));
    }
    bands_.clear();
    contentHeight_ = 0;
    scrollPosition_ = 0;
    if (tabMode_) {
        tabWidth_ = tabHeight_ = 0;
        RebuildTabs();  // no tab may name a band that has gone
    }
    if (Parent() != nullptr) {
        Parent()->Post(LayoutEnabledMessage(), 0, 0);
    }
}

}  // namespace framework
