#pragma once
// Floating frames of dialog containers: small tool windows above the main frame that hold
// bands torn off the docked container. A frame fits itself to its container's preferred size
// and hides, forgetting its title, once its last band has gone; notices of its container that
// come in quick succession (within 75 ms) make one update.

#include <cstdint>
#include <string>

#include "framework/dialog_container.h"
#include "platform/ui/window.h"

namespace ui {
class FrameWindow;
}

namespace framework {

class CZFMultiDlgContainer;

class CZFDlgContFloatFrmBase : public ui::Window {
  public:
    static constexpr std::uint32_t kUpdateTimer = 5021;
    static constexpr int kUpdateDelayMs = 75;
    // Space between the frame's edge and its container.
    static constexpr int kMargin = 5;

    CZFDlgContFloatFrmBase();
    ~CZFDlgContFloatFrmBase() override;

    CZFDialogContainer& Container() { return container_; }
    // The container when it holds a band with the id or the dialog; else null.
    CZFDialogContainer* FindContainerOf(BandId id);
    CZFDialogContainer* FindContainerHolding(ui::Window* dialog);

    // Shows or hides the frame without taking the focus from the main frame.
    void ShowFloater(bool show);
    // Fits the frame around its container's preferred size, keeping its top-left corner.
    void UpdateFrameSize();
    void RecalcLayout();
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);

  protected:
    bool OnCreate() override;
    void OnSize(ui::Size client) override;
    void OnTimer(std::uint32_t id) override;
    // Closing hides the frame; its bands stay in it.
    void OnClose() override { ShowFloater(false); }

  private:
    CZFDialogContainer container_;
    std::string title_;
};

class CZFDlgContFloatFrame : public CZFDlgContFloatFrmBase {
  public:
    // Creates the frame above the parent frame at the rectangle (global coordinates), moved
    // into the work area of its monitor. `owner` receives the bands torn off the frame.
    bool Create(ui::FrameWindow& parent, CZFMultiDlgContainer* owner, const ui::Rect& rect,
                bool show);
    CZFMultiDlgContainer* Owner() const { return owner_; }

  private:
    CZFMultiDlgContainer* owner_ = nullptr;
};

// The rectangle moved (not sized, unless it is larger) into the area.
ui::Rect ClampRectInto(const ui::Rect& rect, const ui::Rect& area);

}  // namespace framework
