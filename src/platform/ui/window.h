#pragma once
// ui::Window: a plain C++ object that holds its widget.
//
// The object exists before and after its window: Create() makes the widget, Destroy() takes it
// down again at once (OnDestroy runs first, then the children are destroyed in reverse order,
// then the widget goes, then PostNcDestroy). A destroyed window can be created again. Deleting
// the object destroys a window that still exists, but only the base class's handlers run then,
// so classes with an OnDestroy destroy their window before they go.
//
// The window system's events arrive as virtual functions; each runs guarded, so an exception
// is reported and never crosses the event loop. OnSize is delivered as soon as the size
// changes, also while the window is hidden.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/command.h"
#include "platform/ui/geometry.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"

class QCursor;
class QEvent;
class QObject;
class QPainter;
class QWidget;

namespace ui {

class Window;
class WindowWidget;

bool TranslateEvent(Window* window, QWidget* widget, QEvent* event, bool attached);
bool WalkPreTranslate(Window* target, const KeyEvent& e, bool down);

// Style word. Bit values are those the window styles have always had, so that style words
// written as numbers read the same here.
enum WindowStyle : std::uint32_t {
    kStylePopup = 0x80000000,
    kStyleChild = 0x40000000,
    kStyleVisible = 0x10000000,
    kStyleDisabled = 0x08000000,
    kStyleClipSiblings = 0x04000000,
    kStyleClipChildren = 0x02000000,
    kStyleCaption = 0x00C00000,
    kStyleVScroll = 0x00200000,
    kStyleHScroll = 0x00100000,
    kStyleThickFrame = 0x00040000,
};

enum class CursorShape {
    Arrow,
    Wait,
    Cross,
    IBeam,
    SizeAll,
    SizeHorizontal,
    SizeVertical,
    Hand,
    NoEntry
};

// Shows the wait cursor over the whole program while it lives; nothing without a user interface.
class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    bool shown_ = false;
};

// A weak reference: it reads null once the window has been destroyed.
class WindowRef {
  public:
    WindowRef() = default;
    Window* get() const { return alive_ ? *alive_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }

  private:
    friend class Window;
    explicit WindowRef(std::shared_ptr<Window*> alive) : alive_(std::move(alive)) {}
    std::shared_ptr<Window*> alive_;
};

class Window : public CommandTarget {
  public:
    Window();
    ~Window() override;

    // Creates the window. A null parent makes a top-level window whose rectangle is in global
    // coordinates; otherwise the rectangle is in the parent's client coordinates. Fails (false,
    // nothing left behind) when the window exists already or OnCreate refuses.
    bool Create(Window* parent, const Rect& rect, std::uint32_t id = 0,
                std::uint32_t style = kStyleChild | kStyleVisible, std::string_view text = {});
    // Takes over an existing widget (a control made by a dialog template): its events reach
    // this object's virtuals as well as the widget's own handling. Destroy() releases the
    // widget without deleting it unless ownWidget is set.
    bool Attach(QWidget* widget, std::uint32_t id, bool ownWidget = false);
    void Destroy();

    bool Exists() const { return widget_ != nullptr; }
    QWidget* widget() const { return widget_; }
    WindowRef Ref() const { return WindowRef(alive_); }
    // The window object whose widget is w or holds w; null when none does.
    static Window* FromWidget(const QWidget* w);

    std::uint32_t Id() const { return id_; }
    void SetId(std::uint32_t id) { id_ = id; }
    std::uint32_t Style() const { return style_; }
    void ModifyStyle(std::uint32_t remove, std::uint32_t add);

    Window* Parent() const { return parent_; }
    // Moves the window under a new parent (null: top level), keeping its rectangle in the new
    // parent's coordinates. Its place among the new parent's children is last.
    void SetParent(Window* parent);
    const std::vector<Window*>& Children() const { return children_; }
    // The first direct child with the id; null when none.
    Window* Child(std::uint32_t id) const;
    Window* TopLevel();
    // The direct child window under a point in client coordinates, or this window when none is;
    // null when the point is outside. Hidden or disabled children can be passed over.
    Window* ChildFromPoint(Point client, bool skipHidden = true, bool skipDisabled = false);

    // Geometry.
    Rect ClientRect() const;
    Rect WindowRect() const;  // global coordinates
    Rect RectInParent() const;
    void Move(const Rect& rectInParent, bool repaint = true);
    void MoveTo(Point topLeftInParent);
    void Resize(Size size);
    Point ClientToScreen(Point p) const;
    Point ScreenToClient(Point p) const;
    Rect ClientToScreen(const Rect& r) const;
    Rect ScreenToClient(const Rect& r) const;

    void Show(bool show = true);
    void Hide() { Show(false); }
    // Shows a top-level window without taking the focus from the active one.
    void ShowNoActivate();
    // Shown and every ancestor too.
    bool IsVisible() const;
    void Enable(bool enable = true);
    bool IsEnabled() const;
    void SetText(std::string_view text);
    std::string Text() const;
    void Invalidate();
    void Invalidate(const Rect& client);
    void Update();
    void SetFocus();
    bool HasFocus() const;
    void BringToTop();
    void SetCursor(CursorShape shape);
    // A cursor of the program's own (made from a resource image, say).
    void SetCursor(const QCursor& cursor);

