// The toolbar's layout: items placed along the strip, wrapped into rows, scrolled, and the bar's
// answer to its size.

#include <QImage>
#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/toolbar.h"
#include "framework/toolbar_manager.h"

namespace framework {

std::shared_ptr<const QImage> LoadToolImage(std::uint32_t id);

namespace {

constexpr int kTrailingKey = 100000;
constexpr int kItemGap = 2;
constexpr std::uint32_t kAnchoredBit = 0x8000;

}  // namespace

struct CZFToolbar::LayoutEntry {
    int key = 0;
    int along = 0;   // size along the strip
    int across = 0;  // size across it
    int start = 0;   // start across the strip
    int kind = 0;
    int index = 0;
    int runCount = 1;
    std::vector<int> stacked;
};

namespace {

bool IsAnchored(const ToolControlInfo& c) {
    return (c.rect.left & kAnchoredBit) != 0;
}

}  // namespace

int CZFToolbar::ArrowLength(std::uint32_t imageId) const {
    const auto image = ArrowImage(imageId);
    if (!image) {
        return 0;
    }
    return direction_ == 1 ? image->height() : image->width();
}

std::shared_ptr<const QImage> CZFToolbar::ArrowImage(std::uint32_t imageId) const {
    auto& slot = arrows_[imageId];
    if (!slot) {
        slot = LoadToolImage(imageId);
    }
    return slot;
}

ui::Size CZFToolbar::ContentSize() const {
    const ui::Rect content = ContentRect();
    const int scrollWidth = HasVerticalScrollBar() ? wrapScroll_->WindowRect().Width() : 0;
    return {std::max(0, content.Width() - scrollWidth), std::max(0, content.Height())};
}

bool CZFToolbar::HasVerticalScrollBar() const {
    return wrapScroll_ != nullptr && wrapScroll_->Exists() &&
           wrapScroll_->widget()->isVisibleTo(widget());
}

ui::Point CZFToolbar::Origin() const {
    return ContentRect().TopLeft();
}

bool CZFToolbar::IsWrapping() const {
    return (barFlags_ & kBarFlagWraps) != 0 && (controlStyle_ & kToolbarWrapable) != 0;
}

int CZFToolbar::ScrollOffset() const {
    return direction_ == 1 ? scrollY_ : scrollX_;
}

void CZFToolbar::SaveOrRestoreDesign(bool restore) {
    if (!designSaved_) {
        designSaved_ = true;
        designButtons_.clear();
        designControls_.clear();
        designImages_.clear();
        for (const ToolButtonInfo& b : buttons_) {
            designButtons_.push_back({b.x, b.y});
        }
        for (const ToolControlInfo& c : controls_) {
            designControls_.push_back(c.rect);
        }
        for (const ToolImageInfo& i : images_) {
            designImages_.push_back({i.x, i.y});
        }
        return;
    }
    if (!restore) {
        return;
    }
    for (std::size_t i = 0; i < buttons_.size() && i < designButtons_.size(); ++i) {
        buttons_[i].x = designButtons_[i].x;
        buttons_[i].y = designButtons_[i].y;
    }
    for (std::size_t i = 0; i < controls_.size() && i < designControls_.size(); ++i) {
        controls_[i].rect = designControls_[i];
    }
    for (std::size_t i = 0; i < images_.size() && i < designImages_.size(); ++i) {
        images_[i].x = designImages_[i][0];
        images_[i].y = designImages_[i][1];
    }
}

void CZFToolbar::UpdateLayout() {
    RecalcLayout(false);
    HandleSize();
}

void CZFToolbar::RecalcLayout(bool restoreDesignPositions) {
    SaveOrRestoreDesign(restoreDesignPositions);
    const bool horizontal = direction_ != 1;
    auto along = [horizontal](int x, int y) { return horizontal ? x : y; };
    auto across = [horizontal](int x, int y) { return horizontal ? y : x; };

    std::vector<LayoutEntry> entries;
    int margin = std::numeric_limits<int>::max();
    int thickness = 0;
    auto track = [&](const LayoutEntry& e) {
        margin = std::min(margin, e.start);
        thickness = std::max(thickness, e.across);
    };
    const bool stacking = (barFlags_ & kBarFlagWraps) && (barFlags_ & kBarFlagStacks);
    for (int pass = 0; pass < 2; ++pass) {
        const bool trailingPass = pass == 1;
        for (int i = 0; i < ButtonCount(); ++i) {
            const ToolButtonInfo& b = buttons_[i];
            if (((b.style & ZFTBS_TRAILING) != 0) != trailingPass || !IsShownButton(b)) {
                continue;
            }
            const int key = along(b.x, b.y) + (trailingPass ? kTrailingKey : 0);
            if (stacking && !entries.empty() && entries.back().kind == kItemButton &&
                entries.back().key == key) {
                LayoutEntry& last = entries.back();
                last.stacked.push_back(i);
                last.along = std::max(last.along, along(b.width, b.height));
                last.across += across(b.width, b.height);
                track(last);
                continue;
            }
            LayoutEntry e{key,
                          along(b.width, b.height),
                          across(b.width, b.height),
                          across(b.x, b.y),
                          kItemButton,
                          i,
                          1,
                          {}};
            const std::uint32_t open = b.bracket & 3;
            if (open != 0) {
                // A run: up to and including the next button that closes it.
                ToolRect box{b.x, b.y, b.x + b.width, b.y + b.height};
                int last = i;
                for (int j = i + 1; j < ButtonCount(); ++j) {
                    const ToolButtonInfo& m = buttons_[j];
                    box.left = std::min(box.left, m.x);
                    box.top = std::min(box.top, m.y);
                    box.right = std::max(box.right, m.x + m.width);
                    box.bottom = std::max(box.bottom, m.y + m.height);
                    last = j;
                    if ((m.bracket & 3) == (3 - open)) {
                        break;
                    }
                }
                e.runCount = last - i + 1;
                e.along = along(box.Width(), box.Height());
                e.across = across(box.Width(), box.Height());
                e.start = across(box.left, box.top);
                i = last;
            }
            entries.push_back(e);
            track(entries.back());
        }
    }
    for (int i = 0; i < ItemCount(kItemControl); ++i) {
        const ToolControlInfo& c = controls_[i];
        if (!Admits(c.modeMask)) {
            continue;
        }
        entries.push_back({along(c.rect.left, c.rect.top) & 0x7FFF,
                           along(c.rect.Width(), c.rect.Height()),
                           across(c.rect.Width(), c.rect.Height()),
                           across(c.rect.left, c.rect.top),
                           kItemControl,
                           i,
                           1,
                           {}});
        track(entries.back());
    }
    for (int i = 0; i < ItemCount(kItemImage); ++i) {
        const ToolImageInfo& m = images_[i];
        if (!Admits(m.modeMask) || (m.flags & 1) != 0) {
            continue;
        }
        entries.push_back({static_cast<int>(horizontal ? m.x : m.y),
                           static_cast<int>(std::lround(horizontal ? m.width : m.height)),
                           static_cast<int>(std::lround(horizontal ? m.height : m.width)),
                           static_cast<int>(horizontal ? m.y : m.x),
                           kItemImage,
                           i,
                           1,
                           {}});
        track(entries.back());
    }
    if (entries.empty()) {
        margin = 0;
    }
    if (direction_ != 0) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const LayoutEntry& a, const LayoutEntry& b) { return a.key < b.key; });
        PlaceEntries(entries, margin, thickness);
        PlaceHiddenButtonsInSharedSlots();
    } else {
        length_ = 0;
        for (const LayoutEntry& e : entries) {
            length_ = std::max(length_, e.key + e.along);
        }
    }
    thickness_ = thickness;
    if (horizontal && gridStep_ == 0) {
        thickness_ = thickness + 2 * margin;
    }
    visibleLength_ = length_;
    const ui::Size client = ContentSize();
    const int clientAlong = horizontal ? client.width : client.height;
    if (clientAlong > 0 && visibleLength_ > clientAlong) {
        visibleLength_ = clientAlong - ArrowLength(horizontal ? 3349 : 3348);
    }
    ComputeWraps();
    DropCachedDrawing();
}

