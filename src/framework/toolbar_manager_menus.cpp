// The toolbar manager's menus: layouts of the frame's menus with the keys and checksum of their
// items, the renames kept in the configuration file, and the add-on commands of "addOns.ini".

#include <zlib.h>

#include <QImage>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <cctype>

#include "framework/plugin_manager.h"
#include "framework/toolbar_config.h"
#include "framework/toolbar_manager.h"
#include "platform/base/background_thread.h"
#include "platform/base/profile.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"

namespace framework {

namespace {

constexpr std::uint32_t kCapabilityStartAssistant = 348;
constexpr std::uint32_t kCapabilityWebTitle = 349;
constexpr std::uint32_t kStrProgramVersion = 2403;
constexpr char kAddOnsFile[] = "addOns.ini";
constexpr char kWebSection[] = "Web and Community";
constexpr std::size_t kWebTextLimit = 200;
constexpr std::size_t kWebIconNameLimit = 260;
constexpr std::size_t kMaxSearchButtons = 100;
constexpr std::uint32_t kSeparatorType = 0x800;
constexpr std::uint32_t kTextType = 0;
constexpr std::uint32_t kStrSeparatorNode = 2086;

std::uint32_t Crc(std::uint32_t running, std::uint32_t value, int bytes) {
    unsigned char b[4];
    for (int i = 0; i < bytes; ++i) {
        b[i] = static_cast<unsigned char>(value >> (8 * i));
    }
    return static_cast<std::uint32_t>(crc32(running, b, static_cast<uInt>(bytes)));
}

// Numbers the items depth first, extends the checksum over their ids and types, and keeps them
// as nodes when asked to.
void WalkMenu(ui::Menu& menu, std::uint32_t layoutIndex, std::uint32_t& counter,
              std::uint32_t* checksum, std::vector<MenuTreeNode>* nodes) {
    for (int i = 0; i < menu.Count(); ++i) {
        ui::MenuItem& item = menu.Item(i);
        const bool popup = item.kind == ui::MenuItem::Kind::Popup;
        const bool separator = item.kind == ui::MenuItem::Kind::Separator;
        if (checksum != nullptr) {
            *checksum = Crc(*checksum, popup ? 0 : item.id, 2);
            *checksum = Crc(*checksum, separator ? kSeparatorType : kTextType, 4);
        }
        MenuTreeNode node;
        node.text = item.text;
        node.sequence = static_cast<std::uint16_t>(counter++);
        node.layoutIndex = layoutIndex;
        node.commandId = popup ? 0 : item.id;
        node.separator = separator;
        item.data = node.Key();
        if (popup && item.popup) {
            WalkMenu(*item.popup, layoutIndex, counter, checksum,
                     nodes != nullptr ? &node.children : nullptr);
        }
        if (nodes != nullptr) {
            nodes->push_back(std::move(node));
        }
    }
}

const MenuTreeNode* FindNode(const std::vector<MenuTreeNode>& nodes, std::uint32_t key) {
    for (const MenuTreeNode& node : nodes) {
        if (node.Key() == key) {
            return &node;
        }
        if (const MenuTreeNode* inside = FindNode(node.children, key)) {
            return inside;
        }
    }
    return nullptr;
}

const MenuRenameEntry* FindRename(const std::vector<MenuRenameEntry>& renames, std::uint32_t key) {
    const auto found = std::find_if(renames.begin(), renames.end(),
                                    [&](const MenuRenameEntry& r) { return r.itemKey == key; });
    return found != renames.end() ? &*found : nullptr;
}

// Removed nodes go, renamed ones take their new text.
void ApplyRenamesToNodes(std::vector<MenuTreeNode>& nodes,
                         const std::vector<MenuRenameEntry>& renames) {
    for (auto node = nodes.begin(); node != nodes.end();) {
        const MenuRenameEntry* rename = FindRename(renames, node->Key());
        if (rename != nullptr && rename->removed) {
            node = nodes.erase(node);
            continue;
        }
        if (rename != nullptr) {
            node->text = rename->text;
        }
        ApplyRenamesToNodes(node->children, renames);
        ++node;
    }
}

// The arrangement read from the file over the registered nodes: a node the layout does not
// have, or one that was removed, is left out.
std::vector<MenuTreeNode> NodesFromStored(const std::vector<MenuNode>& stored,
                                          const std::vector<MenuTreeNode>& registered,
                                          const std::vector<MenuRenameEntry>& renames) {
    std::vector<MenuTreeNode> nodes;
    for (const MenuNode& s : stored) {
        const MenuTreeNode* known = FindNode(registered, s.itemKey);
        const MenuRenameEntry* rename = FindRename(renames, s.itemKey);
        if (known == nullptr || (rename != nullptr && rename->removed)) {
            continue;
        }
        MenuTreeNode node = *known;
        if (rename != nullptr) {
            node.text = rename->text;
        }
        node.children = NodesFromStored(s.children, registered, renames);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

std::vector<MenuNode> StoredFromNodes(const std::vector<MenuTreeNode>& nodes) {
    std::vector<MenuNode> stored;
    for (const MenuTreeNode& node : nodes) {
        stored.push_back({node.Key(), StoredFromNodes(node.children)});
    }
    return stored;
}

// The menu again from the nodes: every item goes, one item per node comes.
void FillMenu(ui::Menu& menu, const std::vector<MenuTreeNode>& nodes) {
    menu.Clear();
    for (const MenuTreeNode& node : nodes) {
        ui::MenuItem item = node.separator ? ui::MenuItem::Separator()
                            : node.children.empty()
                                ? ui::MenuItem::Command(node.commandId, node.text)
                                : ui::MenuItem::Popup(node.text, std::make_shared<ui::Menu>());
        if (item.popup) {
            FillMenu(*item.popup, node.children);
        }
        item.data = node.Key();
        menu.Append(std::move(item));
    }
}

// The text a node shows in the configuration tree.
std::string CleanedText(const MenuTreeNode& node) {
    if (node.separator) {
        return ui::LoadString(kStrSeparatorNode);
    }
    std::string text;
    for (std::size_t i = 0; i < node.text.size(); ++i) {
        const char c = node.text[i];
        if (c == '&') {
            continue;
        }
        if (c == '\t') {
            text += "   ";
        } else if (c == '%' && i + 1 < node.text.size() && node.text[i + 1] == 's') {
            text += " <..>";
            ++i;
        } else {
            text += c;
        }
    }
    return text;
}

void AppendToControl(CZFMenuTreeControl& tree, int parent, const std::vector<MenuTreeNode>& nodes) {
    for (const MenuTreeNode& node : nodes) {
        const int item = tree.Append(parent, CleanedText(node), node.Key());
        AppendToControl(tree, item, node.children);
        tree.Expand(item);
    }
}

// The arrangement of the control over the registered nodes, without removed ones. A text the
// user left as the tree showed it keeps the menu's own text, with its mnemonic and shortcut.
std::vector<MenuTreeNode> NodesFromControl(const CZFMenuTreeControl& tree, int parent,
                                           const std::vector<MenuTreeNode>& registered,
                                           const std::vector<MenuRenameEntry>& renames) {
    std::vector<MenuTreeNode> nodes;
    for (const int item : tree.Children(parent)) {
        const MenuTreeNode* known = FindNode(registered, tree.Key(item));
        if (known == nullptr) {
            continue;
        }
        MenuTreeNode node = *known;
        const MenuRenameEntry* rename = FindRename(renames, node.Key());
        if (rename != nullptr && rename->removed) {
            continue;
        }
        if (rename != nullptr) {
            node.text = rename->text;
        } else if (tree.Text(item) != CleanedText(*known)) {
            node.text = tree.Text(item);
        }
        node.children = NodesFromControl(tree, item, registered, renames);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// The program's version for "${version}": "V. 2.5" gives "2.5".
std::string ProgramVersion() {
    std::string version = ui::LoadString(kStrProgramVersion);
    if (version.empty()) {
        version = "V.0";
    }
    if (version.rfind("V.", 0) == 0) {
        version.erase(0, 2);
    }
    version.erase(0, version.find_first_not_of(" \t"));
    return version;
}

void ReplaceVersion(std::string& run, const std::string& version) {
    static const std::string kToken = "${version}";
    for (auto at = run.find(kToken); at != std::string::npos;
         at = run.find(kToken, at + version.size())) {
        run.replace(at, kToken.size(), version);
    }
}

// Applies renames and removals to a live menu, finding items by their key; a removed item goes
// with its submenu.
void ApplyRenames(ui::Menu& menu, const std::vector<MenuRenameEntry>& renames) {
    for (int i = 0; i < menu.Count(); ++i) {
        ui::MenuItem& item = menu.Item(i);
        if (const MenuRenameEntry* rename = FindRename(renames, item.data)) {
            if (rename->removed) {
                menu.Remove(i--);
                continue;
            }
            item.text = rename->text;
        }
        if (item.popup) {
            ApplyRenames(*item.popup, renames);
        }
    }
}

}  // namespace

bool CZFToolBarManager::RegisterMenu(std::uint32_t menuId, const std::shared_ptr<ui::Menu>& menu) {
    if (!menu) {
        return false;
    }
    auto layout = std::find_if(layouts_.begin(), layouts_.end(),
                               [&](const MenuLayout& l) { return l.id == menuId; });
    std::uint32_t counter = 1;
    if (layout != layouts_.end()) {
        // Only the first registration extends the checksum: stored customisations stay valid.
        layout->menus.push_back(menu);
        WalkMenu(*menu, static_cast<std::uint32_t>(layout - layouts_.begin()), counter, nullptr,
                 nullptr);
    } else {
        MenuLayout fresh;
        fresh.id = menuId;
        const std::string name = ui::LoadString(menuId);
        fresh.name = name.substr(0, name.find('\n'));
        fresh.menus.push_back(menu);
        WalkMenu(*menu, static_cast<std::uint32_t>(layouts_.size()), counter, &fresh.checksum,
                 &fresh.registered);
        fresh.customised = fresh.registered;
        layouts_.push_back(std::move(fresh));
    }
    menu->SetData(menuId);
    InsertAddOnEntries(*menu);
    return true;
}

bool CZFToolBarManager::FindLayout(std::uint32_t layoutId, const ui::Menu* menu) const {
    for (const MenuLayout& l : layouts_) {
        if (l.id == layoutId) {
            return std::any_of(l.menus.begin(), l.menus.end(),
                               [&](const std::shared_ptr<ui::Menu>& m) { return m.get() == menu; });
        }
    }
    return false;
}

bool CZFToolBarManager::GetLayoutName(std::size_t index, std::string& name) const {
    if (index >= layouts_.size()) {
        return false;
    }
    name = layouts_[index].name;
    return true;
}

std::uint32_t CZFToolBarManager::LayoutChecksum(std::uint32_t layoutId) const {
    for (const MenuLayout& l : layouts_) {
        if (l.id == layoutId) {
            return l.checksum;
        }
    }
    return 0;
}

void CZFToolBarManager::ApplyMenuBlob() {
    const std::optional<std::vector<std::uint8_t>> bytes = TakeMenuBlob();
    const std::optional<MenuBlock> block = bytes ? ParseMenuBlock(*bytes) : std::nullopt;
    if (!block) {
        return;
    }
    for (const MenuLayoutRecord& record : block->layouts) {
        auto layout = std::find_if(layouts_.begin(), layouts_.end(),
                                   [&](const MenuLayout& l) { return l.id == record.layoutId; });
        if (layout == layouts_.end() || layout->checksum != record.checksum) {
            break;
        }
        layout->renames.clear();
        for (const MenuRename& r : record.renames) {
            layout->renames.push_back(
                {r.removed ? std::string() : block->texts[r.textNumber - 1], r.itemKey, r.removed});
        }
        layout->renamed = true;
        if (!record.tree.empty()) {
            layout->customised = NodesFromStored(record.tree, layout->registered, layout->renames);
            layout->restructured = true;
            RebuildLiveMenus(*layout);
        } else {
            ApplyRenamesToLayout(*layout);
        }
    }
}

void CZFToolBarManager::ApplyRenamesToLayout(MenuLayout& layout) {
    ApplyRenamesToNodes(layout.customised, layout.renames);
    for (const std::shared_ptr<ui::Menu>& menu : layout.menus) {
        ApplyRenames(*menu, layout.renames);
    }
}

void CZFToolBarManager::RebuildLiveMenus(MenuLayout& layout) {
    for (const std::shared_ptr<ui::Menu>& menu : layout.menus) {
        FillMenu(*menu, layout.customised);
        InsertAddOnEntries(*menu);
    }
}

std::vector<std::uint8_t> CZFToolBarManager::BuildMenuBlock() const {
    MenuBlock block;
    for (const MenuLayout& layout : layouts_) {
        MenuLayoutRecord record{layout.id, layout.checksum, {}, {}};
        for (const MenuRenameEntry& r : layout.renames) {
            if (!r.removed) {
                block.texts.push_back(r.text);
            }
            const auto number = r.removed ? 0u : static_cast<std::uint32_t>(block.texts.size());
            record.renames.push_back({r.itemKey, number, r.removed});
        }
        if (layout.restructured) {
            record.tree = StoredFromNodes(layout.customised);
        }
        block.layouts.push_back(std::move(record));
    }
    return WriteMenuBlock(block);
}

void CZFToolBarManager::RestoreRegisteredMenus() {
    for (MenuLayout& layout : layouts_) {
        if (!layout.renamed && !layout.restructured) {
            continue;
        }
        layout.customised = layout.registered;
        layout.renames.clear();
        layout.renamed = layout.restructured = false;
        RebuildLiveMenus(layout);
    }
}

const std::vector<MenuTreeNode>* CZFToolBarManager::CustomisedTree(std::size_t index) const {
    return index < layouts_.size() ? &layouts_[index].customised : nullptr;
}

bool CZFToolBarManager::FillMenuTree(std::size_t layoutIndex, CZFMenuTreeControl& tree,
                                     bool registeredForm, CZFMenuRenameObserver* observer) {
    if (layoutIndex >= layouts_.size()) {
        return false;
    }
    const MenuLayout& layout = layouts_[layoutIndex];
    if (observer != nullptr) {
        observer->Reset();
        if (!registeredForm) {
            for (const MenuRenameEntry& r : layout.renames) {
                observer->Add(r);
            }
        }
    }
    tree.Clear();
    AppendToControl(tree, -1, registeredForm ? layout.registered : layout.customised);
    tree.Expand(-1);
    tree.ScrollToTop();
    return true;
}

bool CZFToolBarManager::TakeMenuTree(std::size_t layoutIndex, const CZFMenuTreeControl* tree,
                                     const CZFMenuRenameSource& renames) {
    if (layoutIndex >= layouts_.size()) {
        return false;
    }
    MenuLayout& layout = layouts_[layoutIndex];
    layout.renames = renames.Renames();
    for (const std::shared_ptr<ui::Menu>& menu : layout.menus) {
        ApplyRenames(*menu, layout.renames);
    }
    if (tree == nullptr) {
        ApplyRenamesToNodes(layout.customised, layout.renames);
        return true;
    }
    layout.restructured = true;
    layout.customised = NodesFromControl(*tree, -1, layout.registered, layout.renames);
    layout.renamed = true;
    RebuildLiveMenus(layout);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Add-on commands

std::filesystem::path CZFToolBarManager::AddOnsFolder() const {
    CZFWinAppImpl* app = ZFGetApp();
    return app != nullptr ? app->ProfileFileName().parent_path() : std::filesystem::path();
}

void CZFToolBarManager::ClearAddOns() {
    addOnMenuEntries_.clear();
    addOnButtons_.clear();
}

void CZFToolBarManager::ReadAddOnsFile() {
    base::Profile file;
    if (file.Open(AddOnsFolder() / kAddOnsFile)) {
        const std::string version = ProgramVersion();
        ReadAddOnButtons(file, version);
        ReadAddOnMenuEntries(file, version);
    }
}

void CZFToolBarManager::InsertAddOnEntriesIntoLayouts() {
    for (MenuLayout& layout : layouts_) {
        for (const std::shared_ptr<ui::Menu>& menu : layout.menus) {
            InsertAddOnEntries(*menu);
        }
    }
}

std::shared_ptr<const QImage> CZFToolBarManager::LoadAddOnIcon(const std::string& name) const {
    if (name.empty()) {
        return nullptr;
    }
    // The name as given, else relative to the add-ons folder.
    QImage image(QString::fromStdString(name));
    if (image.isNull()) {
        image = QImage(QString::fromStdString((AddOnsFolder() / name).string()));
    }
    return image.isNull() ? nullptr : std::make_shared<const QImage>(std::move(image));
}

void CZFToolBarManager::ReadAddOnButtons(const base::Profile& file, const std::string& version) {
    for (unsigned n = 0;; ++n) {
        const std::string section = "Addon" + std::to_string(n);
        AddOnButton entry;
        entry.title = file.GetString(section, "Title", "");
        if (entry.title.empty()) {
            break;
        }
        entry.icon = LoadAddOnIcon(file.GetString(section, "Icon", ""));
        entry.run = file.GetString(section, "Run", "");
        if (!entry.icon || entry.run.empty()) {
            continue;
        }
        ReplaceVersion(entry.run, version);
        const auto placement = static_cast<std::uint32_t>(file.GetInt(section, "Placement", 1));
        AddAddOnButton(std::move(entry), placement, true, {});
    }
}

void CZFToolBarManager::ReadAddOnMenuEntries(const base::Profile& file,
                                             const std::string& version) {
    for (unsigned n = 0;; ++n) {
        const std::string section = "Menu" + std::to_string(n);
        AddOnEntry entry;
        entry.title = file.GetString(section, "Title", "");
        if (entry.title.empty()) {
            break;
        }
        entry.run = file.GetString(section, "Run", "");
        if (entry.run.empty()) {
            continue;
        }
        entry.placement = static_cast<std::uint32_t>(file.GetInt(section, "Placement", 1));
        entry.position = file.GetInt(section, "Position", -2);
        ReplaceVersion(entry.run, version);
        AddAddOnMenuEntry(std::move(entry));
    }
}

void CZFToolBarManager::TakePluginAddOns() {
    CZFWinAppImpl* app = ZFGetApp();
    ZFPluginAddOnList list;
    if (app == nullptr ||
        !app->PluginBroadcast(kPluginAddOnCommands, reinterpret_cast<std::intptr_t>(&list)) ||
        list.records == nullptr) {
        return;
    }
    for (std::uint32_t i = 0; i < list.count; ++i) {
        const ZFPluginAddOnRecord& record = list.records[i];
        const std::string title = record.title != nullptr ? record.title : "";
        if (record.images[0] != 0) {
            AddOnButton entry{title, {}, nullptr, record.callback, record.callbackData};
            AddAddOnButton(std::move(entry), record.placement, false,
                           {record.images[0], record.images[1], record.images[2]});
        } else {
            AddAddOnMenuEntry(AddOnEntry{title,
                                         {},
                                         record.placement,
                                         record.position,
                                         record.callback,
                                         record.callbackData});
        }
    }
}

void CZFToolBarManager::AddAddOnMenuEntry(AddOnEntry entry) {
    // Only the first 25 entries have commands: a 26th would take a button's command.
    if (addOnMenuEntries_.size() < kAddOnCommandsPerKind) {
        addOnMenuEntries_.push_back(std::move(entry));
    }
}

CZFToolbar* CZFToolBarManager::AddOnBar(std::uint32_t placement,
                                        bool needsPositivePlacement) const {
    CZFWinAppImpl* app = ZFGetApp();
    std::uint32_t toolbarId = 0, smallest = 0;
    if ((needsPositivePlacement && placement == 0) || app == nullptr ||
        !app->GetAddOnToolbar(toolbarId, smallest) || smallest > placement) {
        return nullptr;
    }
    const ToolbarRecord* record = FindRecord(toolbarId);
    return record != nullptr ? record->bar : nullptr;
}

void CZFToolBarManager::AddAddOnButton(AddOnButton entry, std::uint32_t placement,
                                       bool needsPositivePlacement,
                                       const std::array<std::uint32_t, 3>& images) {
    // The placement decides only whether the button is added, not where.
    CZFToolbar* bar = AddOnBar(placement, needsPositivePlacement);
    if (bar == nullptr || addOnButtons_.size() >= kAddOnCommandsPerKind) {
        return;
    }
    const ui::CommandId command =
        kFirstAddOnButtonCommand + static_cast<ui::CommandId>(addOnButtons_.size());
    if (entry.icon) {
        bar->AddTrailingButton(command, entry.icon, entry.title);
    } else {
        bar->AddTrailingButton(command, images[0], images[1], images[2], entry.title);
    }
    addOnButtons_.push_back(std::move(entry));
}

void CZFToolBarManager::InsertAddOnEntries(ui::Menu& menu) const {
    const int topCount = menu.Count();
    if (topCount == 0) {
        return;
    }
    for (int top = 0; top < topCount; ++top) {
        ui::Menu* sub = menu.SubMenu(top);
        if (sub == nullptr) {
            continue;
        }
        // Placement 1 is the last top-level menu, k >= 2 the top-level menu k - 2.
        const std::uint32_t wanted = top == topCount - 1 ? 1 : static_cast<std::uint32_t>(top + 2);
        int index = -1;
        int inserted = 0;
        bool separatorAfter = false;
        for (std::size_t e = 0; e < addOnMenuEntries_.size(); ++e) {
            const AddOnEntry& entry = addOnMenuEntries_[e];
            if (entry.placement != wanted || (top == topCount - 1 && wanted != 1)) {
                continue;
            }
            const ui::CommandId command = kFirstAddOnMenuCommand + static_cast<ui::CommandId>(e);
            if (sub->Find(command) >= 0) {
                continue;  // already in this menu
            }
            if (index < 0) {
                const int count = sub->Count();
                index = entry.position >= 0 ? std::min(entry.position, count)
                                            : std::max(0, count + entry.position);
                if (index == 0) {
                    separatorAfter = true;
                } else {
                    sub->Insert(index++, ui::MenuItem::Separator());
                }
            }
            sub->Insert(index + inserted, ui::MenuItem::Command(command, entry.title));
            ++inserted;
        }
        if (separatorAfter && inserted > 0) {
            sub->Insert(index + inserted, ui::MenuItem::Separator());
        }
    }
}

const CZFToolBarManager::AddOnEntry* CZFToolBarManager::AddOnMenuEntry(
    ui::CommandId command) const {
    const std::size_t n = command - kFirstAddOnMenuCommand;
    return command >= kFirstAddOnMenuCommand && command < kFirstAddOnButtonCommand &&
                   n < addOnMenuEntries_.size()
               ? &addOnMenuEntries_[n]
               : nullptr;
}

const CZFToolBarManager::AddOnButton* CZFToolBarManager::AddOnButtonEntry(
    ui::CommandId command) const {
    const std::size_t n = command - kFirstAddOnButtonCommand;
    return command >= kFirstAddOnButtonCommand && n < addOnButtons_.size() ? &addOnButtons_[n]
                                                                           : nullptr;
}

const std::string& CZFToolBarManager::AddOnRunCommand(ui::CommandId command) const {
    static const std::string kNone;
    if (const AddOnEntry* entry = AddOnMenuEntry(command)) {
        return entry->run;
    }
    const AddOnButton* button = AddOnButtonEntry(command);
    return button != nullptr ? button->run : kNone;
}

std::pair<ZFAddOnCallback, std::uint32_t> CZFToolBarManager::AddOnCallback(
    ui::CommandId command) const {
    if (const AddOnEntry* entry = AddOnMenuEntry(command); entry && entry->run.empty()) {
        return {entry->callback, entry->callbackData};
    }
    if (const AddOnButton* button = AddOnButtonEntry(command); button && button->run.empty()) {
        return {button->callback, button->callbackData};
    }
    return {nullptr, 0};
}

void CZFToolBarManager::RunAddOn(ui::CommandId command) {
    if (const auto [callback, data] = AddOnCallback(command); callback != nullptr) {
        ZFAddOnCommandCall call{kAddOnRun, data, nullptr};
        callback(&call);
        return;
    }
    const std::string& run = AddOnRunCommand(command);
    if (run.empty()) {
        return;
    }
    QStringList words = QProcess::splitCommand(QString::fromStdString(run));
    if (words.isEmpty()) {
        return;
    }
    const QString program = words.takeFirst();
    const QString folder = QString::fromStdString(AddOnsFolder().string());
    base::WithoutBackgroundWork([&] { QProcess::startDetached(program, words, folder); });
}

void CZFToolBarManager::UpdateAddOnCommand(ui::CommandUI& item) {
    if (const auto [callback, data] = AddOnCallback(item.id); callback != nullptr) {
        ZFAddOnCommandCall call{kAddOnUpdate, data, &item};
        callback(&call);
        return;
    }
    item.Enable(!AddOnRunCommand(item.id).empty());
}

// ---------------------------------------------------------------------------------------------
// Web and Community

std::optional<std::string> CZFToolBarManager::WebText(const char* key,
                                                      std::uint32_t capability) const {
    if (!ZFIsFeatureAvailable(capability)) {
        return std::nullopt;
    }
    base::Profile file;
    if (!file.Open(AddOnsFolder() / kAddOnsFile)) {
        return std::nullopt;
    }
    const std::string text = file.GetString(kWebSection, key, "");
    if (text.empty() || text.size() > kWebTextLimit) {
        return std::nullopt;
    }
    return text;
}

bool CZFToolBarManager::GetStartAssistantLink(std::string& text) const {
    const auto found = WebText("StartAss Link", kCapabilityStartAssistant);
    text = found.value_or(std::string());
    return found.has_value();
}

bool CZFToolBarManager::GetStartAssistantDescription(std::string& text) const {
    const auto found = WebText("StartAss Description", kCapabilityStartAssistant);
    text = found.value_or(std::string());
    return found.has_value();
}

bool CZFToolBarManager::GetWebTitle(std::string& text) const {
    const auto found = WebText("Web Title", kCapabilityWebTitle);
    text = found.value_or(std::string());
    return found.has_value();
}

std::shared_ptr<const QImage> CZFToolBarManager::GetWebIcon() const {
    const auto name = WebText("Web Icon", kCapabilityWebTitle);
    if (!name || name->size() > kWebIconNameLimit) {
        return nullptr;
    }
    // A relative name is read in the add-ons folder, never in the process's current folder.
    const std::filesystem::path path = std::filesystem::path(*name).is_absolute()
                                           ? std::filesystem::path(*name)
                                           : AddOnsFolder() / *name;
    QImage image(QString::fromStdString(path.string()));
    return image.isNull() ? nullptr : std::make_shared<const QImage>(std::move(image));
}

bool CZFToolBarManager::GetSearchButtons(std::vector<std::string>& texts,
                                         std::vector<std::string>& urls) const {
    texts.clear();
    urls.clear();
    for (std::size_t n = 0; n < kMaxSearchButtons; ++n) {
        const std::string number = std::to_string(n);
        const auto url =
            WebText(("SearchButton" + number + "URL").c_str(), kCapabilityStartAssistant);
        const auto text =
            WebText(("SearchButton" + number + "Text").c_str(), kCapabilityStartAssistant);
        if (!url || !text) {
            break;
        }
        texts.push_back(*text);
        urls.push_back(*url);
    }
    return !texts.empty();
}

}  // namespace framework