    // Messages (see message.h). Send answers 0 for a window that does not exist.
    LResult Send(MessageId id, WParam w = 0, LParam l = 0);
    void Post(MessageId id, WParam w = 0, LParam l = 0);
    void PostCommand(std::uint32_t command) { Post(kCommandMessage, command, 0); }
    // Handlers for registered or private messages, tried before OnMessage.
    void OnMessageId(MessageId id, std::function<LResult(WParam, LParam)> handler);

    // Timers by (window, id): setting an id again restarts it with the new interval.
    void SetTimer(std::uint32_t id, int intervalMs);
    void KillTimer(std::uint32_t id);
    bool HasTimer(std::uint32_t id) const;

    // Mouse capture: one owner in the program. The previous owner gets OnCaptureLost.
    void SetCapture();
    void ReleaseCapture();
    bool HasCapture() const;
    static Window* GetCapture();

    // The message dispatcher: the message handlers, then OnMessage, then 0.
    virtual LResult HandleMessage(const Message& message);

  protected:
    // The widget the window is made of; the default is a plain widget that forwards events.
    virtual QWidget* CreateWidget(QWidget* parent);
    virtual bool OnCreate() { return true; }
    virtual void OnDestroy() {}
    virtual void PostNcDestroy() {}
    // A top-level window was asked to close; the default destroys it.
    virtual void OnClose() { Destroy(); }
    virtual void OnSize(Size client) { (void)client; }
    virtual void OnMove(Point topLeft) { (void)topLeft; }
    virtual void OnPaint(QPainter& painter, const Rect& dirty);
    virtual void OnMouseDown(const MouseEvent& e) { (void)e; }
    virtual void OnMouseUp(const MouseEvent& e) { (void)e; }
    // The default treats a double click as another press.
    virtual void OnDoubleClick(const MouseEvent& e) { OnMouseDown(e); }
    virtual void OnMouseMove(const MouseEvent& e) { (void)e; }
    virtual void OnMouseLeave() {}
    // Answer true when the wheel was used; otherwise the parent is offered it.
    virtual bool OnWheel(const WheelEvent& e) {
        (void)e;
        return false;
    }
    // Answer true when the key was used. Releases of auto-repeated keys never arrive.
    virtual bool OnKeyDown(const KeyEvent& e) {
        (void)e;
        return false;
    }
    virtual bool OnKeyUp(const KeyEvent& e) {
        (void)e;
        return false;
    }
    // Called before each mouse move; call SetCursor here to choose the cursor for the point.
    virtual void OnSetCursor(Point client) { (void)client; }
    virtual void OnTimer(std::uint32_t id) { (void)id; }
    // The capture went to another window (null: released).
    virtual void OnCaptureLost(Window* newOwner) { (void)newOwner; }
    virtual void OnShow(bool shown) { (void)shown; }
    virtual void OnFocus(bool gained) { (void)gained; }
    // A top-level window became the active window, or stopped being it.
    virtual void OnActivate(bool active) { (void)active; }
    // The window was enabled or disabled.
    virtual void OnEnable(bool enabled) { (void)enabled; }
    // A command sent to this window; the default runs it along the window's route. Answer
    // whether it was handled.
    virtual bool OnCommand(CommandId id) { return ExecuteCommand(id); }
    // Registered and private messages that no handler took. nullopt answers 0.
    virtual std::optional<LResult> OnMessage(const Message& message) {
        (void)message;
        return std::nullopt;
    }
    // A key or mouse press is offered to the window it is for and each ancestor before it is
    // dispatched; answering true swallows it.
    virtual bool PreTranslateKey(const KeyEvent& e, bool down) {
        (void)e;
        (void)down;
        return false;
    }

  private:
    friend class WindowWidget;
    friend class DialogWidget;
    friend bool TranslateEvent(Window* window, QWidget* widget, QEvent* event, bool attached);
    friend bool WalkPreTranslate(Window* target, const KeyEvent& e, bool down);

    void Register(QWidget* widget, std::uint32_t id, std::string_view text);
    void TearDown(bool deleteWidget);
    void DeliverSize();
    void DeliverMove();
    void ApplyStyleToWidget();
    bool DispatchMouse(int kind, const MouseEvent& e);
    bool DispatchWheel(int angleDelta, const WheelEvent& base);
    bool DispatchKey(const KeyEvent& e, bool down);
    bool DispatchPreTranslate(const KeyEvent& e, bool down);
    void DispatchPaint(QPainter& painter, const Rect& dirty);
    void DispatchTimer(int qtTimerId);
    void DispatchClose();

    QWidget* widget_ = nullptr;
    bool ownsWidget_ = true;
    bool destroying_ = false;
    std::shared_ptr<Window*> alive_;
    Window* parent_ = nullptr;
    std::vector<Window*> children_;
    std::uint32_t id_ = 0;
    std::uint32_t style_ = 0;
    Size lastSize_{-1, -1};
    Point lastPos_{};
    int wheelRemainder_ = 0;
    std::map<std::uint32_t, int> timers_;  // our id -> Qt timer id
    std::map<MessageId, std::function<LResult(WParam, LParam)>> messageHandlers_;
    QObject* filter_ = nullptr;  // event filter of an attached widget
};

// Free forms of sending and posting, for callers that hold a reference.
LResult SendMessage(Window* window, MessageId id, WParam w = 0, LParam l = 0);
void PostMessage(const WindowRef& window, MessageId id, WParam w = 0, LParam l = 0);
// Delivers every post queued so far (and those they post in turn), in order.
void DeliverPostedMessages();

}  // namespace ui
