#pragma once
// The toolbar manager: the one owner of the main frame's customisable toolbars. It keeps a
// record per registered toolbar (built from the bar's "ZFTOOLBAR" description), the placement
// of every item on the bars (the user may move items, also from one bar to another), which bars
// show in which frame layout, and forwards button states to the live bars.
//
// One process-wide manager exists (ZFGetToolBarManager). Tests make managers of their own.
// Ids that name a toolbar are the ids of its description; the main frame gives the bar the
// control-bar id 59424 + id. The ids 2089 (container bar) and 2090 (selector bar) name the
// frame's container and selector bars in the visibility operations.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/toolbar.h"
#include "framework/toolbar_desc.h"

class QImage;

namespace base {
class Profile;
}

namespace ui {
class FrameWindow;
class Menu;
class Window;
struct CommandUI;
}  // namespace ui

namespace framework {

class CZFMainFrame;
struct TbcPlacementRecord;

// A window that keeps a few bytes of its state in the toolbar configuration file, under its
// two keys. ReadChunk is called once per reading, with no bytes when the file held none.
class CZFTBCUserChunkClient {
  public:
    virtual ~CZFTBCUserChunkClient() = default;
    // The bytes to keep; false or no bytes keep nothing.
    virtual bool WriteChunk(std::uint32_t firstKey, std::uint32_t secondKey,
                            std::vector<std::uint8_t>& bytes) = 0;
    virtual void ReadChunk(std::uint32_t firstKey, std::uint32_t secondKey,
                           std::span<const std::uint8_t> bytes) = 0;
};

// What an add-on command of a plug-in is asked: code kAddOnUpdate with the command's item, or
// kAddOnRun without one, together with the data the plug-in gave.
inline constexpr std::uint32_t kAddOnUpdate = 1;
inline constexpr std::uint32_t kAddOnRun = 2;
struct ZFAddOnCommandCall {
    std::uint32_t code = 0;
    std::uint32_t callbackData = 0;
    ui::CommandUI* item = nullptr;
};
using ZFAddOnCallback = void (*)(ZFAddOnCommandCall* call);

// A command a plug-in offers: a record with a first image becomes a button of the add-on
// toolbar (normal, checked and disabled images), any other a menu entry at its placement and
// position. The title is UTF-8 and needs to last only for the broadcast.
struct ZFPluginAddOnRecord {
    ZFAddOnCallback callback = nullptr;
    std::uint32_t callbackData = 0;
    const char* title = nullptr;
    std::uint32_t images[3] = {0, 0, 0};
    std::uint32_t placement = 0;
    std::int32_t position = 0;
};
// What the add-on broadcast hands the plug-ins to fill.
struct ZFPluginAddOnList {
    std::uint32_t count = 0;
    const ZFPluginAddOnRecord* records = nullptr;
};

// A menu item as a menu layout keeps it. Its key is (layout index + 1) << 16 | sequence.
struct MenuTreeNode {
    std::string text;
    std::uint16_t sequence = 0;
    std::uint32_t layoutIndex = 0;
    std::uint32_t commandId = 0;
    bool separator = false;
    std::vector<MenuTreeNode> children;
    std::uint32_t Key() const { return ((layoutIndex + 1) << 16) | sequence; }
};

// A user's change of one item: a new text, or its removal.
struct MenuRenameEntry {
    std::string text;
    std::uint32_t itemKey = 0;
    bool removed = false;
};

// The tree control in which the user arranges a layout's menu. Items are named by handles the
// control gives out; -1 is the invisible root.
class CZFMenuTreeControl {
  public:
    virtual ~CZFMenuTreeControl() = default;
    virtual void Clear() = 0;
    virtual int Append(int parent, const std::string& text, std::uint32_t key) = 0;
    virtual void Expand(int item) = 0;
    virtual void ScrollToTop() = 0;
    virtual std::vector<int> Children(int parent) const = 0;
    virtual std::string Text(int item) const = 0;
    virtual std::uint32_t Key(int item) const = 0;
};

// The renames and removals the user made while arranging, and who hears of them.
class CZFMenuRenameSource {
  public:
    virtual ~CZFMenuRenameSource() = default;
    virtual std::vector<MenuRenameEntry> Renames() const = 0;
};
class CZFMenuRenameObserver {
  public:
    virtual ~CZFMenuRenameObserver() = default;
    virtual void Reset() = 0;
    virtual void Add(const MenuRenameEntry& entry) = 0;
};

inline constexpr std::uint32_t kContainerBarId = 2089;
inline constexpr std::uint32_t kSelectorBarId = 2090;
inline constexpr std::uint32_t kFloatingDockId = 0xFFFF;

// Where an item of a bar stands: which bar it came from and its place on this bar.
struct ToolPlacement {
    std::uint32_t sourceToolbar = 0;
    std::uint32_t itemId = 0;
    std::int32_t x = 0, y = 0;
};

// A button as the manager keeps it, in the field order its checksum reads.
struct ToolButtonRecord {
    ToolDescButton desc;
    std::uint32_t owningToolbar = 0;
    std::uint32_t commandValue = 0;
    std::uint32_t workingModeMask = 0;
    std::uint32_t checkGroup = 0;
    std::uint32_t workingStyle = 0;
};

struct ToolbarRecord {
    std::uint32_t id = 0;
    std::uint32_t valueA = 0, valueB = 0;  // by letter: kept for callers, never read here
    CZFToolbar* bar = nullptr;
    std::uint32_t dockStyle = 0;            // 0: never docks
    CZFToolBarDesc desc;                    // header, colours, image sets; items below
    std::vector<ToolButtonRecord> buttons;  // reverse order of the description
    std::vector<ToolDescControl> controls;
    std::vector<ToolDescImageItem> imageItems;
    ToolRect rect;                // from the configuration
    std::uint32_t dockBarId = 0;  // 0 until known, 0xFFFF or more floating
    std::vector<ToolPlacement> buttonPlacements, controlPlacements, imagePlacements;
    std::uint32_t checksum = 0;
    bool placementsBuilt = false;
    bool visible = true;
    bool moved = false;
    // Images of the description's sets, loaded on first request.
    std::vector<std::pair<std::uint16_t, std::vector<std::shared_ptr<const QImage>>>> setImages;
};

class CZFToolBarManager : public IPreAppExitCleaner {
  public:
    CZFToolBarManager();
    ~CZFToolBarManager() override;
    CZFToolBarManager(const CZFToolBarManager&) = delete;
    CZFToolBarManager& operator=(const CZFToolBarManager&) = delete;

