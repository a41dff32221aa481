#pragma once
// Floating frames of dialog containers: small tool windows above the main frame that hold
// bands torn off the docked container. A frame fits itself to its container's preferred size
// and hides, forgetting its title, once its last band has gone; notices of its container that
// come in quick succession (within 75 ms) make one update.
//
// A frame has two containers. The first, in the frame, stacks its bands; the second sits in a
// frame of its own that opens just below the first and shows one of its pages at a time. The
// page button at the frame's foot lists the second container's pages (commands 5000 to 5255)
// and opens the one chosen; a band dropped on the page button becomes a page there.
//
// A frame can follow the pointer while the left button is held (a band just torn off goes on
// being dragged): over another container that takes drops it shows there where the band would
// go, and letting go there hands its bands to that container.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/dialog_container.h"
#include "platform/ui/window.h"

namespace ui {
class FrameWindow;
}

namespace framework {

class CZFDlgContFloatFrmBase;
class CZFMultiDlgContainer;
class FloatPageButton;
class FloatPageFrame;

// A floating frame's state as a host keeps it: all zero until filled, copied field by field.
struct ZFFloatFrameState {
    // The id of the selector that owns the frame.
    std::uint32_t ownerId = 0;
    // The page of the second container shown below the frame; -1 none.
    std::int32_t shownPage = 0;
    std::string title;
    ui::Rect rect;  // global
    std::int32_t firstBandCount = 0;
    std::int32_t secondBandCount = 0;
    // The first band's id, by which a frame is found again.
    std::uint32_t firstBandId = 0;
    bool visible = false;
    bool pageShown = false;
    bool enabled = false;
};

// Where a frame that follows the pointer may leave its bands.
class CZFFloatDropTargets {
  public:
    // The container under the point (global) that may take the frame's bands, other than the
    // frame's own; null for none.
    virtual CZFDialogContainer* DropTargetAt(ui::Point screen, const ui::Window* dragged) = 0;
    // A page button under the point, other than the dragged frame's; null for none.
    virtual CZFDlgContFloatFrmBase* PageButtonAt(ui::Point screen, const ui::Window* dragged) = 0;
    // The frame's bands were handed over.
    virtual void AfterFloatDrop() = 0;

  protected:
    ~CZFFloatDropTargets() = default;
};

class CZFDlgContFloatFrmBase : public ui::Window {
  public:
    static constexpr std::uint32_t kUpdateTimer = 5021;
    static constexpr int kUpdateDelayMs = 75;
    // Space between the frame's edge and its container.
    static constexpr int kMargin = 5;
    static constexpr std::uint32_t kPageButtonId = 4711;
    // Commands that open page (command - kFirstPageCommand) of the second container.
    static constexpr std::uint32_t kFirstPageCommand = 5000;
    static constexpr std::uint32_t kLastPageCommand = 5255;
    // The default place of both frames until they are placed.
    static constexpr ui::Rect kDefaultRect{150, 150, 250, 250};

    CZFDlgContFloatFrmBase();
    ~CZFDlgContFloatFrmBase() override;

    CZFDialogContainer& Container() { return container_; }
    CZFDialogContainer& SecondContainer() { return second_; }
    // The frame of the second container; null before CreateContainers.
    ui::Window* SecondFrame() const;
    ui::Window* PageButton() const;
    // The container holding a band with the id or the dialog: the first, else the second;
    // null when neither does.
    CZFDialogContainer* FindContainerOf(BandId id);
    CZFDialogContainer* FindContainerHolding(ui::Window* dialog);

    // Shows or hides the frame without taking the focus from the main frame; hiding closes
    // the page below it too.
    void ShowFloater(bool show);
    // Fits the frame around its container's preferred size, keeping its top-left corner.
    void UpdateFrameSize();
    void RecalcLayout();
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);

    // Shows page n of the second container, the only one visible there, in the frame below
    // this one. False for a page that does not exist.
    bool SelectPage(int n);
    // The page shown below; -1 while none is.
    int ShownPage();
    // Moves the second frame to just below this one, showing it.
    void PlaceBelowOwner();
    // Makes the bands pages of the second container, the last of them shown.
    void AddPages(std::vector<BandRecord> bands);

    ZFFloatFrameState SaveState();
    // Takes the title, the place and what is shown from the state.
    void RestoreState(const ZFFloatFrameState& state);

    // Follows the pointer from `pointer` (global) while the left button stays down, handing
    // the bands to the container the frame is let go over. False when it cannot take the
    // pointer.
    bool TrackFrom(ui::Point pointer, CZFFloatDropTargets* targets);
    bool IsTracking() const { return tracking_ != nullptr; }

  protected:
    // Makes this window and the second frame (owned by the parent, at kDefaultRect) with their
    // containers, and the page button. False, leaving nothing, when a window cannot be made.
    bool CreateContainers(ui::Window* parent);
    bool OnCreate() override;
    void OnSize(ui::Size client) override;
    void OnTimer(std::uint32_t id) override;
    void OnMouseMove(const ui::MouseEvent& e) override;
    void OnMouseUp(const ui::MouseEvent& e) override;
    void OnCaptureLost(ui::Window* newOwner) override;
    bool OnKeyDown(const ui::KeyEvent& e) override;
    // Closing hides the frame; its bands stay in it.
    void OnClose() override { ShowFloater(false); }

  private:
    struct Tracking;
    // The page button's pop-up: one entry per page of the second container.
    void ChoosePage();
    // Commands 5000 to 5255: the page below the frame.
    void OnPageCommand(ui::CommandId id);
    void FollowPointer(ui::Point screen);
    void ClearDropMark();
    void EndTracking(ui::Point screen, bool drop);
    int PageButtonHeight() const;

    CZFDialogContainer container_;
    CZFDialogContainer second_;
    std::unique_ptr<FloatPageFrame> secondFrame_;
    std::unique_ptr<FloatPageButton> pageButton_;
    std::string title_;
    std::unique_ptr<Tracking> tracking_;
    friend class FloatPageButton;
    friend class FloatPageFrame;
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
