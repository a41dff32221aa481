#include "framework/toolbar_manager.h"

#include <zlib.h>

#include <QImage>
#include <algorithm>

#include "framework/main_frame.h"
#include "framework/string_parts.h"
#include "platform/base/format.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/resources.h"

namespace framework {

std::shared_ptr<const QImage> LoadToolImage(std::uint32_t id);

namespace {

constexpr std::uint32_t kGroupMember = ZFTBS_CHECKGROUP;
constexpr std::uint32_t kGroupStart = ZFTBS_CHECKGROUP | ZFTBS_GROUPSTART;
constexpr std::uint32_t kDescFlagAllModes = 0x2;
constexpr std::uint32_t kStandsAtDefault = 0x1;
constexpr ui::Point kDefaultFloatPoint{60, 210};
// Where a floating bar usually sits inside its small frame.
constexpr ui::Point kFloatingInset{4, 20};
constexpr std::uint32_t kUnknownDock = 0xFFFFFFFF;

// The dock bars in the order their bars are docked.
constexpr std::array<std::uint32_t, 5> kDockOrder{ui::kIdDockBarTop, ui::kIdDockBarBottom,
                                                  ui::kIdDockBarLeft, ui::kIdDockBarRight,
                                                  kFloatingDockId};

class Crc {
  public:
    void Word(std::uint32_t w) {
        const unsigned char bytes[4] = {
            static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8),
            static_cast<unsigned char>(w >> 16), static_cast<unsigned char>(w >> 24)};
        value_ = static_cast<std::uint32_t>(crc32(value_, bytes, 4));
    }
    void Rect(const ToolRect& r) {
        for (std::int32_t v : {r.left, r.top, r.right, r.bottom}) {
            Word(static_cast<std::uint32_t>(v));
        }
    }
    std::uint32_t value() const { return value_; }

  private:
    std::uint32_t value_ = 0;
};

std::string ToolbarNameFromString(std::uint32_t id) {
    const auto text = ui::Resources::Get().String(id);
    if (!text) {
        return base::Format("Not found (ID=%d)", static_cast<int>(id));
    }
    // The third line names the bar; without it the second, and without that the first.
    for (int line : {2, 1}) {
        if (std::string part = TextPart(*text, line); !part.empty()) {
            return part;
        }
    }
    return TextPart(*text, 0);
}

}  // namespace

std::uint32_t ToolbarChecksum(const ToolbarRecord& record) {
    Crc crc;
    crc.Word(static_cast<std::uint32_t>(record.buttons.size()));
    crc.Word(static_cast<std::uint32_t>(record.controls.size()));
    crc.Word(static_cast<std::uint32_t>(record.imageItems.size()));
    for (const ToolButtonRecord& b : record.buttons) {
        const ToolDescButton& d = b.desc;
        crc.Word(d.command);
        crc.Word(d.style);
        crc.Word(d.modeMask);
        crc.Word(d.parameter);
        crc.Word(d.bracket);
        crc.Word(b.owningToolbar);
        crc.Word(0);  // the command value is the user's, not the description's
        for (const ToolStateImage& s : d.states) {
            crc.Word(s.imageId);
            crc.Word(static_cast<std::uint32_t>(s.x));
            crc.Word(static_cast<std::uint32_t>(s.y));
        }
        crc.Word(d.imageSets[0]);
        crc.Word(d.imageSets[1]);
        crc.Word(static_cast<std::uint32_t>(d.defaultX));
        crc.Word(static_cast<std::uint32_t>(d.defaultY));
        crc.Word(b.workingModeMask);
        crc.Word(b.checkGroup);
        crc.Rect(d.hitRect);
        crc.Rect(d.textRect);
        crc.Word(static_cast<std::uint32_t>(d.pressedOffset[0]));
        crc.Word(static_cast<std::uint32_t>(d.pressedOffset[1]));
        crc.Word(b.workingStyle);
        crc.Word(d.checkKind);
    }
    for (const ToolDescControl& c : record.controls) {
        crc.Word(c.id);
        crc.Word(c.modeMask);
        crc.Rect(c.rect);
    }
    for (const ToolDescImageItem& i : record.imageItems) {
        crc.Word(i.id);
        crc.Word(i.modeMask);
        crc.Rect(i.rect);
        crc.Word(i.keepsPlace ? 1 : 0);
    }
    return crc.value();
}