void CZFToolbar::PlaceEntries(const std::vector<LayoutEntry>& entries, int margin, int thickness) {
    const bool horizontal = direction_ != 1;
    const bool grid = gridStep_ != 0;
    const int centre = margin + thickness / 2;
    bool anyStack = false;
    for (const LayoutEntry& e : entries) {
        anyStack = anyStack || !e.stacked.empty();
    }
    auto placeButton = [&](ToolButtonInfo& b, int alongPos, int acrossPos) {
        (horizontal ? b.x : b.y) = alongPos;
        (horizontal ? b.y : b.x) = acrossPos;
    };
    int cursor = 1;
    for (const LayoutEntry& e : entries) {
        const int acrossStart = grid ? 1 : centre - e.across / 2;
        if (e.kind == kItemControl) {
            ToolControlInfo& c = controls_[e.index];
            const int anchorBits = c.rect.left & ~0x7FFF;
            const int w = c.rect.Width(), h = c.rect.Height();
            const int x = horizontal ? cursor : acrossStart;
            const int y = horizontal ? acrossStart : cursor;
            c.rect = {x | (horizontal ? anchorBits : 0), y, (x | anchorBits) + w, y + h};
            if (anchorBits != 0 && horizontal) {
                c.rect.right = c.rect.left + w;
            }
        } else if (e.kind == kItemImage) {
            ToolImageInfo& m = images_[e.index];
            const float a = static_cast<float>(cursor);
            const float c = grid ? 1.0f : static_cast<float>(centre) - 0.5f * e.across;
            (horizontal ? m.x : m.y) = a;
            (horizontal ? m.y : m.x) = c;
        } else if (!e.stacked.empty()) {
            int offset = centre - e.across / 2;
            std::vector<int> members{e.index};
            members.insert(members.end(), e.stacked.begin(), e.stacked.end());
            for (int index : members) {
                ToolButtonInfo& b = buttons_[index];
                placeButton(b, cursor, offset);
                offset += horizontal ? b.height : b.width;
            }
        } else if (e.runCount > 1) {
            const ToolButtonInfo& first = buttons_[e.index];
            int minAlong = horizontal ? first.x : first.y;
            int minAcross = horizontal ? first.y : first.x;
            for (int j = e.index; j < e.index + e.runCount; ++j) {
                const ToolButtonInfo& m = buttons_[j];
                minAlong = std::min(minAlong, horizontal ? m.x : m.y);
                minAcross = std::min(minAcross, horizontal ? m.y : m.x);
            }
            const int dAlong = cursor - minAlong;
            const int dAcross = centre - e.across / 2 - minAcross;
            for (int j = e.index; j < e.index + e.runCount; ++j) {
                ToolButtonInfo& m = buttons_[j];
                (horizontal ? m.x : m.y) += dAlong;
                (horizontal ? m.y : m.x) += dAcross;
            }
        } else {
            ToolButtonInfo& b = buttons_[e.index];
            const int bAcross = horizontal ? b.height : b.width;
            const int acrossPos = grid       ? 1
                                  : anyStack ? centre - thickness / 2
                                             : centre - bAcross / 2;
            placeButton(b, cursor, acrossPos);
        }
        cursor += grid ? static_cast<int>(gridStep_) : e.along + kItemGap;
    }
    length_ = cursor;
}

