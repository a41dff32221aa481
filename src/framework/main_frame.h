#pragma once
// The framework's main frame: the application derives its main window from it and fills in
// the creation hooks (its toolbars, status bar and docked panes). It answers the registered
// messages by which other windows find it ("zoruwareEngine_wmIS_ZF_MAINFRAME", answer 1) and
// by which other programs of the engine announce a lost device ("wmZoruVisSuspendGraphicsDev":
// every device is reset, answer 42), saves the window placement when it closes and sends
// context help to the help of whatever is under the pointer.
//
// Control bars shown and toggled by id are the bars 59424 + id. Toolbars are made through
// CreateToolBar and registered with the toolbar manager, which places their items and docks
// them when the frame is created.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "framework/hierarchy_viewer.h"
#include "framework/multi_dialog_container.h"
#include "platform/ui/mdi.h"

namespace framework {

class CZFDialogContainerIF;
class CZFToolbar;
class CZFWinAppImpl;

// Where AddHierarchyViewer opens a viewer that its data does not place: a band of the given
// flags, width and height in the container.
struct HierarchyViewerPlacement {
    std::uint32_t bandFlags = 0;
    int width = 128;
    int height = 128;
};

class CZFMainFrame : public ui::MdiFrame {
  public:
    // The first control-bar id of the framework's bars.
    static constexpr std::uint32_t kFirstBarId = 0xE820;
    // Asks the database manager to replace its scratch file at the next start.
    static constexpr ui::CommandId kCmdReplaceScratch = 2423;
    // Commands of the selector container: a docked band shown or hidden in the current layout
    // (first + band index), a floating frame shown or hidden (first + frame index).
    static constexpr ui::CommandId kFirstBandStyleCommand = 2700;
    static constexpr ui::CommandId kLastBandStyleCommand = 2799;
    static constexpr ui::CommandId kFirstFloaterCommand = 2800;
    static constexpr ui::CommandId kLastFloaterCommand = 2899;
    // Restarted by every move or size of the frame; the selector's bars are fitted when it ends.
    static constexpr std::uint32_t kRefreshBarsTimer = 581;
    static constexpr int kRefreshBarsDelayMs = 100;

    CZFMainFrame();
    ~CZFMainFrame() override;

    // Whether the bars go through the toolbar manager.
    virtual bool UsesToolBarManager() { return true; }

    // --- Hooks of creation, in the order OnCreate calls them.
    virtual bool CreateStatusBar() { return true; }
    // The application's toolbars; true when it wants the selector container.
    virtual bool CreateMainToolBars() { return false; }
    // Called before the selector bar is made, when the selector container is wanted.
    virtual void PrepareSelectorContainer() {}
    virtual void CreateDockedPanes() {}
    virtual void OnFrameCreated() {}

    // Creates a customisable toolbar with the bar id 59424 + index and registers it with the
    // toolbar manager (valueA and valueB are kept for its users; dockStyle 0: it never docks).
    // False, with the bar's window destroyed, when the manager has no description of it.
    bool CreateToolBar(CZFToolbar& bar, std::uint32_t index, std::uint32_t valueA,
                       std::uint32_t valueB, std::uint32_t dockStyle, std::uint32_t extraStyle);

    // Registers the frame's menu of the resource id with the toolbar manager (its items get
    // their keys, add-on entries go in) and applies the user's stored renames to it.
    bool RegisterFrameMenu(std::uint32_t menuId, const std::shared_ptr<ui::Menu>& menu);

    // Docking on the top, left and right edges.
    void EnableDefaultDocking();
    // Objects deleted with the bars, when the frame closes.
    void AddOwnedObject(std::shared_ptr<void> object) { owned_.push_back(std::move(object)); }
    virtual void DestroyBars();

    // The bar 59424 + id, or the selector bar (2090) or the docked container bar (2089):
    // shown or hidden, or its visibility flipped (no bar: nothing).
    void ShowControlBar(std::uint32_t id, bool show);
    void ToggleControlBar(std::uint32_t id);
    void IsControlBarVisible(ui::CommandUI& item);
    // The check mark of a bar's command: whether the bar is visible.
    void OnUpdateControlBarMenu(ui::CommandUI& item);