CZFToolBarManager::CZFToolBarManager() = default;

CZFToolBarManager::~CZFToolBarManager() {
    CleanUpBeforeExit();
}

CZFToolBarManager& ZFGetToolBarManager() {
    static CZFToolBarManager* manager = new CZFToolBarManager;
    // Once: a cleaner listed twice would run twice.
    CZFWinAppImpl* app = ZFGetApp();
    if (app != nullptr && !app->HasExitCleaner(manager)) {
        app->RegisterExitCleaner(manager);
    }
    return *manager;
}

// ---------------------------------------------------------------------------------------------
// Records

ToolbarRecord* CZFToolBarManager::FindRecord(std::uint32_t id) {
    for (auto& r : records_) {
        if (r->id == id) {
            return r.get();
        }
    }
    return nullptr;
}

const ToolbarRecord* CZFToolBarManager::FindRecord(std::uint32_t id) const {
    for (const auto& r : records_) {
        if (r->id == id) {
            return r.get();
        }
    }
    return nullptr;
}

const ToolbarRecord* CZFToolBarManager::Record(std::uint32_t id) const {
    return FindRecord(id);
}

bool CZFToolBarManager::AddToolBarFromResource(std::uint32_t id) {
    CZFToolBarDesc desc;
    if (!ZFLoadToolBarResource(id, desc)) {
        return false;
    }
    return AddToolBar(id, desc);
}

bool CZFToolBarManager::AddToolBar(std::uint32_t id, const CZFToolBarDesc& desc) {
    auto record = std::make_unique<ToolbarRecord>();
    record->id = id;
    record->desc = desc;
    record->desc.buttons.clear();
    record->desc.controls.clear();
    record->desc.imageItems.clear();
    record->desc.imageSets.clear();
    record->desc.tripleSets.clear();
    // Image sets: the first set of an id wins.
    for (const ToolDescImageSet& set : desc.imageSets) {
        const bool known = std::any_of(record->desc.imageSets.begin(), record->desc.imageSets.end(),
                                       [&](const ToolDescImageSet& s) { return s.id == set.id; });
        if (!known) {
            record->desc.imageSets.push_back(set);
        }
    }
    for (const ToolDescImageTripleSet& set : desc.tripleSets) {
        const bool known =
            std::any_of(record->desc.tripleSets.begin(), record->desc.tripleSets.end(),
                        [&](const ToolDescImageTripleSet& s) { return s.id == set.id; });
        if (!known) {
            record->desc.tripleSets.push_back(set);
        }
    }
    // Buttons from the last to the first; a group start opens the next group number.
    std::uint32_t currentGroup = checkGroupCounter_;
    for (auto it = desc.buttons.rbegin(); it != desc.buttons.rend(); ++it) {
        ToolButtonRecord b;
        b.desc = *it;
        b.owningToolbar = id;
        b.workingModeMask = it->modeMask;
        b.workingStyle = it->style;
        if ((it->style & kGroupStart) == kGroupStart) {
            currentGroup = ++checkGroupCounter_;
        }
        if ((it->style & kGroupMember) != 0) {
            b.checkGroup = currentGroup;
        }
        record->buttons.push_back(b);
    }
    record->controls = desc.controls;
    record->imageItems = desc.imageItems;
    records_.push_back(std::move(record));
    return true;
}

bool CZFToolBarManager::IsToolBarAvailable(std::uint32_t id) const {
    return FindRecord(id) != nullptr;
}

