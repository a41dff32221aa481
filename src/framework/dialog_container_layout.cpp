// How a dialog container in caption mode places its bands: the size pass (tops, shared
// height, scroll bar), the placement pass, scrolling, and sizing a band by its edge.

#include <QApplication>
#include <algorithm>

#include "framework/caption_button.h"
#include "framework/dialog_container.h"
#include "platform/ui/scroll_bar.h"

namespace framework {

namespace {

// How far from an edge between bands the pointer may be and still grab it.
int EdgeTolerance() {
    return std::max(2, ui::DragThreshold().height / 2);
}

}  // namespace

std::vector<int> ShareFreeHeight(const std::vector<ShareableBand>& bands, int slack) {
    std::vector<int> applied(bands.size(), 0);
    const int n = static_cast<int>(bands.size());
    if (n == 0 || slack == 0) {
        return applied;
    }
    const int share = slack / n;
    const int first = slack - (n - 1) * share;
    int carried = 0;
    for (int i = 0; i < n; ++i) {
        const int amount = (i == 0 ? first : share) + carried;
        carried = 0;
        const ShareableBand& band = bands[static_cast<std::size_t>(i)];
        if (amount < 0 && band.height + amount <= band.minHeight) {
            carried = amount;  // the next band takes it
            continue;
        }
        applied[static_cast<std::size_t>(i)] = amount;
    }
    return applied;
}

// ---------------------------------------------------------------------------------------------
// Suspending layout

void CZFDialogContainer::EnableLayout(bool enable) {
    if (!enable) {
        ++layoutSuspension_;
        return;
    }
    if (layoutSuspension_ == 0) {
        return;
    }
    if (--layoutSuspension_ == 0 && layoutPending_) {
        RecalcLayout();
        if (Parent() != nullptr) {
            Parent()->Post(LayoutEnabledMessage(), 0, 0);
        }
    }
}

void CZFDialogContainer::ResetLayoutSuspension() {
    layoutSuspension_ = 0;
    RecalcLayout();
}

// ---------------------------------------------------------------------------------------------
// Size pass

int CZFDialogContainer::ComputeTops(bool realize, int* naturalSum, bool* variableShown) {
    int y = 0;
    int natural = 0;
    bool variable = false;
    bool previousShownVariable = false;
    for (BandRecord& band : bands_) {
        band.top = y;
        if (!InMode(band)) {
            continue;
        }
        if (realize && IsShown(band) && band.NeedsRealizing()) {
            RealizeBand(band);
        }
        if (HasCaption(band)) {
            band.caption->SetAfterVariableBand(previousShownVariable);
            y += captionHeight_;
            natural += captionHeight_;
        }
        if (IsShown(band)) {
            y += band.height;
            natural += band.naturalHeight;
            previousShownVariable = band.Has(kBandVariableHeight);
            variable = variable || previousShownVariable;
        }
    }
    if (naturalSum != nullptr) {
        *naturalSum = natural;
    }
    if (variableShown != nullptr) {
        *variableShown = variable;
    }
    return y;
}

void CZFDialogContainer::ShareHeight(int usableHeight) {
    int used = 0;
    std::vector<BandRecord*> eligible;
    for (BandRecord& band : bands_) {
        if (!InMode(band)) {
            continue;
        }
        used += HasCaption(band) ? captionHeight_ : 0;
        if (IsShown(band)) {
            used += band.height;
            if (band.Has(kBandVariableHeight)) {
                eligible.push_back(&band);
            }
        }
    }
    const int slack = usableHeight - used;
    if (slack < 0) {
        std::erase_if(eligible, [](const BandRecord* b) { return b->height <= b->minHeight; });
    }
    std::vector<ShareableBand> shares;
    for (const BandRecord* band : eligible) {
        shares.push_back({band->height, band->minHeight});
    }
    const std::vector<int> applied = ShareFreeHeight(shares, slack);
    for (std::size_t i = 0; i < eligible.size(); ++i) {
        eligible[i]->height += applied[i];
        contentHeight_ += applied[i];
    }
}

void CZFDialogContainer::RecalcLayout() {
    if (layoutSuspension_ > 0) {
        layoutPending_ = true;
        return;
    }
    layoutPending_ = false;
    if (tabMode_) {
        PositionBands();
        return;
    }
    if (bands_.empty()) {
        contentHeight_ = 0;
        scrollPosition_ = 0;
        ApplyScrollBar(false);
        return;
    }
    int naturalSum = 0;
    bool variableShown = false;
    contentHeight_ = ComputeTops(true, &naturalSum, &variableShown);
    const ui::Rect client = ClientRect();
    if (client.Width() < 1 || client.Height() < 1 || client.Width() > kLargestClient ||
        client.Height() > kLargestClient) {
        return;  // the placement stays as it was
    }
    const int usableHeight = client.Height() - GetTopMargin() - GetBottomMargin();
    bool needed = false;
    for (;;) {
        needed = scrollPosition_ > 0 || usableHeight < contentHeight_;
        if (variableShown && (usableHeight <= naturalSum - scrollPosition_ ||
                              (scrollPosition_ == 0 && naturalSum < usableHeight))) {
            ShareHeight(usableHeight);
            const int left = usableHeight - ComputeTops(false, nullptr, nullptr);
            if (left >= 0 && scrollPosition_ == 0) {
                needed = false;
            }
        }
        contentHeight_ = ComputeTops(false, nullptr, nullptr);
        if (scrollPosition_ < 1 || scrollPosition_ + usableHeight <= contentHeight_) {
            break;
        }
        scrollPosition_ = std::max(0, contentHeight_ - usableHeight);
        if (scrollPosition_ != 0) {
            break;
        }
    }
    ApplyScrollBar(needed);
    PositionBands();
}

void CZFDialogContainer::ApplyScrollBar(bool needed) {
    scrollBarShown_ = needed;
    if (scrollBar_ && scrollBar_->Exists()) {
        scrollBar_->Show(needed);
    }
}

// ---------------------------------------------------------------------------------------------
// Placement pass

void CZFDialogContainer::PositionBands() {
    if (layoutSuspension_ > 0 || !Exists()) {
        return;
    }
    if (tabMode_) {
        // Also with no band left: its tabs go with it.
        RebuildTabs();
        return;
    }
    if (bands_.empty()) {
        return;
    }
    RealizePending(true);
    ui::Rect client = ClientRect();
    if (scrollBarShown_) {
        client.right -= GetScrollBarWidth();
    }
    const int captionX = client.left + leftStripWidth_;
    const int width = client.right - leftStripWidth_ - client.left;
    bool shownWithoutDialog = false;
    int bandsEnd = 0;
    for (BandRecord& band : bands_) {
        const bool caption = HasCaption(band);
        const bool shown = IsShown(band);
        const int bottom = band.top + (caption ? captionHeight_ : 0) + (shown ? band.height : 0);
        const bool visible = InMode(band) && bottom >= scrollPosition_ &&
                             band.top - scrollPosition_ <= client.Height();
        CZFDlgExpandButton* button = band.caption.get();
        ui::Window* dialog =
            band.dialog != nullptr && band.dialog->Exists() ? band.dialog : nullptr;
        if (!visible) {
            if (button != nullptr && button->Exists()) {
                button->Hide();
            }
            if (dialog != nullptr) {
                dialog->Hide();
            }
            continue;
        }
        int y = band.top - scrollPosition_;
        if (caption) {
            if (y >= -captionHeight_) {
                button->Move({captionX, y, captionX + width, y + captionHeight_});
                button->Show();
            } else {
                button->Hide();
            }
            y += captionHeight_;
        } else if (button != nullptr && button->Exists()) {
            button->Hide();
        }
        if (shown && dialog != nullptr) {
            if (band.Has(kBandKeepWidth) && !band.Has(kBandVariableHeight)) {
                dialog->MoveTo({captionX, y});
            } else {
                const int w = band.Has(kBandKeepWidth) ? band.width : width;
                dialog->Move({captionX, y, captionX + w, y + band.height});
            }
            dialog->Show();
        } else if (dialog != nullptr) {
            dialog->Hide();
        }
        if (shown && dialog == nullptr) {
            shownWithoutDialog = true;
        }
        bandsEnd = bottom - scrollPosition_;
    }
    InvalidateUncovered(bandsEnd, shownWithoutDialog);
    if (!scrollBarShown_ && !sizeDrag_) {
        storedCursor_.reset();
        SetCursor(ui::CursorShape::Arrow);
    }
    UpdateScrollInfo();
    if (Parent() != nullptr) {
        Parent()->Post(SizeChangedMessage(), 0, 0);
    }
}

void CZFDialogContainer::InvalidateUncovered(int bandsEnd, bool wholeWindow) {
    const ui::Rect client = ClientRect();
    if (wholeWindow) {
        Invalidate();
    } else if (bandsEnd < client.bottom) {
        Invalidate({client.left, std::max(client.top, bandsEnd), client.right, client.bottom});
    }
}

void CZFDialogContainer::UpdateScrollInfo() {
    if (!scrollBarShown_ || !scrollBar_ || !scrollBar_->Exists()) {
        return;
    }
    scrollBar_->SetScrollInfo({0, contentHeight_, ClientRect().Height(), scrollPosition_});
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void CZFDialogContainer::Scroll(int request, int thumbPosition) {
    const int clientHeight = ClientRect().Height();
    int position = scrollPosition_;
    switch (request) {
        case ui::kScrollLineUp:
            position -= captionHeight_;
            break;
        case ui::kScrollLineDown:
            position += captionHeight_;
            break;
        case ui::kScrollPageUp:
            position -= clientHeight;
            break;
        case ui::kScrollPageDown:
            position += clientHeight;
            break;
        case ui::kScrollThumbPosition:
        case ui::kScrollThumbTrack:
            position = thumbPosition;
            break;
        case ui::kScrollTop:
            position = 0;
            break;
        case ui::kScrollBottom:
            position = contentHeight_;
            break;
        default:
            break;
    }
    ScrollTo(position);
}

void CZFDialogContainer::ScrollTo(int position) {
    const int clientHeight = ClientRect().Height();
    if (position < 0) {
        position = 0;
    } else if (position + clientHeight >= contentHeight_) {
        position = std::max(0, contentHeight_ - clientHeight);
    }
    scrollPosition_ = position;
    PositionBands();
}

bool CZFDialogContainer::OnWheel(const ui::WheelEvent& e) {
    if (tabMode_ || !scrollBarShown_) {
        return false;
    }
    // A notch moves the content by the usual number of lines, a caption height each.
    const int lines = std::max(1, QApplication::wheelScrollLines());
    const int notches = e.delta / 120;
    ScrollTo(scrollPosition_ - notches * lines * captionHeight_);
    return true;
}

void CZFDialogContainer::OnSize(ui::Size client) {
    background_ = QImage();
    if (tabMode_) {
        ArrangeTabs(tabWidth_ == 0 && tabHeight_ == 0);
        return;
    }
    OnBeforeSize();
    if (client.width > 0 && client.height > 0 && scrollBar_ && scrollBar_->Exists()) {
        scrollBar_->Move({client.width - kScrollBarWidth, 0, client.width, client.height});
    }
    RecalcLayout();
    for (BandRecord& band : bands_) {
        if (band.caption && band.caption->Exists()) {
            band.caption->Invalidate();
        }
        if (IsShown(band) && band.dialog != nullptr && band.dialog->Exists()) {
            band.dialog->Invalidate();
        }
    }
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Sizing bands by their edges

BandRecord* CZFDialogContainer::HitSizingEdge(int y) {
    if (tabMode_) {
        return nullptr;
    }
    const int h = EdgeTolerance();
    BandRecord* previous = nullptr;
    for (BandRecord& band : bands_) {
        if (!InMode(band)) {
            continue;
        }
        const int top = band.top - scrollPosition_;
        const bool caption = HasCaption(band);
        if (previous != nullptr && caption && std::abs(y - top) <= h) {
            return previous;
        }
        if (band.Has(kBandVariableHeight) && IsShown(band)) {
            const int bottom = top + (caption ? captionHeight_ : 0) + band.height;
            if (std::abs(y - bottom) <= h) {
                return &band;
            }
            previous = &band;
        } else {
            previous = nullptr;
        }
    }
    return nullptr;
}

void CZFDialogContainer::SetStoredCursor(std::optional<ui::CursorShape> shape) {
    const bool changed = storedCursor_ != shape;
    storedCursor_ = shape;
    if (!changed) {
        return;
    }
    const ui::CursorShape shown = shape.value_or(ui::CursorShape::Arrow);
    SetCursor(shown);
    // The pointer may be over a band's dialog, which shows a cursor of its own.
    for (BandRecord& band : bands_) {
        if (band.dialog != nullptr && band.dialog->Exists()) {
            band.dialog->SetCursor(shown);
        }
    }
}

void CZFDialogContainer::HandleMouse(ui::WParam kind, ui::Point client) {
    if (sizeDrag_) {
        if (kind == kPassMouseMove) {
            MoveSizeDrag(client.y);
        } else if (kind == kPassButtonUp) {
            MoveSizeDrag(client.y);
            EndSizeDrag();
        }
        return;
    }
    BandRecord* hit = HitSizingEdge(client.y);
    // With exclusive expansion and everything in view, heights are the bands' own.
    if (hit != nullptr && exclusiveExpansion_ && !scrollBarShown_ && hit->expanded) {
        hit = nullptr;
    }
    if (kind == kPassMouseMove) {
        SetStoredCursor(hit != nullptr ? std::optional(ui::CursorShape::SizeVertical)
                                       : std::optional(ui::CursorShape::Arrow));
    } else if (kind == kPassButtonDown && hit != nullptr) {
        SetStoredCursor(ui::CursorShape::SizeVertical);
        StartSizeDrag(*hit, client.y);
    }
}

void CZFDialogContainer::StartSizeDrag(BandRecord& band, int y) {
    sizeDrag_ = std::make_unique<SizeDrag>();
    sizeDrag_->bandIndex = static_cast<int>(&band - bands_.data());
    const int bottom =
        band.top - scrollPosition_ + (HasCaption(band) ? captionHeight_ : 0) + band.height;
    sizeDrag_->grabOffset = y - bottom;
    SetCapture();
}

void CZFDialogContainer::MoveSizeDrag(int y) {
    BandRecord* band = Band(sizeDrag_->bandIndex);
    if (band == nullptr) {
        EndSizeDrag();
        return;
    }
    const int dialogTop = band->top - scrollPosition_ + (HasCaption(*band) ? captionHeight_ : 0);
    const int height = std::max(band->minHeight, y - dialogTop - sizeDrag_->grabOffset);
    if (height == band->height) {
        return;
    }
    band->height = band->naturalHeight = height;
    contentHeight_ = ComputeTops(false, nullptr, nullptr);
    RecalcLayout();
}

void CZFDialogContainer::EndSizeDrag() {
    sizeDrag_.reset();
    SetStoredCursor(ui::CursorShape::Arrow);
    ReleaseCapture();
}

void CZFDialogContainer::OnMouseDown(const ui::MouseEvent& e) {
    if (e.button == ui::kLeftButton) {
        HandleMouse(kPassButtonDown, e.pos);
    }
}

void CZFDialogContainer::OnMouseMove(const ui::MouseEvent& e) {
    HandleMouse(kPassMouseMove, e.pos);
}

void CZFDialogContainer::OnMouseUp(const ui::MouseEvent& e) {
    if (e.button == ui::kLeftButton) {
        HandleMouse(kPassButtonUp, e.pos);
    }
}

void CZFDialogContainer::OnSetCursor(ui::Point client) {
    (void)client;
    if (storedCursor_) {
        SetCursor(*storedCursor_);
    }
}

void CZFDialogContainer::OnCaptureLost(ui::Window* newOwner) {
    bool toChild = false;
    for (ui::Window* w = newOwner; w != nullptr; w = w->Parent()) {
        toChild = toChild || w->Parent() == this;
    }
    if (toChild) {
        return;
    }
    if (sizeDrag_) {
        Invalidate();
    }
    sizeDrag_.reset();
}

}  // namespace framework