    // --- Toolbars.
    bool AddToolBarFromResource(std::uint32_t id);
    bool AddToolBar(std::uint32_t id, const CZFToolBarDesc& desc);
    bool IsToolBarAvailable(std::uint32_t id) const;
    // Connects a created bar with its record (adding the record from the resource first);
    // false, with no record left, without a resource. The bar's text becomes the toolbar's name.
    bool RegisterToolBar(CZFToolbar& bar, std::uint32_t id, std::uint32_t valueA,
                         std::uint32_t valueB, std::uint32_t dockStyle);
    // A registered bar that goes away; its record stays.
    void ForgetBar(const CZFToolbar& bar);
    // Places the items of every registered bar and docks the bars at their dock bars.
    bool LoadFrameLayout(ui::FrameWindow& frame);
    // Floats or docks each bar at its saved place.
    void RestoreLayout(CZFMainFrame& frame);
    bool ApplyConfiguration();
    std::size_t GetToolBarCount() const { return records_.size(); }
    bool GetToolBarInfo(std::size_t index, std::uint32_t& id, std::uint32_t& valueA,
                        std::uint32_t& valueB) const;
    bool GetToolBarName(std::size_t index, std::string& name) const;
    bool HasItems(std::size_t index) const;
    bool GetToolBarFlag(std::uint32_t id) const;
    // The record with the id; null when none.
    const ToolbarRecord* Record(std::uint32_t id) const;
    std::uint32_t Checksum(std::uint32_t id);