void CZFToolbar::PlaceHiddenButtonsInSharedSlots() {
    // Buttons designed at one place take turns there (the update pass shows the one that
    // applies): a hidden one waits in the slot its shown partner was laid out in, so that
    // showing it moves nothing else.
    if (designButtons_.size() != buttons_.size()) {
        return;
    }
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (IsShownButton(buttons_[i])) {
            continue;
        }
        for (std::size_t j = 0; j < buttons_.size(); ++j) {
            if (j != i && IsShownButton(buttons_[j]) &&
                (buttons_[j].style & ZFTBS_TRAILING) == (buttons_[i].style & ZFTBS_TRAILING) &&
                designButtons_[j].x == designButtons_[i].x &&
                designButtons_[j].y == designButtons_[i].y) {
                buttons_[i].x = buttons_[j].x;
                buttons_[i].y = buttons_[j].y;
                break;
            }
        }
    }
}

int CZFToolbar::CutPosition(int candidate, int lowerLimit) const {
    const bool horizontal = direction_ != 1;
    int c = candidate;
    for (int guard = 0; guard < 10000; ++guard) {
        if (c <= lowerLimit) {
            return candidate;
        }
        bool moved = false;
        for (const ToolButtonInfo& b : buttons_) {
            const int start = horizontal ? b.x : b.y;
            const int end = start + (horizontal ? b.width : b.height);
            if (IsShownButton(b) && start < c && c < end) {
                c = start;
                moved = true;
                break;
            }
        }
        for (std::size_t i = 0; !moved && i < controls_.size(); ++i) {
            const ToolControlInfo& k = controls_[i];
            const int start = horizontal ? (k.rect.left & 0x7FFF) : k.rect.top;
            const int end = start + (horizontal ? k.rect.Width() : k.rect.Height());
            if (Admits(k.modeMask) && start < c && c < end) {
                c = start;
                moved = true;
            }
        }
        for (std::size_t i = 0; !moved && i < images_.size(); ++i) {
            const ToolImageInfo& m = images_[i];
            const float start = horizontal ? m.x : m.y;
            const float end = start + (horizontal ? m.width : m.height);
            if (Admits(m.modeMask) && start < c && c < end) {
                c = static_cast<int>(std::lround(start));
                moved = true;
            }
        }
        if (!moved && horizontal && gridStep_ != 0) {
            const int snapped = c / static_cast<int>(gridStep_) * static_cast<int>(gridStep_);
            moved = snapped != c;
            c = snapped;
        }
        if (!moved) {
            return c;
        }
    }
    return candidate;
}

