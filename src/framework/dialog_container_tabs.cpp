// Tab mode of a dialog container: bands gathered by user value into groups, each a tab
// control with one tab per band, and an inner one per sub-band for bands that have them.

#include <algorithm>

#include "framework/dialog_container.h"
#include "persistence/resource_settings.h"
#include "platform/ui/resources.h"
#include "platform/ui/tab_control.h"

namespace framework {

namespace {

constexpr std::uint32_t kFirstTabControlId = 100;
constexpr std::uint32_t kTabFontFace = 2193;
constexpr std::uint32_t kTabFontSize = 2192;
// The inner tab control sits inset in its outer one's display area.
constexpr int kInnerInsetSide = 4;
constexpr int kInnerInsetTop = 6;
constexpr int kInnerInsetBottom = 4;
constexpr int kInnerExtraHeight = 10;

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// A band's tab label: its caption's title; a band with sub-bands shows the label their ids
// share, or "*" when they differ.
std::string TabLabel(const BandRecord& band) {
    if (!band.HasSubBands()) {
        return FirstLine(ui::LoadString(BandCaptionStringId(band.id)));
    }
    const std::uint32_t label = BandTabLabelStringId(band.subBands.front().id);
    const bool shared =
        std::all_of(band.subBands.begin(), band.subBands.end(),
                    [label](const BandRecord& s) { return BandTabLabelStringId(s.id) == label; });
    return shared ? FirstLine(ui::LoadString(label)) : "*";
}

}  // namespace

std::vector<CZFDialogContainer::TabGroup> CZFDialogContainer::GatherTabGroups() {
    std::vector<std::uint32_t> order;
    for (BandRecord& band : bands_) {
        if (band.hidden || !InMode(band)) {
            continue;
        }
        if (band.dialog == nullptr && band.HasSubBands() && band.ActiveSubBand() == nullptr) {
            SyncSubBands(band);
        }
        if (std::find(order.begin(), order.end(), band.userValue) == order.end()) {
            order.push_back(band.userValue);
        }
    }
    std::vector<TabGroup> groups;
    for (std::uint32_t value : order) {
        TabGroup group;
        for (std::size_t i = 0; i < bands_.size(); ++i) {
            BandRecord& band = bands_[i];
            if (band.hidden || !InMode(band) || band.userValue != value) {
                continue;
            }
            RealizeBand(band);
            if (band.dialog == nullptr) {
                continue;
            }
            group.bands.push_back(static_cast<int>(i));
            group.width = std::max(group.width, band.width);
            group.height = std::max(group.height, band.height);
            if (group.active < 0 && band.expanded) {
                group.active = static_cast<int>(i);
            }
        }
        if (group.bands.empty()) {
            break;  // a group without any dialog ends the arrangement
        }
        if (group.active < 0) {
            group.active = group.bands.front();
            bands_[static_cast<std::size_t>(group.active)].expanded = true;
        }
        const BandRecord& active = bands_[static_cast<std::size_t>(group.active)];
        group.variable = active.Has(kBandVariableHeight);
        group.direct = group.bands.size() == 1 && active.Has(kBandSinglePage);
        groups.push_back(std::move(group));
    }
    return groups;
}

ui::TabControl* CZFDialogContainer::TakeTabControl(int offset) {
    std::unique_ptr<ui::TabControl> tab;
    if (!spareTabs_.empty()) {
        tab = std::move(spareTabs_.back());
        spareTabs_.pop_back();
        if (tab->Parent() != this) {
            tab->SetParent(this);
        }
        tab->SetId(kFirstTabControlId + static_cast<std::uint32_t>(offset));
    } else {
        tab = std::make_unique<ui::TabControl>();
        if (!tab->Create(this, {}, kFirstTabControlId + static_cast<std::uint32_t>(offset),
                         ui::kStyleChild | ui::kStyleClipSiblings | ui::kStyleClipChildren)) {
            return nullptr;
        }
        if (!tabFont_) {
            // Size and weight, as the caption fonts read theirs.
            tabFont_ = persistence::CreateFontFromResource(kTabFontFace, kTabFontSize);
        }
        if (tabFont_) {
            tab->SetTabFont(*tabFont_);
        }
    }
    ui::TabControl* raw = tab.get();
    tabsInUse_.push_back(std::move(tab));
    return raw;
}

void CZFDialogContainer::ReleaseTabs() {
    for (auto& tab : tabsInUse_) {
        for (ui::Window* child : std::vector<ui::Window*>(tab->Children())) {
            child->Hide();
            child->SetParent(this);
        }
        tab->DeleteAllItems();
        tab->Hide();
        tab->SetId(0);
        spareTabs_.push_back(std::move(tab));
    }
    tabsInUse_.clear();
    for (TabGroup& group : tabGroups_) {
        group.outer = group.inner = nullptr;
    }
}

void CZFDialogContainer::FillBandTabs(TabGroup& group, int offset) {
    group.outer = TakeTabControl(offset);
    if (group.outer == nullptr) {
        return;
    }
    int selection = 0;
    for (int index : group.bands) {
        const BandRecord& band = bands_[static_cast<std::size_t>(index)];
        if (index == group.active) {
            selection = group.outer->ItemCount();
        }
        group.outer->InsertItem(group.outer->ItemCount(), TabLabel(band), index);
    }
    group.outer->SetCurSel(selection);
    group.outer->Show();
    BandRecord& active = bands_[static_cast<std::size_t>(group.active)];
    if (active.HasSubBands()) {
        FillSubBandTabs(group, offset + 1);
    }
}

void CZFDialogContainer::FillSubBandTabs(TabGroup& group, int offset) {
    BandRecord& band = bands_[static_cast<std::size_t>(group.active)];
    group.inner = TakeTabControl(offset);
    if (group.inner == nullptr) {
        return;
    }
    group.inner->SetParent(group.outer);
    int selection = 0;
    for (std::size_t i = 0; i < band.subBands.size(); ++i) {
        const BandRecord& sub = band.subBands[i];
        if (sub.hidden) {
            continue;
        }
        if (static_cast<int>(i) == band.activeSubBand) {
            selection = group.inner->ItemCount();
        }
        group.inner->InsertItem(group.inner->ItemCount(),
                                FirstLine(ui::LoadString(BandCaptionStringId(sub.id))),
                                static_cast<std::intptr_t>(i));
    }
    group.inner->SetCurSel(selection);
    group.inner->Show();
}

void CZFDialogContainer::RebuildTabs() {
    if (!Exists()) {
        return;
    }
    ReleaseTabs();
    tabGroups_ = GatherTabGroups();
    int offset = 0;
    for (TabGroup& group : tabGroups_) {
        if (!group.direct) {
            FillBandTabs(group, offset);
        }
        offset += 2;
    }
    // Sizes: each group as high as its tallest band in its frames.
    tabWidth_ = tabHeight_ = 0;
    for (TabGroup& group : tabGroups_) {
        ui::Rect area{0, 0, group.width, group.height};
        if (group.inner != nullptr) {
            area = group.inner->AdjustRect(true, area);
            area.bottom += kInnerExtraHeight;
        }
        if (group.outer != nullptr) {
            area = group.outer->AdjustRect(true, area);
        }
        group.width = area.Width();
        group.height = area.Height();
        tabWidth_ = std::max(tabWidth_, group.width);
        tabHeight_ += group.height;
    }
    PlaceTabGroups();
}

void CZFDialogContainer::PlaceDialogIn(ui::Window* dialog, ui::Window* host, const ui::Rect& area) {
    if (dialog == nullptr || !dialog->Exists()) {
        return;
    }
    if (dialog->Parent() != host) {
        dialog->SetParent(host);
    }
    dialog->Move(area);
    dialog->Show();
}

void CZFDialogContainer::PlaceTabGroups() {
    const ui::Rect client = ClientRect();
    // Height the window has beyond (or below) what the groups want goes to variable groups.
    const int difference = client.Height() - tabHeight_;
    const int variableCount = static_cast<int>(std::count_if(
        tabGroups_.begin(), tabGroups_.end(), [](const TabGroup& g) { return g.variable; }));
    int y = 0;
    bool firstVariable = true;
    for (TabGroup& group : tabGroups_) {
        int height = group.height;
        if (difference != 0 && variableCount > 0 && group.variable) {
            height += difference / variableCount;
            if (firstVariable) {
                height += difference % variableCount;
                firstVariable = false;
            }
        }
        const ui::Rect rect{0, y, std::max(client.Width(), group.width), y + height};
        y += height;
        BandRecord& band = bands_[static_cast<std::size_t>(group.active)];
        for (int index : group.bands) {
            ui::Window* other = bands_[static_cast<std::size_t>(index)].dialog;
            if (index != group.active && other != nullptr && other->Exists()) {
                other->Hide();
            }
        }
        if (group.outer == nullptr) {
            PlaceDialogIn(band.dialog, this, rect);
            continue;
        }
        group.outer->Move(rect);
        const ui::Rect display = group.outer->DisplayRect();
        if (group.inner == nullptr) {
            PlaceDialogIn(band.dialog, group.outer, display);
            continue;
        }
        const ui::Rect innerRect{display.left + kInnerInsetSide, display.top + kInnerInsetTop,
                                 display.right - kInnerInsetSide,
                                 display.bottom - kInnerInsetBottom};
        group.inner->Move(innerRect);
        PlaceDialogIn(band.dialog, group.inner, group.inner->DisplayRect());
    }
}

void CZFDialogContainer::ArrangeTabs(bool rebuild) {
    if (rebuild || tabGroups_.empty()) {
        RebuildTabs();
    } else {
        PlaceTabGroups();
    }
}

void CZFDialogContainer::MeasureTabs() {
    if (Exists()) {
        RebuildTabs();
        return;
    }
    tabWidth_ = tabHeight_ = 0;
    for (const TabGroup& group : GatherTabGroups()) {
        tabWidth_ = std::max(tabWidth_, group.width);
        tabHeight_ += group.height;
    }
}

void CZFDialogContainer::OnTabClicked(std::uint32_t controlId) {
    const int offset = static_cast<int>(controlId - kFirstTabControlId);
    for (TabGroup& group : tabGroups_) {
        if (group.outer != nullptr && group.outer->Id() == controlId && offset % 2 == 0) {
            const int chosen = static_cast<int>(group.outer->ItemValue(group.outer->GetCurSel()));
            // The chosen band is the one open band of its group.
            for (int index : group.bands) {
                if (BandRecord* band = Band(index)) {
                    band->expanded = index == chosen;
                }
            }
            RecalcLayout();
            return;
        }
        if (group.inner != nullptr && group.inner->Id() == controlId) {
            if (Band(group.active) == nullptr) {
                return;
            }
            BandRecord& band = bands_[static_cast<std::size_t>(group.active)];
            const int sub = static_cast<int>(group.inner->ItemValue(group.inner->GetCurSel()));
            if (sub < 0 || sub >= static_cast<int>(band.subBands.size())) {
                return;
            }
            if (band.dialog != nullptr && band.dialog->Exists()) {
                band.dialog->Hide();
            }
            BandRecord& chosen = band.subBands[static_cast<std::size_t>(sub)];
            RealizeBand(chosen);
            band.activeSubBand = sub;
            MirrorSubBand(band, chosen);
            PlaceDialogIn(band.dialog, group.inner, group.inner->DisplayRect());
            return;
        }
    }
}

}  // namespace framework
