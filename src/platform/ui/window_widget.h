#pragma once
// The widget a ui::Window is made of by default, and the event translation that it shares with
// attached widgets. Internal to the window layer.

#include <QWidget>

namespace ui {

class Window;

// Hands one Qt event to the window's virtuals. Returns true when the event is used up; an
// attached widget's own handling still runs for events that are not.
bool TranslateEvent(Window* window, QWidget* widget, QEvent* event, bool attached);

// Asks the window to close once the event being delivered is over: for a close that comes from
// inside Qt's handling of the window's own widgets, which the close may delete.
void CloseLater(Window& window);

class WindowWidget : public QWidget {
  public:
    WindowWidget(Window* owner, QWidget* parent, Qt::WindowFlags flags = {});
    ~WindowWidget() override;

    Window* owner() const { return owner_; }
    void Disown() { owner_ = nullptr; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    Window* owner_;
};

}  // namespace ui