int CZFToolbar::WrapPart(int start) const {
    int part = 0;
    for (int brk : wraps_) {
        if (start >= brk) {
            ++part;
        }
    }
    return part;
}

void CZFToolbar::ComputeWraps() {
    wraps_.clear();
    const ui::Size client = ContentSize();
    if ((controlStyle_ & kToolbarWrapable) == 0 || (controlStyle_ & kToolbarDropDown) != 0 ||
        client.width <= 0 || client.height <= 0 || direction_ == 0) {
        // Unwrapped, the control windows still follow the places the layout gave them: a bar
        // laid out anew in a floating frame packs its items closer than its design.
        MoveControlWindows();
        return;
    }
    const bool horizontal = direction_ == 2;
    const int span = horizontal ? client.width : client.height;
    for (int start = 0; start + span < length_;) {
        const int brk = CutPosition(start + span, start);
        if (brk <= start) {
            break;
        }
        wraps_.push_back(brk);
        start = brk;
    }
    MoveControlWindows();
    UpdateWrapScrollBar();
}

void CZFToolbar::UpdateWrapScrollBar() {
    if ((barFlags_ & kBarFlagWraps) == 0 || !Exists()) {
        return;
    }
    const bool had = HasVerticalScrollBar();
    const int clientHeight = ContentSize().height;
    wrapNeededHeight_ = (static_cast<int>(wraps_.size()) + 1) * thickness_;
    const bool needs = !wraps_.empty() && clientHeight < wrapNeededHeight_;
    if (!needs) {
        if (had) {
            wrapScroll_->Show(false);
        }
        if (scrollY_ != 0) {
            scrollY_ = 0;
            MoveControlWindows();
        }
    } else {
        if (wrapScroll_ == nullptr) {
            wrapScroll_ = std::make_unique<ui::ScrollBar>();
        }
        const ui::Rect content = ContentRect();
        if (!wrapScroll_->Exists()) {
            wrapScroll_->Create(this, {0, 0, 16, 16}, 0, ui::kStyleChild);
        }
        const int width = std::max(1, wrapScroll_->widget()->sizeHint().width());
        wrapScroll_->Move({content.right - width, content.top, content.right, content.bottom});
        wrapScroll_->Show(true);
        scrollY_ = std::clamp(scrollY_, 0, std::max(0, wrapNeededHeight_ - clientHeight + 1));
        wrapScroll_->SetScrollInfo({0, wrapNeededHeight_, clientHeight, scrollY_});
    }
    if (had != HasVerticalScrollBar()) {
        // The scroll bar took or gave back room: the rows are cut anew for the new width.
        ComputeWraps();
        DropCachedDrawing();
    }
}

