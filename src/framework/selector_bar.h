#pragma once
// The selector bar: a strip along the top of the main frame's client with one tab per band of
// the docked container, named by the first line of the band's caption string. Clicking a tab
// opens its band (and brings the docked bar back when it was empty); dragging a tab off the
// bar floats its band where the button is released. Escape, or the program losing the focus,
// ends a drag without floating anything.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/dialog_container_if.h"
#include "platform/ui/control_bar.h"

namespace framework {

class CZFMultiDlgContainer;

class CZFDialogContainerSelectorBar : public ui::ControlBar {
  public:
    static constexpr int kTabHeight = 24;
    static constexpr int kTabPadding = 16;
    // How far the pointer must move before a held tab is dragged.
    static constexpr int kDragDistance = 5;

    explicit CZFDialogContainerSelectorBar(CZFMultiDlgContainer& owner);

    bool Create(ui::FrameWindow& frame, std::uint32_t id, std::uint32_t style);
    // The tabs again, from the docked container's bands.
    void UpdateTabs();
    // Layout suspended (false) and resumed (true); calls nest. Tabs are not rebuilt meanwhile.
    void EnableLayout(bool enable);
    int TabCount() const { return static_cast<int>(tabs_.size()); }
    // Client rectangle of the tab; empty past the end.
    ui::Rect TabRect(int index) const;
    std::string TabText(int index) const;
    BandId TabBand(int index) const;
    // The tab of the band that is open in the docked container; -1 when none is.
    int CurrentTab() const;
    // Opens the band of the tab in the docked container.
    bool SelectTab(int index);
    // Ends a drag of a tab without floating it.
    void CancelTracking();

    ui::Size CalcFixedLayout(bool stretch, bool horizontal) override;

  protected:
    void OnPaint(QPainter& painter, const ui::Rect& dirty) override;
    void OnMouseDown(const ui::MouseEvent& e) override;
    void OnMouseMove(const ui::MouseEvent& e) override;
    void OnMouseUp(const ui::MouseEvent& e) override;
    void OnCaptureLost(ui::Window* newOwner) override;
    bool OnKeyDown(const ui::KeyEvent& e) override;

  private:
    struct Tab {
        BandId band = 0;
        std::string text;
        int left = 0;
        int width = 0;
    };
    int TabAt(ui::Point client) const;
    // A tab dragged off the bar floats its band; the frame takes the drag on.
    void FloatWhenOffTheBar(const ui::MouseEvent& e);

    CZFMultiDlgContainer& owner_;
    std::vector<Tab> tabs_;
    int layoutSuspension_ = 0;
};

}  // namespace framework
