#pragma once
// The status bar: a row of panes along the bottom of a frame. Pane 0 stretches and shows the
// message text (command prompts, "Ready"); the others are indicators whose text comes from the
// string with the indicator's id and that the update pass enables or greys.

#include <string>
#include <vector>

#include "platform/ui/control_bar.h"

namespace ui {

// The separator id: a pane without an indicator (pane 0 when it is first).
inline constexpr std::uint32_t kIdSeparator = 0;

class StatusBar : public ControlBar {
  public:
    bool CreateStatusBar(FrameWindow& frame, std::uint32_t id = kIdStatusBar);
    void SetIndicators(const std::vector<std::uint32_t>& ids);
    int PaneCount() const { return static_cast<int>(panes_.size()); }
    void SetPaneText(int pane, std::string_view text);
    std::string PaneText(int pane) const;
    bool IsPaneEnabled(int pane) const;
    Rect PaneRect(int pane) const;

    Size CalcFixedLayout(bool stretch, bool horizontal) override;
    void OnUpdateCmdUI(CommandTarget& target, bool disableIfNoHandler) override;

  protected:
    void OnPaint(QPainter& painter, const Rect& dirty) override;
    void OnMouseDown(const MouseEvent&) override {}

  private:
    struct Pane {
        std::uint32_t id = 0;
        std::string text;
        bool enabled = true;
    };
    std::vector<Pane> panes_;
};

}  // namespace ui
