#pragma once
// The partner interfaces of the player control: the window that hosts a control implements
// them to hear its input and to add to its frames. Every handler answers whether it handled the
// event; an unhandled event gets the control's own behaviour (navigation, the context menu).

#include <cstdint>
#include <vector>

#include "converter/player/pick_record.h"
#include "platform/ui/geometry.h"
#include "platform/ui/message.h"

class Object_;
class View_;
class QPainter;

namespace converter {

// Buttons, plain pointer moves, part activation and window messages.
class IK4vPlayerPrivate4Events {
  public:
    virtual bool OnButtonDown(ui::Point point, const PickRecord& pick) = 0;
    // The pointer moved with no button down.
    virtual bool OnPointerMove(ui::Point point, const PickRecord& pick) = 0;
    // The pointer left the control's window with no button down.
    virtual void OnPointerLeft() {}
    // A double click on a part.
    virtual bool OnPartActivated(ui::Point point, const PickRecord& pick) = 0;
    // Keys, the wheel and registered messages that reach the control; `result` is what the
    // sender of a message gets back.
    virtual bool OnWindowMessage(ui::MessageId message, ui::WParam w, ui::LParam l,
                                 ui::LResult* result) = 0;
    // The host's view-wide option: whether it overrides the brightness of the shown objects.
    virtual bool GetViewOption() = 0;

  protected:
    ~IK4vPlayerPrivate4Events() = default;
};

// Drags and hovering.
class IK4vPlayerPrivateDragEvents {
  public:
    // The pointer moved with a button down.
    virtual bool OnDragMove(ui::Point point, std::uint32_t buttons) = 0;
    // `cancel`: the press was abandoned (the control lost the mouse), not released.
    virtual bool OnButtonUp(ui::Point point, const PickRecord& pick, bool cancel) = 0;
    // The element under a resting or moving pointer; null over no element.
    virtual bool OnHoverRecord(ui::Point point, const PickRecord* pick, bool suppress) = 0;
    virtual bool OnHover(ui::Point point) = 0;

  protected:
    ~IK4vPlayerPrivateDragEvents() = default;
};

// What a frame is drawn with.
struct RenderContext {
    View_* view = nullptr;
    ui::Size viewport;
};

// Taking part in drawing.
class IK4vPlayerPrivateRenderEvents {
  public:
    // Paints the frame instead of the control; false lets the control draw.
    virtual bool OnPaintFrame(QPainter& painter) = 0;
    // Objects for this frame alone: drawn with the scene, and on top of it.
    virtual bool CollectFrameObjects(const RenderContext& context,
                                     std::vector<Object_*>& sceneObjects,
                                     std::vector<Object_*>& overlayObjects) = 0;
    virtual bool OnFrameDone() = 0;
    // Paints on top of the finished frame, in the control's client coordinates.
    virtual void PaintOverlay(QPainter& painter, const RenderContext& context) {
        (void)painter;
        (void)context;
    }

  protected:
    ~IK4vPlayerPrivateRenderEvents() = default;
};

// Shows how far long work of the control has come (the bake of its soft shadows) while the
// work lasts: made as the work starts, told of each step, dropped when the work ends.
class IK4vPlayerWorkProgress {
  public:
    virtual ~IK4vPlayerWorkProgress() = default;
    // The share done, 0 to 1; false stops the work at its next step.
    virtual bool OnStep(float done) = 0;
};

}  // namespace converter

namespace converter {

// Window messages that the control hands to IK4vPlayerPrivate4Events::OnWindowMessage.
// A key press: wParam is the key code (ui::Key).
inline constexpr ui::MessageId kPlayerKeyDown = 0x0100;
// The wheel: wParam's high 16 bits are the signed delta (120 a notch), lParam the screen point
// (x in the low 16 bits, y in the high ones, both signed).
inline constexpr ui::MessageId kPlayerMouseWheel = 0x020A;

}  // namespace converter