    // --- Items and button states.
    // The control's rectangle and bar: its placement on a bar, else the hidden holder bar and
    // the control's default rectangle. False when no toolbar has the control.
    bool GetControlPlacement(std::uint32_t controlId, ToolRect& rect, CZFToolbar*& bar);
    bool FindCommand(std::uint32_t command, ToolRect& rect, CZFToolbar*& bar) const;
    // Sets or clears ZFTBS_CHECKED on the command's button of the first bar that holds it.
    void SetCommandButtonStyle(std::uint32_t command, bool checked);
    bool SetCommandValue(std::uint32_t command, std::uint32_t value);
    bool ShowControl(std::uint32_t controlId, bool show);
    void CheckGroupCommand(std::uint32_t group, std::uint32_t command);
    std::uint32_t GetCommandGroup(std::uint32_t command) const;
    bool IsCommandHidden(std::uint32_t command) const;
    bool SetItemText(std::uint32_t itemId, int kind, const std::string& text);
    void ResetPlacements();
    void RemoveItem(std::uint32_t toolbar, int index, int kind, ui::Window* control);
    void MoveItem(std::uint32_t source, int index, std::uint32_t destination, int destIndex,
                  int kind, const ui::Point* point, ui::Window* control);
    void InsertItem(std::uint32_t source, std::uint32_t itemId, std::uint32_t destination,
                    int index, int kind, const ui::Point* point, ui::Window* control);
    void SetItemPosition(std::uint32_t toolbar, int index, int kind, ui::Point point,
                         ui::Window* control);
    bool HasItem(std::uint32_t itemId, int kind) const;
    void SyncPlacementsFromBar(std::uint32_t id);
    // The eight images of a set of the toolbar's description; false for an unknown bar or set.
    bool GetImageSet(std::uint32_t toolbar, std::uint16_t setId,
                     std::vector<std::shared_ptr<const QImage>>& images);
    bool GetImageTripleSet(std::uint32_t toolbar, std::uint16_t setId,
                           std::vector<std::shared_ptr<const QImage>>& images,
                           ToolStateImages& offsets);

    // --- Layouts and visibility.
    bool SetActiveLayout(std::uint32_t mask);
    std::uint32_t GetActiveLayout() const { return activeLayout_; }
    void SetBarVisible(std::uint32_t id, bool visible);
    bool IsBarVisible(std::uint32_t id) const;
    void SetSelectorBarMasks(std::uint32_t layoutMask, std::uint32_t filterMask);
    bool IsSelectorBarAllowed() const;
    bool IsSelectorContainerVisible() const { return selectorContainerVisible_; }

    // --- Blocks other windows keep in the configuration.
    void SetUserBlob(std::vector<std::uint8_t> bytes) { userBlob_ = std::move(bytes); }
    bool GetUserBlob(std::vector<std::uint8_t>& bytes) const;
    void ClearUserBlob() { userBlob_.reset(); }

    // --- The configuration file (not used while capability 318 is on).
    // Beside the profile: "<base><language>[<string 2425> in easy mode].tbc".
    std::filesystem::path GetConfigFilePath() const;
    // Writes the file unless "DisableTBC" in "TBConfig" is set (false then).
    bool SaveConfigFileIfEnabled();
    // Replaces the file atomically; false, with the old file kept, on any error.
    bool SaveConfigFile(const std::filesystem::path& file);
    bool LoadDefaultConfigFile();
    // True for a file of another kind (nothing taken); false when it cannot be read or its
    // placement section has another version.
    bool LoadConfigFile(const std::filesystem::path& file);
    // Back to the descriptions' placements, then the file read and applied.
    bool ReloadConfigFile(const std::filesystem::path& file);
    // {2091, selector layout mask}, {2089, container shown}, then {id, shown} per toolbar.
    std::vector<std::uint8_t> GetBarVisibilityState() const;
    void ApplyBarVisibilityState(std::span<const std::uint8_t> bytes);
    // Applies the visibility block read from the file and frees it.
    void ApplyBarVisibilityBlob();
    // The menu block read from the file, when it parses; freed afterwards.
    std::optional<std::vector<std::uint8_t>> TakeMenuBlob();
    bool AddUserChunkClient(std::uint32_t firstKey, std::uint32_t secondKey,
                            CZFTBCUserChunkClient* client);
    bool RemoveUserChunkClient(std::uint32_t firstKey, std::uint32_t secondKey);