bool CZFToolBarManager::RegisterToolBar(CZFToolbar& bar, std::uint32_t id, std::uint32_t valueA,
                                        std::uint32_t valueB, std::uint32_t dockStyle) {
    ToolbarRecord* record = FindRecord(id);
    if (record == nullptr) {
        if (!AddToolBarFromResource(id)) {
            return false;
        }
        record = FindRecord(id);
        bar.SetGradientFills(record->desc.colours);
        if (record->desc.extendedValue != 0) {
            bar.SetGridStep(record->desc.extendedValue);
        }
    }
    record->valueA = valueA;
    record->valueB = valueB;
    record->bar = &bar;
    record->dockStyle = dockStyle;
    bar.SetManager(this);
    bar.SetText(ToolbarNameFromString(id));
    return true;
}

void CZFToolBarManager::ForgetBar(const CZFToolbar& bar) {
    for (auto& r : records_) {
        if (r->bar == &bar) {
            r->bar = nullptr;
        }
    }
}

bool CZFToolBarManager::GetToolBarInfo(std::size_t index, std::uint32_t& id, std::uint32_t& valueA,
                                       std::uint32_t& valueB) const {
    if (index >= records_.size()) {
        return false;
    }
    id = records_[index]->id;
    valueA = records_[index]->valueA;
    valueB = records_[index]->valueB;
    return true;
}

bool CZFToolBarManager::GetToolBarName(std::size_t index, std::string& name) const {
    if (index >= records_.size()) {
        return false;
    }
    name = ToolbarNameFromString(records_[index]->id);
    return true;
}

bool CZFToolBarManager::HasItems(std::size_t index) const {
    return index < records_.size() &&
           (!records_[index]->buttons.empty() || !records_[index]->controls.empty());
}

bool CZFToolBarManager::GetToolBarFlag(std::uint32_t id) const {
    const ToolbarRecord* r = FindRecord(id);
    return r != nullptr && (r->desc.flags & 1) != 0;
}

std::uint32_t CZFToolBarManager::Checksum(std::uint32_t id) {
    ToolbarRecord* r = FindRecord(id);
    if (r == nullptr) {
        return 0;
    }
    BuildPlacements(*r);
    return r->checksum;
}

// ---------------------------------------------------------------------------------------------
// Placements

std::vector<ToolPlacement>* CZFToolBarManager::PlacementList(ToolbarRecord& record, int kind) {
    switch (kind) {
        case kItemButton:
            return &record.buttonPlacements;
        case kItemControl:
            return &record.controlPlacements;
        case kItemImage:
            return &record.imagePlacements;
        default:
            return nullptr;
    }
}

void CZFToolBarManager::BuildPlacements(ToolbarRecord& r) {
    if (r.placementsBuilt) {
        return;
    }
    r.placementsBuilt = true;
    r.checksum = ToolbarChecksum(r);
    if (r.buttonPlacements.empty()) {
        for (const ToolButtonRecord& b : r.buttons) {
            r.buttonPlacements.push_back({r.id, b.desc.command, b.desc.defaultX, b.desc.defaultY});
        }
    }
    if (r.controlPlacements.empty()) {
        for (const ToolDescControl& c : r.controls) {
            r.controlPlacements.push_back({r.id, c.id, c.rect.left, c.rect.top});
        }
    }
    if (r.imagePlacements.empty()) {
        for (const ToolDescImageItem& i : r.imageItems) {
            r.imagePlacements.push_back({r.id, i.id, i.rect.left, i.rect.top});
        }
    }
}

void CZFToolBarManager::ResetPlacements() {
    for (auto& r : records_) {
        r->buttonPlacements.clear();
        r->controlPlacements.clear();
        r->imagePlacements.clear();
        r->placementsBuilt = false;
    }
}

