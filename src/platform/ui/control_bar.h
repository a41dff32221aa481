#pragma once
// Control bars: windows that sit on an edge of a frame, in the rows of a dock bar, or float in
// a small frame of their own, and that the user can drag between these places.
//
// A bar says how big it wants to be (CalcFixedLayout); the frame's layout pass gives each bar
// that is its direct child an edge, and a dock bar places its bars in rows at the pixel
// positions where they were dropped. Bars are positioned by the layout, not by Qt's tool bars.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace ui {

class FrameWindow;
class DockBar;
class MiniFrame;

enum BarStyle : std::uint32_t {
    kBarSizeFixed = 0x0002,
    kBarSizeDynamic = 0x0004,
    kBarHideInPlace = 0x0008,
    kBarToolTips = 0x0010,
    kBarFlyBy = 0x0020,
    kBarFloatMulti = 0x0040,
    kBarBorderLeft = 0x0100,
    kBarBorderTop = 0x0200,
    kBarBorderRight = 0x0400,
    kBarBorderBottom = 0x0800,
    kBarBorderAny = 0x0F00,
    kBarAlignLeft = 0x1000,
    kBarAlignTop = 0x2000,
    kBarAlignRight = 0x4000,
    kBarAlignBottom = 0x8000,
    kBarAlignAny = 0xF000,
    kBarOrientHorizontal = kBarAlignTop | kBarAlignBottom,
    kBarOrientVertical = kBarAlignLeft | kBarAlignRight,
    kBarGripper = 0x400000,
};

// Window ids of the frame's own bars and panes.
inline constexpr std::uint32_t kIdToolBar = 0xE800;
inline constexpr std::uint32_t kIdStatusBar = 0xE801;
inline constexpr std::uint32_t kIdDockBarTop = 0xE81B;
inline constexpr std::uint32_t kIdDockBarLeft = 0xE81C;
inline constexpr std::uint32_t kIdDockBarRight = 0xE81D;
inline constexpr std::uint32_t kIdDockBarBottom = 0xE81E;
inline constexpr std::uint32_t kIdDockBarFloat = 0xE81F;
inline constexpr std::uint32_t kIdFirstUserBar = 0xE820;
inline constexpr std::uint32_t kIdPaneFirst = 0xE900;

class ControlBar : public Window {
  public:
    ControlBar();
    ~ControlBar() override;

    // Creates the bar as a child of the frame with the window style and the bar style bits
    // (alignment, borders, gripper, sizing). The frame's next layout pass places it.
    bool CreateBar(FrameWindow& frame, std::uint32_t windowStyle, std::uint32_t barStyle,
                   std::uint32_t id);

    std::uint32_t BarStyle() const { return barStyle_; }
    void SetBarStyle(std::uint32_t style) { barStyle_ = style; }
    // The edges the user may dock the bar on (kBarAlign... bits); 0 keeps it where it is.
    void EnableDocking(std::uint32_t alignMask) { dockStyle_ = alignMask & kBarAlignAny; }
    std::uint32_t DockStyle() const { return dockStyle_; }
    bool IsHorizontal() const;
    bool IsFloating() const;
    DockBar* GetDockBar() const { return dockBar_; }
    FrameWindow* DockSite() const { return frame_; }

    // The size the bar wants: along the edge (stretch: as long as the edge) and across it.
    virtual Size CalcFixedLayout(bool stretch, bool horizontal);
    // The size in a floating frame; the default is the fixed horizontal size.
    virtual Size CalcFloatingSize() { return CalcFixedLayout(false, true); }
    // A bar with kBarSizeDynamic is sized by the user while it floats: it is offered the size
    // the user drags its frame to and answers the size it takes (the default takes it as it
    // is, but not below 16 x 16). From then on it floats at that size.
    virtual Size CalcDynamicLayout(Size wanted);
    // The size the bar floats at: the one the user gave it, else CalcFloatingSize.
    Size FloatingSize() { return floatingSize_.IsEmpty() ? CalcFloatingSize() : floatingSize_; }
    // The idle update pass: the bar updates its items through the target's route.
    virtual void OnUpdateCmdUI(CommandTarget& target, bool disableIfNoHandler) {
        (void)target;
        (void)disableIfNoHandler;
    }

    // The size of a plain bar without items (its thickness when docked).
    void SetFixedSize(Size horizontal) { fixedSize_ = horizontal; }
    // Begins dragging the bar to another place, from a press at a global point.
    void StartDrag(Point screen);

  protected:
    void OnPaint(QPainter& painter, const Rect& dirty) override;
    void OnMouseDown(const MouseEvent& e) override;
    void OnMouseMove(const MouseEvent& e) override;
    void OnMouseUp(const MouseEvent& e) override;
    void OnDestroy() override;
    // The client area left for items once the gripper and borders are taken off.
    Rect ContentRect() const;
    int GripperSize() const;

  private:
    friend class DockBar;
    friend class FrameWindow;
    friend class MiniFrame;

    FrameWindow* frame_ = nullptr;
    DockBar* dockBar_ = nullptr;
    std::uint32_t barStyle_ = 0;
    std::uint32_t dockStyle_ = 0;
    Size fixedSize_{120, 26};
    Size floatingSize_{};  // set once the user sized the floating frame
    bool pressed_ = false;
    Point pressAt_{};
};

// The rows of bars along one edge of a frame, or the single bar of a floating frame.
class DockBar : public ControlBar {
  public:
    explicit DockBar(bool floating = false) : floating_(floating) {}

    bool IsFloatingDock() const { return floating_; }
    // Takes the bar into a row: the one at the rectangle's top (left for vertical bars), or a
    // new row there, at the rectangle's offset along the row. Without a rectangle: a new row
    // after the others.
    void Dock(ControlBar& bar, const Rect* screenRect);
    void Remove(ControlBar& bar);
    bool Holds(const ControlBar& bar) const;
    int VisibleBarCount() const;
    const std::vector<ControlBar*> Bars() const;

    Size CalcFixedLayout(bool stretch, bool horizontal) override;

  protected:
    void OnSize(Size client) override;
    void OnPaint(QPainter& painter, const Rect& dirty) override;
    void OnMouseDown(const MouseEvent&) override {}

  private:
    friend class FrameWindow;
    struct Slot {
        ControlBar* bar;
        int row;
        int offset;  // along the row, in pixels from the dock bar's start
    };
    // Places the bars; answers the total size (length along, thickness across).
    Size Arrange(bool move);
    void Compact();

    bool floating_;
    std::vector<Slot> slots_;
};

// A small top-level frame with a caption that holds one floating bar.
class MiniFrame : public Window {
  public:
    bool CreateFor(FrameWindow& frame, ControlBar& bar, Point screen);
    DockBar& FloatDock() { return dock_; }
    // Resizes to the bar's floating size.
    void Fit();
    int CaptionHeight() const;
    Rect CloseButtonRect() const;

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void OnPaint(QPainter& painter, const Rect& dirty) override;
    void OnMouseDown(const MouseEvent& e) override;
    void OnMouseMove(const MouseEvent& e) override;
    void OnMouseUp(const MouseEvent& e) override;
    void OnSetCursor(Point client) override;
    void OnClose() override;

  private:
    // Which edges a point is on, for sizing: bit 1 left, 2 top, 4 right, 8 bottom.
    int EdgesAt(Point client) const;
    ControlBar* Bar() const;

    FrameWindow* frame_ = nullptr;
    DockBar dock_{true};
    bool pressed_ = false;
    Point pressAt_{};
    int sizingEdges_ = 0;
    Rect sizingStart_{};
};

}  // namespace ui
