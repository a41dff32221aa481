#pragma once
// View tools: short-lived objects that give the mouse in the scene's view a meaning of their
// own for a while (add a reflection, add a shadow, copy a material, ...). The view holds at most
// one, forwards the player control's input to it and releases it when it ends.
//
// The protocol: a button press over an element is recorded by click tools and acted upon at
// the release (`Execute`), unless a tool acts at once (`ExecutesOnButtonUp` false: `OnClick`).
// After `Execute` a tool that does not keep the view state ends.

#include <QCursor>
#include <cstdint>
#include <optional>
#include <vector>

#include "converter/player/pick_record.h"
#include "converter/player/player_events.h"
#include "platform/ui/command.h"
#include "platform/ui/geometry.h"

class Object_;
class QPainter;

namespace converter {

class CPlayerControl;
class Ck4vConvChildView;

class IK4vConvTool {
  public:
    virtual ~IK4vConvTool() = default;

    // The view is done with the tool: the control navigates again. The view destroys the
    // tool right after.
    virtual void Release() = 0;

    virtual std::uint32_t GetCommandId() const = 0;
    virtual bool IsFinished() const = 0;
    virtual bool WantsMouseMoves() const = 0;
    virtual bool NeedsRedraw() const = 0;
    virtual bool ExecutesOnButtonUp() const = 0;
    virtual bool KeepsViewState() const = 0;
    virtual bool OnMouseMove(ui::Point point, const PickRecord& pick) = 0;
    virtual bool OnClick(ui::Point point, const PickRecord& pick) = 0;
    virtual bool OnMouseOver(ui::Point point, const PickRecord& pick) = 0;
    virtual bool OnHover(ui::Point point, const PickRecord& pick) = 0;
    virtual bool CanExecuteAt(ui::Point point, const PickRecord& pick) = 0;
    virtual bool Execute(ui::Point point, const PickRecord& pick) = 0;
    virtual bool AcceptsEmptyClick() const = 0;
    virtual bool UpdateCommandUI(ui::CommandUI& item) = 0;
    // Kind 1: the button-pressed flag (set, or read and clear); kind 2: hover tracking.
    virtual bool QueryState(int kind, bool set) = 0;
    virtual void CollectSceneObjects(std::vector<Object_*>& objects) = 0;
    virtual bool OnStartCommand() = 0;
    virtual bool OnToggleCommand() = 0;
    virtual bool WantsRenderEvents() const = 0;
    // While the tool wants render events: the objects it adds to one frame, with a reference
    // each (the view releases them after the frame). Pass 0 is drawn with the scene, pass 1
    // on top of it.
    virtual void OnRender(std::vector<Object_*>& objects, const RenderContext& context,
                          int pass) = 0;
    virtual void AfterExecute() = 0;
    // Paints the tool's 2D marks over a finished frame; true when it painted any.
    virtual bool DrawOverlay(QPainter& painter, const RenderContext& context) = 0;
    // Drops an unfinished drag, keeping what it changed; false when there was none.
    virtual bool Reset() = 0;
    // The pointer left the view with no button down: what followed it goes.
    virtual void OnPointerLeft() = 0;
};

class CToolImpl : public IK4vConvTool {
  public:
    // With a cursor image (its tip at the top left) the control shows it and keeps its mode;
    // without one (0) the control takes the tool mode.
    CToolImpl(CPlayerControl* control, std::int32_t toolMode, std::uint32_t commandId,
              std::uint32_t cursorImage);
    ~CToolImpl() override;

    std::uint32_t GetCommandId() const override { return 0; }
    bool IsFinished() const override { return false; }
    bool WantsMouseMoves() const override { return false; }
    bool NeedsRedraw() const override { return false; }
    bool ExecutesOnButtonUp() const override { return true; }
    bool KeepsViewState() const override { return false; }
    bool OnMouseMove(ui::Point, const PickRecord&) override { return false; }
    bool OnClick(ui::Point, const PickRecord&) override { return false; }
    bool OnMouseOver(ui::Point, const PickRecord&) override { return false; }
    bool OnHover(ui::Point, const PickRecord&) override { return false; }
    bool CanExecuteAt(ui::Point, const PickRecord&) override { return true; }
    bool AcceptsEmptyClick() const override { return false; }
    bool UpdateCommandUI(ui::CommandUI&) override { return false; }
    bool QueryState(int, bool) override { return false; }
    void CollectSceneObjects(std::vector<Object_*>&) override {}
    bool OnStartCommand() override { return false; }
    bool OnToggleCommand() override { return false; }
    bool WantsRenderEvents() const override { return false; }
    void OnRender(std::vector<Object_*>&, const RenderContext&, int) override {}
    void AfterExecute() override {}
    bool DrawOverlay(QPainter&, const RenderContext&) override { return false; }
    bool Reset() override { return false; }
    void OnPointerLeft() override {}
    void Release() override;

    std::uint32_t StartingCommand() const { return commandId_; }

  protected:
    CPlayerControl* control() const { return control_; }
    // The cursor made from the tool's cursor image; null without one.
    const QCursor* OwnCursor() const { return cursor_ ? &*cursor_ : nullptr; }

  private:
    CPlayerControl* control_;
    std::uint32_t commandId_;
    std::optional<QCursor> cursor_;
};

// Base of the tools that act when the button goes up over the element it went down on.
class CToolWithClickOnLButtonUp : public CToolImpl {
  public:
    using CToolImpl::CToolImpl;
    bool QueryState(int kind, bool set) override;

  private:
    bool pressed_ = false;
};

}  // namespace converter