void CZFToolBarManager::ApplyToBar(ToolbarRecord& r) {
    BuildPlacements(r);
    const bool allModes = (r.desc.flags & kDescFlagAllModes) != 0;
    ToolbarContents contents;
    contents.sourceId = r.id;
    contents.barFlags = r.desc.flags;
    contents.rest = &r.desc;
    for (const ToolPlacement& p : r.buttonPlacements) {
        const ToolbarRecord* source = FindRecord(p.sourceToolbar);
        if (source == nullptr) {
            continue;
        }
        const auto found =
            std::find_if(source->buttons.begin(), source->buttons.end(),
                         [&](const ToolButtonRecord& b) { return b.desc.command == p.itemId; });
        if (found == source->buttons.end()) {
            continue;
        }
        ToolDescButton b = found->desc;
        b.modeMask = allModes ? kAllModes : found->workingModeMask;
        // Bit 0 holds only while the item stands at its default place: a trailing button
        // that the user moved is an ordinary one.
        b.style = found->workingStyle;
        if (source != &r || p.x != b.defaultX || p.y != b.defaultY) {
            b.style &= ~kStandsAtDefault;
        }
        b.defaultX = p.x;
        b.defaultY = p.y;
        contents.buttons.push_back(b);
        contents.radioGroups.push_back(found->checkGroup);
    }
    for (const ToolPlacement& p : r.controlPlacements) {
        const ToolbarRecord* source = FindRecord(p.sourceToolbar);
        if (source == nullptr) {
            continue;
        }
        for (const ToolDescControl& c : source->controls) {
            if (c.id == p.itemId) {
                ToolDescControl placed = c;
                placed.rect = {p.x, p.y, p.x + c.rect.Width(), p.y + c.rect.Height()};
                if (allModes) {
                    placed.modeMask = kAllModes;
                }
                contents.controls.push_back(placed);
                break;
            }
        }
    }
    for (const ToolPlacement& p : r.imagePlacements) {
        const ToolbarRecord* source = FindRecord(p.sourceToolbar);
        if (source == nullptr) {
            continue;
        }
        for (const ToolDescImageItem& i : source->imageItems) {
            if (i.id == p.itemId) {
                ToolDescImageItem placed = i;
                placed.rect = {p.x, p.y, p.x + i.rect.Width(), p.y + i.rect.Height()};
                if (allModes) {
                    placed.modeMask = kAllModes;
                }
                contents.imageItems.push_back(placed);
                break;
            }
        }
    }
    // The bar gets the buttons in the record's order, the reverse of the description; a bar
    // with a layout direction then orders them along its strip.
    r.bar->ApplyStoredToolbar(contents);
    r.bar->SetMode(activeLayout_);
}

bool CZFToolBarManager::ApplyConfiguration() {
    ClearAddOns();
    for (auto& r : records_) {
        if (r->bar != nullptr) {
            ApplyToBar(*r);
        }
    }
    if (ZFIsFeatureAvailable(kFeatureAddOnsFile)) {
        ReadAddOnsFile();
    }
    // Plug-ins' commands come also where the add-ons file is not read.
    TakePluginAddOns();
    InsertAddOnEntriesIntoLayouts();
    return true;
}

bool CZFToolBarManager::LoadFrameLayout(ui::FrameWindow& frame) {
    if (!configurationLoaded_) {
        LoadDefaultConfigFile();
    }
    ApplyConfiguration();
    for (std::uint32_t dockId : kDockOrder) {
        for (auto& r : records_) {
            if (r->bar == nullptr || r->dockStyle == 0) {
                continue;
            }
            if ((r->dockBarId & 0xFFFF) == 0) {
                r->dockBarId = kUnknownDock;
            }
            // A bar the file does not place docks on the first side it may use.
            const bool unknown = r->dockBarId == kUnknownDock;
            if ((unknown ? ui::kIdDockBarTop : (r->dockBarId & 0xFFFF)) != dockId) {
                continue;
            }
            r->bar->EnableDocking(r->dockStyle);
            if (dockId != kFloatingDockId && frame.DockControlBar(*r->bar, unknown ? 0 : dockId)) {
                if (ui::Window* dock = r->bar->Parent(); unknown && dock != nullptr) {
                    r->dockBarId = dock->Id();
                }
            }
            frame.ShowControlBar(*r->bar, false);
        }
    }
    frame.RecalcLayout();
    return true;
}

