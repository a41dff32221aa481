#pragma once
// The three-point viewing tool: the user places the camera by pairs of clicks. Each pair is a
// point on a surface of the scene and the spot of the window (of the background picture, say)
// where that point is to appear. While the second click of a pair is awaited the camera
// follows the mouse, so that the chosen points stay where they were put and the newest one
// lies under the mouse. After the third pair the view keeps the camera as a new viewpoint.
//
// Steps: 0 until the start (command 1105 or Space); then 2, 3, ... one more per accepted
// click: even steps take a surface point, odd ones a spot of the window. The view hears each
// step (surface steps and picking steps by their own messages), a redraw request, and the end
// of the tool.

#include <cstdint>
#include <optional>
#include <vector>

#include "converter/tools/tool.h"
#include "engine_client/handles.h"
#include "platform/math/types.h"
#include "platform/ui/message.h"

namespace converter {

class Ck4vConvChildView;

inline constexpr ui::MessageId kViewSurfaceStep = ui::kUserMessage + 37;
inline constexpr ui::MessageId kViewPickingStep = ui::kUserMessage + 38;
inline constexpr ui::MessageId kViewThreePointEnded = ui::kUserMessage + 39;
// The view's brightness factor while a spot of the window is picked, so that the background
// shows through, and otherwise.
inline constexpr float kPickingBrightness = 0.08f;
inline constexpr float kSurfaceBrightness = 0.2f;

class CTool3PointViewing : public CToolWithClickOnLButtonUp {
  public:
    static constexpr int kLastStep = 7;  // the click of this step ends the tool

    // With `announcePicking` every step is announced as a picking step (the silent wizard).
    CTool3PointViewing(CPlayerControl* control, Ck4vConvChildView* view, bool announcePicking);
    ~CTool3PointViewing() override;

    bool WantsMouseMoves() const override;
    bool ExecutesOnButtonUp() const override { return step_ >= kLastStep; }
    bool AcceptsEmptyClick() const override { return IsPickingStep(); }
    bool KeepsViewState() const override { return false; }
    bool OnMouseMove(ui::Point point, const PickRecord& pick) override;
    void OnPointerLeft() override;
    bool OnClick(ui::Point point, const PickRecord& pick) override;
    bool Execute(ui::Point point, const PickRecord& pick) override;
    bool OnStartCommand() override;
    bool OnToggleCommand() override;
    bool WantsRenderEvents() const override { return true; }
    void OnRender(std::vector<Object_*>& objects, const RenderContext& context, int pass) override;
    bool DrawOverlay(QPainter& painter, const RenderContext& context) override;

    int Step() const { return step_; }
    bool SnapsToCorners() const { return snapToCorners_; }
    const std::vector<math::Vec3>& SurfacePoints() const { return surfacePoints_; }
    // The window's spots in normalised coordinates (those of NormalisedPoint).
    const std::vector<math::Vec2>& WindowSpots() const { return windowSpots_; }

  private:
    bool IsPickingStep() const { return step_ > 0 && step_ % 2 == 1; }
    void AnnounceStep();
    // Places the camera for the chosen pairs, the newest surface point at the spot given.
    void Navigate(math::Vec2 newestSpot);
    // The face corner nearest the hit (the first of equal ones); remembered for the marker.
    math::Vec3 Snap(const PickRecord& pick);

    Ck4vConvChildView* view_;
    bool announcePicking_;
    int step_ = 0;
    bool snapToCorners_ = false;
    bool snapped_ = false;
    math::Vec3 snapPoint_;
    std::vector<math::Vec3> surfacePoints_;
    std::vector<math::Vec2> windowSpots_;
    std::optional<ui::Point> mouse_;  // the last point the mouse was seen at
    zoruvis::zvhModelWrapper marker_;
    zoruvis::zvhModelWrapper snapMarker_;
};

}  // namespace converter