bool CZFToolbar::OnVerticalScroll(ui::ScrollRequest request, int thumb) {
    if (!HasVerticalScrollBar()) {
        return false;
    }
    const int page = ContentSize().height;
    const int last = wrapNeededHeight_ - page + 1;
    int position = scrollY_;
    switch (request) {
        case ui::kScrollLineUp:
        case ui::kScrollPageUp:
            position = std::max(0, position - thickness_);
            break;
        case ui::kScrollLineDown:
        case ui::kScrollPageDown:
            position = std::min(position + thickness_, last);
            break;
        case ui::kScrollThumbPosition:
        case ui::kScrollThumbTrack:
            position = thumb;
            break;
        case ui::kScrollTop:
            position = 0;
            break;
        case ui::kScrollBottom:
            position = wrapNeededHeight_ - page;
            break;
        default:
            return false;
    }
    scrollY_ = std::max(0, position);
    wrapScroll_->SetScrollInfo({0, wrapNeededHeight_, page, scrollY_});
    MoveControlWindows();
    DropCachedDrawing();
    return true;
}

ui::Point CZFToolbar::ToDisplay(int x, int y) const {
    if (direction_ == 2) {
        const int part = WrapPart(x);
        const int shift = part > 0 ? wraps_[part - 1] : 0;
        return {x - shift - scrollX_, y + part * thickness_ - scrollY_};
    }
    if (direction_ == 1) {
        const int part = WrapPart(y);
        const int shift = part > 0 ? wraps_[part - 1] : 0;
        return {x + part * thickness_ - scrollX_, y - shift - scrollY_};
    }
    return {x - scrollX_, y - scrollY_};
}

ui::Point CZFToolbar::ToStrip(ui::Point scrolled) const {
    // The point already has the scroll offsets added; undo the wrap.
    if (wraps_.empty() || thickness_ <= 0) {
        return scrolled;
    }
    const int parts = static_cast<int>(wraps_.size());
    if (direction_ == 2) {
        const int part = std::clamp(scrolled.y / thickness_, 0, parts);
        const int shift = part > 0 ? wraps_[part - 1] : 0;
        return {scrolled.x + shift, scrolled.y - part * thickness_};
    }
    const int part = std::clamp(scrolled.x / thickness_, 0, parts);
    const int shift = part > 0 ? wraps_[part - 1] : 0;
    return {scrolled.x - part * thickness_, scrolled.y + shift};
}

void CZFToolbar::MoveControlWindows() {
    const ui::Point origin = Origin();
    for (const ToolControlInfo& c : controls_) {
        ui::Window* control = Child(c.id);
        if (control == nullptr) {
            continue;
        }
        const ui::Point at = ToDisplay(c.rect.left & 0x7FFF, c.rect.top);
        if (IsAnchored(c) && direction_ == 2) {
            continue;  // placed from the far end by the size handling
        }
        control->MoveTo({origin.x + at.x, origin.y + at.y});
    }
}

void CZFToolbar::OnSize(ui::Size client) {
    (void)client;
    RecalcLayout(false);
    HandleSize();
}

void CZFToolbar::HandleSize() {
    const ui::Size client = ContentSize();
    if (!Exists() || client.width <= 0 || client.height <= 0) {
        return;
    }
    if (direction_ != 2) {
        visibleLength_ = length_ - scrollY_;
        if (visibleLength_ > client.height) {
            visibleLength_ = client.height - ArrowLength(3348);
        }
    } else {
        int limit = client.width;
        PlaceAnchoredControls(limit);
        PlaceTrailingButtons(limit);
    }
    ShowControlsInView();
    DropCachedDrawing();
    ComputeWraps();
}

void CZFToolbar::PlaceAnchoredControls(int& limit) {
    std::vector<int> anchored;
    for (int i = 0; i < ItemCount(kItemControl); ++i) {
        if (IsAnchored(controls_[i]) && Admits(controls_[i].modeMask)) {
            anchored.push_back(i);
        }
    }
    std::stable_sort(anchored.begin(), anchored.end(), [this](int a, int b) {
        return ((controls_[a].rect.left >> 8) & 0x7F) < ((controls_[b].rect.left >> 8) & 0x7F);
    });
    const ui::Point origin = Origin();
    for (int i : anchored) {
        ToolControlInfo& c = controls_[i];
        ui::Window* control = Child(c.id);
        if (control != nullptr && !control->IsVisible() && IsVisible()) {
            continue;
        }
        const int gapAfter = c.rect.left & 0xF;
        const int gapBefore = (c.rect.left >> 4) & 0xF;
        const int x = limit - c.rect.Width() - gapAfter;
        if (control != nullptr) {
            control->MoveTo({origin.x + x, origin.y + c.rect.top});
        }
        limit = x - gapBefore;
    }
}