    // --- Menu layouts and add-on commands.
    // Commands of add-on entries: menu entries from 1950, buttons from 1975, 25 of each.
    static constexpr ui::CommandId kFirstAddOnMenuCommand = 1950;
    static constexpr ui::CommandId kFirstAddOnButtonCommand = 1975;
    static constexpr std::size_t kAddOnCommandsPerKind = 25;
    // Registers a menu under the layout of its resource id: its items get their keys (layout
    // index + 1 in the high 16 bits, their number in the low), a new layout its checksum, and
    // the add-on menu entries are inserted into it.
    bool RegisterMenu(std::uint32_t menuId, const std::shared_ptr<ui::Menu>& menu);
    bool FindLayout(std::uint32_t layoutId, const ui::Menu* menu) const;
    std::size_t GetLayoutCount() const { return layouts_.size(); }
    bool GetLayoutName(std::size_t index, std::string& name) const;
    std::uint32_t LayoutChecksum(std::uint32_t layoutId) const;
    // Takes the renames, removals and arrangement of the menu block read from the file into
    // the layouts whose checksum still matches (the first that does not ends the block), and
    // into their live menus; the block is freed.
    void ApplyMenuBlob();
    // The layouts as the configuration file keeps them.
    std::vector<std::uint8_t> BuildMenuBlock() const;
    // Every layout's menus as they were registered, without renames.
    void RestoreRegisteredMenus();
    // Fills the control with a layout's registered or customised tree; false for an index past
    // the end. The observer, when given, is reset, and hears the renames of the customised form.
    bool FillMenuTree(std::size_t layoutIndex, CZFMenuTreeControl& tree, bool registeredForm,
                      CZFMenuRenameObserver* observer);
    // Takes the user's renames into the layout and its live menus and, with a tree control,
    // its arrangement too; false for an index past the end.
    bool TakeMenuTree(std::size_t layoutIndex, const CZFMenuTreeControl* tree,
                      const CZFMenuRenameSource& renames);
    // The customised tree of a layout; null for an index past the end.
    const std::vector<MenuTreeNode>* CustomisedTree(std::size_t layoutIndex) const;
    // Runs the program of an add-on entry in the add-ons folder (never through a shell).
    void RunAddOn(ui::CommandId command);
    void UpdateAddOnCommand(ui::CommandUI& item);
    std::size_t AddOnMenuEntryCount() const { return addOnMenuEntries_.size(); }
    std::size_t AddOnButtonCount() const { return addOnButtons_.size(); }
    const std::string& AddOnRunCommand(ui::CommandId command) const;
    // "Web and Community" texts of the add-ons file.
    bool GetStartAssistantLink(std::string& text) const;
    bool GetStartAssistantDescription(std::string& text) const;
    bool GetWebTitle(std::string& text) const;
    // The "Web Icon" picture, a relative name read in the add-ons folder; null when there is
    // none.
    std::shared_ptr<const QImage> GetWebIcon() const;
    bool GetSearchButtons(std::vector<std::string>& texts, std::vector<std::string>& urls) const;

    // --- Frame and exit.
    void SetParentWindow(ui::Window* window);
    ui::Window* ParentWindow() const { return parent_; }
    CZFToolbar& HolderBar();
    // Deletes the records, their images and the holder bar; running it twice is harmless.
    void CleanUpBeforeExit() override;
    bool IsConfigurationLoaded() const { return configurationLoaded_; }

  private:
    ToolbarRecord* FindRecord(std::uint32_t id);
    const ToolbarRecord* FindRecord(std::uint32_t id) const;
    std::vector<ToolPlacement>* PlacementList(ToolbarRecord& record, int kind);
    void BuildPlacements(ToolbarRecord& record);
    void ApplyToBar(ToolbarRecord& record);
    void MarkMoved(std::uint32_t id);
    void FloatAtSavedPlace(CZFMainFrame& frame, const ToolbarRecord& record);
    void ReleaseHeldBlocks();
    void DeliverUserChunks();
    void ApplyPlacementRecord(const TbcPlacementRecord& record);
    std::vector<std::uint8_t> BuildUserChunks();
    bool WritePlacement(const ToolbarRecord& r, TbcPlacementRecord& out) const;

