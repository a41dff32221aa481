#pragma once
// ui::ScrollView: a view that shows part of a larger drawing and scrolls over it.
//
// The drawing has a size set by the view (SetScrollSizes). Scroll bars appear along the right
// and bottom edges while the drawing does not fit, and the wheel, the arrow and page keys move
// over it. OnDraw paints in the drawing's coordinates; the view shifts the painter so that the
// part at the scroll position shows at the top left. A drawing that fits shows unscrolled.

#include <QPainter>

#include "platform/ui/document.h"
#include "platform/ui/scroll_bar.h"

namespace ui {

class ScrollView : public View {
  public:
    ScrollView();
    ~ScrollView() override;

    // The drawing's size, and how far a line step of the bars moves.
    void SetScrollSizes(Size total, Size line = {16, 16});
    Size TotalSize() const { return total_; }
    Point ScrollPosition() const { return position_; }
    // Moves to the point, kept inside what can be reached.
    void ScrollTo(Point position);
    // The part of the client area the drawing is shown in: less the scroll bars.
    Rect ViewRect() const;

  protected:
    virtual void OnDraw(QPainter& painter) = 0;
    // Paints behind the drawing, in client coordinates; the default fills with the window
    // colour of the style.
    virtual void OnEraseBackground(QPainter& painter, const Rect& client);

    bool OnCreate() override;
    void OnDestroy() override;
    void OnSize(Size client) override;
    void OnPaint(QPainter& painter, const Rect& dirty) override;
    bool OnWheel(const WheelEvent& e) override;
    bool OnKeyDown(const KeyEvent& e) override;

  private:
    LResult OnScroll(WParam w, LParam l);
    void UpdateBars();
    Point MaxPosition() const;

    Size total_;
    Size line_{16, 16};
    Point position_;
    ScrollBar vertical_;
    ScrollBar horizontal_;
};

}  // namespace ui