void CZFToolbar::PlaceTrailingButtons(int limit) {
    int farRight = 0, otherRight = 0;
    bool any = false;
    for (const ToolButtonInfo& b : buttons_) {
        if (!IsShownButton(b)) {
            continue;
        }
        if ((b.style & ZFTBS_TRAILING) != 0) {
            farRight = std::max(farRight, b.x + b.width);
            any = true;
        } else {
            otherRight = std::max(otherRight, b.x + b.width - scrollX_);
        }
    }
    if (!any) {
        visibleLength_ = length_ - scrollX_;
        if (visibleLength_ > limit) {
            visibleLength_ = limit - ArrowLength(3349);
        }
        return;
    }
    const int shift = limit - 2 - farRight;
    int firstLeft = std::numeric_limits<int>::max();
    for (ToolButtonInfo& b : buttons_) {
        if ((b.style & ZFTBS_TRAILING) != 0) {
            b.x += shift;
            if (IsShownButton(b)) {
                firstLeft = std::min(firstLeft, b.x);
            }
        }
    }
    visibleLength_ = firstLeft;
    if (firstLeft < otherRight) {
        visibleLength_ -= ArrowLength(3349);
    }
}

void CZFToolbar::ShowControlsInView() {
    for (const ToolControlInfo& c : controls_) {
        ui::Window* control = Child(c.id);
        if (control == nullptr || IsAnchored(c) || customising_) {
            if (control != nullptr && IsAnchored(c) && !customising_) {
                control->Show(c.visible && Admits(c.modeMask));
            }
            continue;
        }
        const int start = (direction_ == 1 ? c.rect.top : c.rect.left) - ScrollOffset();
        const bool inView = wraps_.empty() ? start < visibleLength_ : true;
        control->Show(c.visible && Admits(c.modeMask) && start >= 0 && inView);
    }
}

void CZFToolbar::Scroll(int step) {
    int& offset = direction_ == 1 ? scrollY_ : scrollX_;
    offset = std::max(0, offset + step);
    MoveControlWindows();
    HandleSize();
    Invalidate();
}

ui::Size CZFToolbar::CalcFixedLayout(bool stretch, bool horizontal) {
    const int border = DockStyle() != 0 ? 2 : 0;
    const int gripper = GripperSize();
    ui::Size size = direction_ == 1 ? ui::Size{thickness_, length_} : ui::Size{length_, thickness_};
    size.width += border + (direction_ == 1 ? 0 : gripper);
    size.height += border + (direction_ == 1 ? gripper : 0);
    if ((BarStyle() & ui::kBarBorderAny) != 0) {
        size.width += 4;
        size.height += 4;
    }
    if (stretch) {
        (horizontal ? size.width : size.height) = 32767;
    }
    return size;
}

ToolRect CZFToolbar::GetButtonRect(int index) const {
    const ToolButtonInfo* b = Button(index);
    if (b == nullptr) {
        return {};
    }
    return {b->x, b->y, b->x + b->width, b->y + b->height};
}

bool CZFToolbar::GetItemRect(int index, int kind, ToolRect& rect) const {
    if (index < 0 || index >= ItemCount(kind)) {
        return false;
    }
    ToolRect strip;
    if (kind == kItemButton) {
        strip = GetButtonRect(index);
    } else if (kind == kItemControl) {
        strip = controls_[index].rect;
        strip.right = (strip.left & 0x7FFF) + strip.Width();
        strip.left &= 0x7FFF;
    } else {
        const ToolImageInfo& m = images_[index];
        strip = {static_cast<int>(m.x), static_cast<int>(m.y), static_cast<int>(m.x + m.width),
                 static_cast<int>(m.y + m.height)};
    }
    const ui::Point at = ToDisplay(strip.left, strip.top);
    rect = {at.x + scrollX_, at.y + scrollY_, at.x + scrollX_ + strip.Width(),
            at.y + scrollY_ + strip.Height()};
    return true;
}

