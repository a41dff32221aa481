#pragma once
// A scroll bar as a child window. Its owner decides where it goes: every request the user makes
// (a line, a page, the thumb, an end) is sent to the parent as kScrollMessage, and the bar moves
// only when the parent sets its position. Wheel turns over the bar arrive as line requests.

#include <cstdint>

#include "platform/ui/window.h"

namespace ui {

// (request | thumb position << 16, the bar) to the parent. The numbers are the window system's.
inline constexpr MessageId kScrollMessage = 0x0115;

enum ScrollRequest : std::uint16_t {
    kScrollLineUp = 0,
    kScrollLineDown = 1,
    kScrollPageUp = 2,
    kScrollPageDown = 3,
    kScrollThumbPosition = 4,
    kScrollThumbTrack = 5,
    kScrollTop = 6,
    kScrollBottom = 7,
    kScrollEnd = 8,
};

constexpr WParam PackScrollRequest(ScrollRequest request, int thumb) {
    return static_cast<WParam>(request) | (static_cast<WParam>(thumb & 0xFFFF) << 16);
}
constexpr ScrollRequest ScrollRequestOf(WParam w) {
    return static_cast<ScrollRequest>(w & 0xFFFF);
}
constexpr int ScrollThumbOf(WParam w) {
    return static_cast<int>((w >> 16) & 0xFFFF);
}

class ScrollBar : public Window {
  public:
    // The range runs from minimum to maximum; a page is what the window shows of it, so the
    // position goes up to maximum - page.
    struct Info {
        int minimum = 0;
        int maximum = 0;
        int page = 0;
        int position = 0;
    };

    bool Create(Window* parent, const Rect& rect, std::uint32_t id, std::uint32_t style);
    void SetScrollInfo(const Info& info);
    Info GetScrollInfo() const;

  protected:
    QWidget* CreateWidget(QWidget* parent) override;

  private:
    void Request(int qtAction);
};

}  // namespace ui