    struct ChunkClient {
        std::uint32_t firstKey = 0, secondKey = 0;
        CZFTBCUserChunkClient* client = nullptr;
        bool served = false;
    };
    std::vector<ChunkClient> chunkClients_;

    struct MenuLayout {
        std::uint32_t id = 0;
        std::string name;
        std::vector<MenuTreeNode> registered;
        std::vector<MenuTreeNode> customised;
        std::vector<MenuRenameEntry> renames;
        std::vector<std::shared_ptr<ui::Menu>> menus;
        std::uint32_t checksum = 0xFFFFFFFF;
        bool renamed = false;
        bool restructured = false;
    };
    void RebuildLiveMenus(MenuLayout& layout);
    void ApplyRenamesToLayout(MenuLayout& layout);
    struct AddOnEntry {
        std::string title;
        std::string run;
        std::uint32_t placement = 1;
        std::int32_t position = -2;
        ZFAddOnCallback callback = nullptr;
        std::uint32_t callbackData = 0;
    };
    struct AddOnButton {
        std::string title;
        std::string run;
        std::shared_ptr<const QImage> icon;  // none for a plug-in's button
        ZFAddOnCallback callback = nullptr;
        std::uint32_t callbackData = 0;
    };
    void ClearAddOns();
    void ReadAddOnsFile();
    void ReadAddOnButtons(const base::Profile& file, const std::string& version);
    void ReadAddOnMenuEntries(const base::Profile& file, const std::string& version);
    void TakePluginAddOns();
    void InsertAddOnEntriesIntoLayouts();
    // The bar that takes an add-on button of the placement; null when none may.
    CZFToolbar* AddOnBar(std::uint32_t placement, bool needsPositivePlacement) const;
    void AddAddOnMenuEntry(AddOnEntry entry);
    // The entry behind an add-on command; null past the end of its list.
    const AddOnEntry* AddOnMenuEntry(ui::CommandId command) const;
    const AddOnButton* AddOnButtonEntry(ui::CommandId command) const;
    // The callback of a plug-in's entry (one without a program) and its data.
    std::pair<ZFAddOnCallback, std::uint32_t> AddOnCallback(ui::CommandId command) const;
    std::shared_ptr<const QImage> LoadAddOnIcon(const std::string& name) const;
    void AddAddOnButton(AddOnButton entry, std::uint32_t placement, bool needsPositivePlacement,
                        const std::array<std::uint32_t, 3>& images);
    void InsertAddOnEntries(ui::Menu& menu) const;
    std::filesystem::path AddOnsFolder() const;
    std::optional<std::string> WebText(const char* key, std::uint32_t capability) const;
    std::vector<MenuLayout> layouts_;
    std::vector<AddOnEntry> addOnMenuEntries_;
    std::vector<AddOnButton> addOnButtons_;
    std::optional<std::vector<std::uint8_t>> visibilityBlob_, menuBlob_, userChunksBlob_;

    std::vector<std::unique_ptr<ToolbarRecord>> records_;
    std::unique_ptr<CZFToolbar> holder_;
    ui::Window* parent_ = nullptr;
    std::uint32_t activeLayout_ = 1;
    std::uint32_t checkGroupCounter_ = 0;
    std::uint32_t selectorLayoutMask_ = 0xFFFFFFFF;
    std::uint32_t selectorFilterMask_ = 0xFFFFFFFF;
    bool configurationLoaded_ = false;
    bool selectorContainerVisible_ = true;
    std::optional<std::vector<std::uint8_t>> userBlob_;
};

// The process-wide manager. While a framework application exists, the first call registers the
// manager with its exit cleaners (once per application object).
CZFToolBarManager& ZFGetToolBarManager();

// The checksum of a record's items: crc32 over the counts, the buttons as 49 words each, the
// controls as 6 and the image items as 7 (little-endian).
std::uint32_t ToolbarChecksum(const ToolbarRecord& record);

}  // namespace framework