int CZFToolbar::HitTestItem(int x, int y, int kind) const {
    if ((barFlags_ & kBarFlagWraps) != 0 && IsWrapping()) {
        return ItemCount(kind);
    }
    const ui::Point strip = ToStrip({x + scrollX_, y + scrollY_});
    for (int i = 0; i < ItemCount(kind); ++i) {
        ToolRect r;
        GetItemRect(i, kind, r);
        const ui::Point at = ToStrip({r.left, r.top});
        const ToolRect s{at.x, at.y, at.x + r.Width(), at.y + r.Height()};
        const bool inside =
            strip.x >= s.left && strip.x < s.right && strip.y >= s.top && strip.y < s.bottom;
        if (inside || s.left > strip.x) {
            return i;
        }
    }
    return ItemCount(kind);
}

bool CZFToolbar::DropItem(int index, int kind, ui::Point drop, CZFToolbar& source, int sourceIndex,
                          ui::Point* placed) {
    if (index < 0 || index > ItemCount(kind) || sourceIndex < 0 ||
        sourceIndex >= source.ItemCount(kind)) {
        return false;
    }
    drop = {std::max(1, drop.x), std::max(1, drop.y)};
    const bool appendToStrip = (barFlags_ & kBarFlagWraps) != 0 && IsWrapping();
    if (appendToStrip) {
        drop = {length_, 1};
    }
    SaveOrRestoreDesign(false);
    const auto at = static_cast<std::ptrdiff_t>(index);
    if (kind == kItemButton) {
        InsertDroppedButtons(index, drop, source.buttons_[sourceIndex], source);
    } else if (kind == kItemControl) {
        ToolControlInfo c = source.controls_[sourceIndex];
        const int w = c.rect.Width(), h = c.rect.Height();
        c.rect = {drop.x, drop.y, drop.x + w, drop.y + h};
        controls_.insert(controls_.begin() + at, c);
        designControls_.insert(designControls_.begin() + at, c.rect);
    } else {
        ToolImageInfo m = source.images_[sourceIndex];
        if (m.image) {
            m.image = std::make_shared<const QImage>(*m.image);
        }
        m.x = static_cast<float>(drop.x);
        m.y = static_cast<float>(drop.y);
        images_.insert(images_.begin() + at, m);
        designImages_.insert(designImages_.begin() + at, {m.x, m.y});
    }
    ComputeGroupOffsets();
    if (appendToStrip) {
        RecalcLayout(true);
        ToolRect r;
        GetItemRect(index, kind, r);
        drop = {r.left, r.top};
    } else {
        length_ = std::max(length_, drop.x + 1);
        DropCachedDrawing();
    }
    if (placed != nullptr) {
        *placed = drop;
    }
    ComputeWraps();
    return true;
}

void CZFToolbar::InsertDroppedButtons(int index, ui::Point drop, const ToolButtonInfo& copied,
                                      const CZFToolbar& source) {
    // A composite button splits into its sub-items, each at the drop point moved by its own
    // offset, so that they stand as they did in the composite.
    std::vector<ToolButtonInfo> made;
    std::vector<ui::Point> places;
    if (copied.subItems.empty()) {
        made.push_back(copied);
        places.push_back(drop);
    } else {
        for (const ToolButtonSubItem& sub : copied.subItems) {
            ToolButtonInfo b = copied;
            b.subItems.clear();
            b.command = sub.command;
            b.stateImages = sub.states;
            b.hitRect = {};
            ComposeImages(b);
            made.push_back(std::move(b));
            places.push_back({drop.x + sub.dx, drop.y + sub.dy});
        }
    }
    for (std::size_t k = 0; k < made.size(); ++k) {
        ToolButtonInfo& b = made[k];
        b.radioGroup = Manager().GetCommandGroup(b.command);
        b.style &= ~ZFTBS_TRAILING;
        b.parameter = 0xFFFFFFFF;
        if ((barFlags_ & kBarFlagAllModes) != 0) {
            b.modeMask = kAllModes;
        }
        b.x = places[k].x;
        b.y = places[k].y;
    }
    if (!hasFonts_ && source.hasFonts_ && !copied.label.empty()) {
        normalFont_ = source.normalFont_;
        checkedFont_ = source.checkedFont_;
        hasFonts_ = true;
    }
    const auto at = static_cast<std::ptrdiff_t>(index);
    for (std::size_t k = 0; k < made.size(); ++k) {
        designButtons_.insert(designButtons_.begin() + at + static_cast<std::ptrdiff_t>(k),
                              {made[k].x, made[k].y});
    }
    buttons_.insert(buttons_.begin() + at, made.begin(), made.end());
}

}  // namespace framework