void CZFToolBarManager::FloatAtSavedPlace(CZFMainFrame& frame, const ToolbarRecord& record) {
    const ui::Point origin = frame.WindowRect().TopLeft();
    const ui::Point bar =
        record.rect.IsEmpty() ? kDefaultFloatPoint : ui::Point{record.rect.left, record.rect.top};
    const ui::Point wanted{bar.x + origin.x, bar.y + origin.y};
    // The floating frame's caption and border come before the bar: the frame goes where the
    // bar lands at its saved place.
    ui::Point at{wanted.x - kFloatingInset.x, wanted.y - kFloatingInset.y};
    frame.FloatControlBar(*record.bar, at);
    const ui::Point landed = record.bar->WindowRect().TopLeft();
    if (landed != wanted) {
        at = {at.x + wanted.x - landed.x, at.y + wanted.y - landed.y};
        frame.FloatControlBar(*record.bar, at);
    }
}

void CZFToolBarManager::RestoreLayout(CZFMainFrame& frame) {
    frame.EnableDefaultDocking();
    for (auto& r : records_) {
        if (r->bar == nullptr || r->dockStyle == 0) {
            continue;
        }
        const std::uint32_t dock = r->dockBarId & 0xFFFF;
        if (r->dockBarId != kUnknownDock && dock >= kFloatingDockId) {
            FloatAtSavedPlace(frame, *r);
        } else if (r->moved && !r->rect.IsEmpty() && frame.GetDockBar(dock) != nullptr) {
            const ui::Rect dockRect = frame.GetDockBar(dock)->WindowRect();
            const ui::Rect at =
                ui::Rect{r->rect.left, r->rect.top, r->rect.right, r->rect.bottom}.Offset(
                    dockRect.left, dockRect.top);
            frame.DockControlBar(*r->bar, dock, &at);
        } else if (r->dockBarId == kUnknownDock) {
            // A configuration that does not place a bar docks it as the start does, and the
            // record learns its dock bar.
            if (r->bar->IsFloating()) {
                frame.DockControlBar(*r->bar, 0);
            }
            if (ui::Window* dockBar = r->bar->Parent();
                dockBar != nullptr && !r->bar->IsFloating()) {
                r->dockBarId = dockBar->Id();
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Items and button states

bool CZFToolBarManager::GetControlPlacement(std::uint32_t controlId, ToolRect& rect,
                                            CZFToolbar*& bar) {
    for (auto& owner : records_) {
        const auto item = std::find_if(owner->controls.begin(), owner->controls.end(),
                                       [&](const ToolDescControl& c) { return c.id == controlId; });
        if (item == owner->controls.end()) {
            continue;
        }
        for (auto& r : records_) {
            BuildPlacements(*r);
            for (const ToolPlacement& p : r->controlPlacements) {
                if (p.sourceToolbar == owner->id && p.itemId == controlId) {
                    rect = {p.x, p.y, p.x + item->rect.Width(), p.y + item->rect.Height()};
                    bar = r->bar != nullptr ? r->bar : &HolderBar();
                    return true;
                }
            }
        }
        bar = &HolderBar();
        rect = item->rect;
        return true;
    }
    return false;
}

bool CZFToolBarManager::FindCommand(std::uint32_t command, ToolRect& rect, CZFToolbar*& bar) const {
    for (const auto& r : records_) {
        if (r->bar == nullptr) {
            continue;
        }
        const int index = r->bar->CommandToIndex(command);
        if (index >= 0) {
            rect = r->bar->GetButtonRect(index);
            bar = r->bar;
            return true;
        }
        if (r->bar->HasItem(kItemControl, command)) {
            if (ui::Window* control = r->bar->Child(command)) {
                const ui::Rect at = control->RectInParent();
                rect = {at.left, at.top, at.right, at.bottom};
                bar = r->bar;
                return true;
            }
        }
    }
    return false;
}

void CZFToolBarManager::SetCommandButtonStyle(std::uint32_t command, bool checked) {
    for (auto& r : records_) {
        if (r->bar == nullptr) {
            continue;
        }
        const int index = r->bar->CommandToIndex(command);
        if (index < 0) {
            continue;
        }
        const std::uint32_t style = r->bar->GetButtonStyle(index);
        r->bar->SetButtonStyle(index, checked ? style | ZFTBS_CHECKED : style & ~ZFTBS_CHECKED);
        return;
    }
}

bool CZFToolBarManager::SetCommandValue(std::uint32_t command, std::uint32_t value) {
    bool matched = false;
    for (auto& r : records_) {
        for (ToolButtonRecord& b : r->buttons) {
            if (b.desc.command == command) {
                b.commandValue = value;
                matched = true;
            }
        }
        if (r->bar != nullptr) {
            matched = r->bar->SetCommandValue(command, value) || matched;
        }
    }
    return matched;
}

bool CZFToolBarManager::ShowControl(std::uint32_t controlId, bool show) {
    bool any = false;
    for (auto& r : records_) {
        if (r->bar != nullptr) {
            any = r->bar->ShowControl(controlId, show) || any;
        }
    }
    return any;
}

std::uint32_t CZFToolBarManager::GetCommandGroup(std::uint32_t command) const {
    for (const auto& r : records_) {
        for (const ToolButtonRecord& b : r->buttons) {
            if (b.desc.command == command) {
                return b.checkGroup;
            }
        }
    }
    return 0;
}

void CZFToolBarManager::CheckGroupCommand(std::uint32_t group, std::uint32_t command) {
    if (group == 0) {
        group = GetCommandGroup(command);
    }
    for (auto& r : records_) {
        if (r->bar != nullptr) {
            r->bar->SetGroupSelection(group, command);
        }
    }
}

bool CZFToolBarManager::IsCommandHidden(std::uint32_t command) const {
    for (const auto& r : records_) {
        if (r->bar != nullptr && (r->bar->GetButtonStyleByCommand(command) & ZFTBS_HIDDEN) != 0) {
            return true;
        }
    }
    return false;
}

bool CZFToolBarManager::SetItemText(std::uint32_t itemId, int kind, const std::string& text) {
    bool any = false;
    for (auto& r : records_) {
        std::vector<ToolPlacement>* list = PlacementList(*r, kind);
        if (r->bar == nullptr || list == nullptr) {
            continue;
        }
        const bool holds = std::any_of(list->begin(), list->end(),
                                       [&](const ToolPlacement& p) { return p.itemId == itemId; });
        if (holds) {
            any = r->bar->SetItemText(kind, itemId, text) || any;
        }
    }
    return any;
}

void CZFToolBarManager::MarkMoved(std::uint32_t id) {
    if (ToolbarRecord* r = FindRecord(id)) {
        r->moved = true;
    }
}

void CZFToolBarManager::RemoveItem(std::uint32_t toolbar, int index, int kind,
                                   ui::Window* control) {
    ToolbarRecord* r = FindRecord(toolbar);
    std::vector<ToolPlacement>* list = r != nullptr ? PlacementList(*r, kind) : nullptr;
    if (list == nullptr || index < 0 || index >= static_cast<int>(list->size())) {
        return;
    }
    list->erase(list->begin() + index);
    r->moved = true;
    if (kind == kItemControl && control != nullptr) {
        control->SetParent(&HolderBar());
        control->Hide();
    }
}

void CZFToolBarManager::MoveItem(std::uint32_t source, int index, std::uint32_t destination,
                                 int destIndex, int kind, const ui::Point* point,
                                 ui::Window* control) {
    ToolbarRecord* from = FindRecord(source);
    ToolbarRecord* to = FindRecord(destination);
    std::vector<ToolPlacement>* fromList = from != nullptr ? PlacementList(*from, kind) : nullptr;
    std::vector<ToolPlacement>* toList = to != nullptr ? PlacementList(*to, kind) : nullptr;
    if (fromList == nullptr || toList == nullptr || index < 0 ||
        index >= static_cast<int>(fromList->size())) {
        return;
    }
    from->moved = to->moved = true;
    ToolPlacement entry = (*fromList)[index];
    fromList->erase(fromList->begin() + index);
    if (from == to && index < destIndex) {
        --destIndex;
    }
    entry.x = point != nullptr ? point->x : 0;
    entry.y = point != nullptr ? point->y : 0;
    if (destIndex < 0 || destIndex >= static_cast<int>(toList->size())) {
        toList->push_back(entry);
    } else {
        toList->insert(toList->begin() + destIndex, entry);
    }
    if (kind == kItemControl && control != nullptr && to->bar != nullptr) {
        control->SetParent(to->bar);
        control->MoveTo({entry.x, entry.y});
    }
}

void CZFToolBarManager::InsertItem(std::uint32_t source, std::uint32_t itemId,
                                   std::uint32_t destination, int index, int kind,
                                   const ui::Point* point, ui::Window* control) {
    ToolbarRecord* to = FindRecord(destination);
    std::vector<ToolPlacement>* list = to != nullptr ? PlacementList(*to, kind) : nullptr;
    if (list == nullptr) {
        return;
    }
    to->moved = true;
    const ToolPlacement entry{source, itemId, point != nullptr ? point->x : 0,
                              point != nullptr ? point->y : 0};
    if (index < 0 || index >= static_cast<int>(list->size())) {
        list->push_back(entry);
    } else {
        list->insert(list->begin() + index, entry);
    }
    if (kind == kItemControl && control != nullptr && to->bar != nullptr) {
        control->SetParent(to->bar);
        control->MoveTo({entry.x, entry.y});
        control->Show();
    }
}

void CZFToolBarManager::SetItemPosition(std::uint32_t toolbar, int index, int kind, ui::Point point,
                                        ui::Window* control) {
    ToolbarRecord* r = FindRecord(toolbar);
    std::vector<ToolPlacement>* list = r != nullptr ? PlacementList(*r, kind) : nullptr;
    if (list == nullptr || index < 0 || index >= static_cast<int>(list->size())) {
        return;
    }
    r->moved = true;
    (*list)[index].x = point.x;
    (*list)[index].y = point.y;
    if (kind == kItemControl && control != nullptr) {
        control->MoveTo(point);
    }
}

bool CZFToolBarManager::HasItem(std::uint32_t itemId, int kind) const {
    for (const auto& r : records_) {
        const std::vector<ToolPlacement>* list = kind == kItemButton    ? &r->buttonPlacements
                                                 : kind == kItemControl ? &r->controlPlacements
                                                 : kind == kItemImage   ? &r->imagePlacements
                                                                        : nullptr;
        if (list != nullptr && std::any_of(list->begin(), list->end(), [&](const ToolPlacement& p) {
                return p.itemId == itemId;
            })) {
            return true;
        }
    }
    return false;
}

void CZFToolBarManager::SyncPlacementsFromBar(std::uint32_t id) {
    ToolbarRecord* r = FindRecord(id);
    if (r == nullptr || r->bar == nullptr) {
        return;
    }
    // The bar keeps its items in strip order and the list in its own order: an item finds its
    // entry by its id, the n-th item of an id the n-th entry of it.
    for (int kind : {kItemButton, kItemControl, kItemImage}) {
        std::vector<ToolPlacement>& list = *PlacementList(*r, kind);
        std::vector<bool> taken(list.size(), false);
        for (int i = 0; i < r->bar->ItemCount(kind); ++i) {
            const std::uint32_t id = r->bar->GetItemCommand(kind, i);
            ToolRect rect;
            if (!r->bar->GetItemRect(i, kind, rect)) {
                continue;
            }
            for (std::size_t k = 0; k < list.size(); ++k) {
                if (!taken[k] && list[k].itemId == id) {
                    taken[k] = true;
                    list[k].x = rect.left;
                    list[k].y = rect.top;
                    break;
                }
            }
        }
    }
}

bool CZFToolBarManager::GetImageSet(std::uint32_t toolbar, std::uint16_t setId,
                                    std::vector<std::shared_ptr<const QImage>>& images) {
    ToolbarRecord* r = FindRecord(toolbar);
    if (r == nullptr) {
        return false;
    }
    for (const ToolDescImageSet& set : r->desc.imageSets) {
        if (set.id != setId) {
            continue;
        }
        for (auto& [id, loaded] : r->setImages) {
            if (id == setId) {
                images = loaded;
                return true;
            }
        }
        std::vector<std::shared_ptr<const QImage>> loaded;
        for (std::uint32_t image : set.images) {
            loaded.push_back(LoadToolImage(image));
        }
        r->setImages.emplace_back(setId, loaded);
        images = std::move(loaded);
        return true;
    }
    return false;
}

bool CZFToolBarManager::GetImageTripleSet(std::uint32_t toolbar, std::uint16_t setId,
                                          std::vector<std::shared_ptr<const QImage>>& images,
                                          ToolStateImages& offsets) {
    ToolbarRecord* r = FindRecord(toolbar);
    if (r == nullptr) {
        return false;
    }
    for (const ToolDescImageTripleSet& set : r->desc.tripleSets) {
        if (set.id != setId) {
            continue;
        }
        offsets = set.images;
        images.clear();
        for (const ToolStateImage& image : set.images) {
            images.push_back(LoadToolImage(image.imageId));
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Layouts and visibility

bool CZFToolBarManager::SetActiveLayout(std::uint32_t mask) {
    activeLayout_ = mask;
    for (auto& r : records_) {
        if (r->bar == nullptr) {
            continue;
        }
        r->bar->SetMode(mask);
        const bool show = r->visible && (r->desc.layoutMask & mask) == mask;
        if (ui::FrameWindow* frame = r->bar->DockSite()) {
            frame->ShowControlBar(*r->bar, show);
        } else {
            r->bar->Show(show);
        }
    }
    return true;
}

void CZFToolBarManager::SetBarVisible(std::uint32_t id, bool visible) {
    if (id == kSelectorBarId) {
        selectorLayoutMask_ =
            visible ? selectorLayoutMask_ | activeLayout_ : selectorLayoutMask_ & ~activeLayout_;
    } else if (id == kContainerBarId) {
        selectorContainerVisible_ = visible;
    } else if (ToolbarRecord* r = FindRecord(id)) {
        r->visible = visible;
    }
}

bool CZFToolBarManager::IsBarVisible(std::uint32_t id) const {
    if (id == kSelectorBarId) {
        return (selectorFilterMask_ & selectorLayoutMask_ & activeLayout_) != 0;
    }
    if (id == kContainerBarId) {
        return selectorContainerVisible_;
    }
    const ToolbarRecord* r = FindRecord(id);
    return r != nullptr && r->visible;
}

void CZFToolBarManager::SetSelectorBarMasks(std::uint32_t layoutMask, std::uint32_t filterMask) {
    selectorLayoutMask_ = layoutMask;
    selectorFilterMask_ = filterMask;
}

bool CZFToolBarManager::IsSelectorBarAllowed() const {
    return (selectorFilterMask_ & activeLayout_) != 0;
}

bool CZFToolBarManager::GetUserBlob(std::vector<std::uint8_t>& bytes) const {
    if (!userBlob_) {
        return false;
    }
    bytes = *userBlob_;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Frame and exit

void CZFToolBarManager::SetParentWindow(ui::Window* window) {
    parent_ = window;
    if (holder_ && holder_->Exists() && window != nullptr) {
        holder_->SetParent(window);
    }
}

CZFToolbar& CZFToolBarManager::HolderBar() {
    if (!holder_) {
        holder_ = std::make_unique<CZFToolbar>();
    }
    if (!holder_->Exists()) {
        ui::Window* parent = parent_;
        if (parent == nullptr) {
            ui::Application* app = ui::Application::Current();
            parent = app != nullptr ? app->MainWindow() : nullptr;
        }
        if (parent != nullptr) {
            holder_->CreateEx(*parent, 0, ui::kStyleChild, {}, 0);
            holder_->Hide();
        }
    }
    return *holder_;
}

void CZFToolBarManager::CleanUpBeforeExit() {
    ClearAddOns();
    layouts_.clear();
    for (auto& r : records_) {
        if (r->bar != nullptr) {
            r->bar->SetManager(nullptr);
        }
        r->setImages.clear();
    }
    records_.clear();
    holder_.reset();
    ReleaseHeldBlocks();
    parent_ = nullptr;
    configurationLoaded_ = false;  // a frame made afterwards reads the file again
}

}  // namespace framework
