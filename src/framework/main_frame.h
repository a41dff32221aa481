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
#include <memory>
#include <vector>

#include "platform/ui/mdi.h"

namespace framework {

class CZFToolbar;
class CZFWinAppImpl;

class CZFMainFrame : public ui::MdiFrame {
  public:
    // The first control-bar id of the framework's bars.
    static constexpr std::uint32_t kFirstBarId = 0xE820;
    // Asks the database manager to replace its scratch file at the next start.
    static constexpr ui::CommandId kCmdReplaceScratch = 2423;

    CZFMainFrame();
    ~CZFMainFrame() override;

    // Whether the bars go through the toolbar manager.
    virtual bool UsesToolBarManager() { return true; }

    // --- Hooks of creation, in the order OnCreate calls them.
    virtual bool CreateStatusBar() { return true; }
    virtual bool CreateMainToolBars() { return false; }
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

    // The bar 59424 + id: shown or hidden, or its visibility flipped (no bar: nothing).
    void ShowControlBar(std::uint32_t id, bool show);
    void ToggleControlBar(std::uint32_t id);
    void IsControlBarVisible(ui::CommandUI& item);
    // The check mark of a bar's command: whether the bar is visible.
    void OnUpdateControlBarMenu(ui::CommandUI& item);

    // Whether the frame may close: the active document lets its frame go, and without an
    // active document every modified document is saved or given up. hideApplication hides the
    // main window before the documents close.
    virtual bool CloseAll(bool hideApplication);
    // Plug-ins hear of the new mode (broadcast 2).
    virtual void OnEasyModeChanged(bool on);

    // The first pane window's rectangle in client coordinates; empty when there is none.
    ui::Rect GetPaneRect() const;

    // Context help for the window under a global point.
    virtual void ContextHelp(ui::Point screen);

  protected:
    bool OnCreate() override;
    void OnClose() override;
    // A lone bar in a dock bar fills it.
    std::unique_ptr<ui::DockBar> MakeDockBar(std::uint32_t id) override;

  private:
    // Context help for a toolbar item or a control on a toolbar; false when it is neither.
    bool ToolbarHelp(ui::Window& under, ui::Point screen, CZFWinAppImpl& app);

    std::vector<std::shared_ptr<void>> owned_;
};

ui::MessageId IsMainFrameMessage();
ui::MessageId SuspendGraphicsDeviceMessage();
// The main frame that the window is or sits in; null when there is none.
CZFMainFrame* ZFFindMainFrame(ui::Window* window);

}  // namespace framework