    // Whether the frame may close: the active document lets its frame go, and without an
    // active document every modified document is saved or given up. hideApplication hides the
    // main window before the documents close.
    virtual bool CloseAll(bool hideApplication);
    // Plug-ins hear of the new mode (broadcast 2); the selector container takes display mode 1.
    virtual void OnEasyModeChanged(bool on);

    // The first pane window's rectangle in client coordinates; empty when there is none.
    ui::Rect GetPaneRect() const;

    // --- The selector container (made only when CreateMainToolBars wants it).
    CZFMultiDlgContainer& SelectorContainer() { return selector_; }
    // Who takes bands torn off dialogs: the selector container, or null without its window.
    CZFDialogContainerCallback* GetSelectorContainer();
    // The docked bands' layout goes to the toolbar manager, which keeps it in its file.
    void SaveSelectorState();
    // The bars' visibility from the manager's file, then the docked bands' layout.
    bool RestoreSelectorState(bool applyNow);
    // Reads a toolbar configuration file and applies all of it: the bars' items, visibility
    // and places, the selector's state and the menus. False when the file cannot be read.
    bool LoadBarConfiguration(const std::filesystem::path& file);
    // The selector container shows the toolbar manager's active layout.
    void ApplyActiveLayout();
    void SetEasyModeBars(bool on);
    void UpdateSelectorLayout();
    void RedrawMenuBar() override;

    // --- The status line. A window may keep a text there that stays after hovering ends
    // (ZFRestoreStatusText shows it again); empty: the idle message comes back.
    void SetSavedStatusText(std::string text) { savedStatusText_ = std::move(text); }
    const std::string& SavedStatusText() const { return savedStatusText_; }

    // --- Hierarchy viewers; the frame owns them.
    virtual std::unique_ptr<CZFHierarchyViewer> CreateHierarchyViewer(CZFHierarchyViewerData data);
    // Opens a viewer in `place` (a container: a new band of its own there, named by the data's
    // title id), or without one in the selector container's docked bar. Null, adding nothing,
    // when the data has no root or no node constructor, or the viewer cannot open.
    CZFHierarchyViewer* AddHierarchyViewer(CZFHierarchyViewerData data, CZFDialogContainerIF* place,
                                           const HierarchyViewerPlacement& placement = {});
    void CloseHierarchyViewers();
    std::size_t HierarchyViewerCount() const { return viewers_.Count(); }

    // Context help for the window under a global point.
    virtual void ContextHelp(ui::Point screen);

  protected:
    bool OnCreate() override;
    void OnClose() override;
    void OnSize(ui::Size client) override;
    void OnMove(ui::Point topLeft) override;
    void OnTimer(std::uint32_t id) override;
    void OnEnable(bool enabled) override;
    void OnActivate(bool active) override;
    bool PreTranslateKey(const ui::KeyEvent& e, bool down) override;
    // A lone bar in a dock bar fills it.
    std::unique_ptr<ui::DockBar> MakeDockBar(std::uint32_t id) override;

  private:
    // Context help for a toolbar item or a control on a toolbar; false when it is neither.
    bool ToolbarHelp(ui::Window& under, ui::Point screen, CZFWinAppImpl& app);
    void RegisterSelectorCommands();
    // The bar of an id that ShowControlBar takes; null when there is none.
    ui::ControlBar* FindControlBar(std::uint32_t id) const;
    // Ends a held selector tab without floating it.
    void CancelSelectorTracking();

    std::vector<std::shared_ptr<void>> owned_;
    CZFMultiDlgContainer selector_{kSelectorBarId};
    CZFHierarchyViewerCollection viewers_;
    // The band windows of the viewers, with the container each went into (while it lives).
    struct ViewerHost {
        std::unique_ptr<ui::Window> window;
        CZFDialogContainerIF* place = nullptr;
        ui::WindowRef container;
    };
    std::vector<ViewerHost> viewerHosts_;
    std::string savedStatusText_;
};

ui::MessageId IsMainFrameMessage();
ui::MessageId SuspendGraphicsDeviceMessage();
// The main frame that the window is or sits in; null when there is none.
CZFMainFrame* ZFFindMainFrame(ui::Window* window);

}  // namespace framework
