#include "converter/tools/three_point_tool.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "converter/player/player_control.h"
#include "converter/view/view.h"
#include "engine/zv_api.h"
#include "engine_client/shape_builder.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "resources/ids.h"

namespace converter {

namespace {

// Markers keep their size in the world, whatever the scene's scale.
constexpr float kMarkerRadius = 0.1f;
constexpr std::uint32_t kMarkerRings = 16;
constexpr std::uint32_t kMarkerSegments = 16;
constexpr float kMarkerColour[4] = {0, 1, 0, 0.7f};
constexpr float kSnapMarkerColour[4] = {0, 0.7f, 0, 0.7f};
constexpr QRgb kGuideLineColour = 0xFF20E020;
constexpr double kSpotCross = 5;  // half the size of a spot's cross, in pixels

zoruvis::zvhModelWrapper MakeSphere(const float colour[4]) {
    zoruvis::CzoruVisModelConstructor constructor;
    const zoruvis::zvhMaterialWrapper material(colour);
    constructor.AddEllipsoid(material, {0, 0, 0}, kMarkerRings, kMarkerSegments, kMarkerRadius,
                             kMarkerRadius, kMarkerRadius);
    zoruvis::zvhModelWrapper model;
    constructor.CreateModel(model);
    return model;
}

void AppendMarker(const zoruvis::zvhModelWrapper& model, math::Vec3 at,
                  std::vector<Object_*>& objects) {
    if (!model.IsValid()) {
        return;
    }
    const math::Mat4 placement = math::Translation(at);
    Object_* object = nullptr;
    if (ZVCreateObject(model.Get(), &object, &placement) == base::kOk && object != nullptr) {
        objects.push_back(object);  // the view releases it after the frame
    }
}

constexpr int kFitRounds = 8;

// How far the points lie from their spots at most, in normalised units.
float LargestMiss(View_* view, const std::vector<math::Vec3>& points,
                  const std::vector<math::Vec2>& spots) {
    math::Mat4 projection;
    if (ZVGetViewProjectionMatrix(view, &projection) != base::kOk) {
        return 0;
    }
    float largest = 0;
    for (std::size_t i = 0; i < points.size() && i < spots.size(); ++i) {
        const math::Vec3 shown = math::TransformCoord(points[i], projection);
        largest =
            std::max({largest, std::fabs(shown.x - spots[i].x), std::fabs(shown.y - spots[i].y)});
    }
    return largest;
}

QPointF ToPixel(math::Vec2 normalised, ui::Size viewport) {
    return {(normalised.x + 1) * 0.5 * viewport.width, (normalised.y + 1) * 0.5 * viewport.height};
}

}  // namespace

CTool3PointViewing::CTool3PointViewing(CPlayerControl* control, Ck4vConvChildView* view,
                                       bool announcePicking)
    : CToolWithClickOnLButtonUp(control, kToolModeNavigate, 0, 0),
      view_(view),
      announcePicking_(announcePicking),
      marker_(MakeSphere(kMarkerColour)),
      snapMarker_(MakeSphere(kSnapMarkerColour)) {}

CTool3PointViewing::~CTool3PointViewing() {
    if (view_ != nullptr) {
        view_->Post(kViewThreePointEnded);
    }
}

bool CTool3PointViewing::WantsMouseMoves() const {
    return step_ != 0 && (snapToCorners_ || IsPickingStep());
}

bool CTool3PointViewing::OnStartCommand() {
    if (step_ != 0) {
        return false;
    }
    step_ = 1;
    snapped_ = false;
    AnnounceStep();
    return true;
}

bool CTool3PointViewing::OnToggleCommand() {
    snapToCorners_ = !snapToCorners_;
    snapped_ = false;
    if (view_ != nullptr) {
        view_->Post(kViewRebuildScene);
    }
    return true;
}

void CTool3PointViewing::AnnounceStep() {
    if (step_ == 1) {
        step_ = 2;
    }
    if (step_ == 2 && control() != nullptr) {
        control()->SetToolMode(kToolModePickPoints);
    }
    if (view_ == nullptr) {
        return;
    }
    view_->Post(announcePicking_ || IsPickingStep() ? kViewPickingStep : kViewSurfaceStep,
                static_cast<ui::WParam>(step_), 0);
    view_->SetBrightnessFactor(IsPickingStep() ? kPickingBrightness : kSurfaceBrightness);
}

math::Vec3 CTool3PointViewing::Snap(const PickRecord& pick) {
    snapPoint_ = pick.hitPoint;
    snapped_ = true;
    math::Vec3 corners[3];
    if (ZVGetObjectFace(pick.displayedObject, pick.part, pick.face, &corners[0], &corners[1],
                        &corners[2], nullptr, nullptr, nullptr, nullptr) != base::kOk) {
        return snapPoint_;
    }
    float nearest = math::Length(corners[0] - pick.hitPoint);
    math::Vec3 snapped = corners[0];
    for (int i = 1; i < 3; ++i) {
        const float distance = math::Length(corners[i] - pick.hitPoint);
        if (distance < nearest) {
            nearest = distance;
            snapped = corners[i];
        }
    }
    snapPoint_ = snapped;
    return snapPoint_;
}

void CTool3PointViewing::Navigate(math::Vec2 newestSpot) {
    if (control() == nullptr || control()->EngineView() == nullptr || surfacePoints_.empty()) {
        return;
    }
    std::vector<math::Vec2> spots = windowSpots_;
    spots.resize(surfacePoints_.size(), newestSpot);
    View_* view = control()->EngineView();
    // Each fit starts from the camera of the last one; a few more bring the points onto their
    // spots to a fraction of a pixel.
    const ui::Size viewport = control()->ViewportSize();
    const float tolerance = 0.2f * 2.0f / static_cast<float>(std::max(1, viewport.width));
    for (int pass = 0; pass < kFitRounds; ++pass) {
        if (ZVNavigateView(static_cast<std::uint32_t>(surfacePoints_.size()), surfacePoints_.data(),
                           spots.data(), 0, view, 0, nullptr) != base::kOk ||
            LargestMiss(view, surfacePoints_, spots) <= tolerance) {
            break;
        }
    }
    control()->Redraw();
}

bool CTool3PointViewing::OnMouseMove(ui::Point point, const PickRecord& pick) {
    mouse_ = point;
    if (control() == nullptr) {
        return false;
    }
    if (!IsPickingStep()) {
        // Off the scene there is no corner to snap to, and no marker.
        if (snapToCorners_ && pick.valid) {
            Snap(pick);
        } else {
            snapped_ = false;
        }
        control()->Redraw();
        return true;
    }
    Navigate(control()->NormalisedPoint(point));
    return true;
}

void CTool3PointViewing::OnPointerLeft() {
    // Outside the view no click would snap: the marker goes until the pointer is back.
    if (snapped_ && !IsPickingStep()) {
        snapped_ = false;
        if (control() != nullptr) {
            control()->Redraw();
        }
    }
}

bool CTool3PointViewing::OnClick(ui::Point point, const PickRecord& pick) {
    if (step_ == 0 || control() == nullptr) {
        return false;
    }
    if (IsPickingStep()) {
        const math::Vec2 spot = control()->NormalisedPoint(point);
        Navigate(spot);
        windowSpots_.push_back(spot);
    } else {
        if (!pick.valid) {
            return false;
        }
        surfacePoints_.push_back(snapToCorners_ ? Snap(pick) : pick.hitPoint);
    }
    ++step_;
    snapped_ = false;
    AnnounceStep();
    return true;
}

bool CTool3PointViewing::Execute(ui::Point point, const PickRecord& pick) {
    (void)pick;
    if (control() != nullptr) {
        const math::Vec2 spot = control()->NormalisedPoint(point);
        Navigate(spot);
        windowSpots_.push_back(spot);
    }
    if (view_ != nullptr) {
        view_->PostCommand(res::cmd::ConvNewViewpoint);
    }
    return true;
}

void CTool3PointViewing::OnRender(std::vector<Object_*>& objects, const RenderContext& context,
                                  int pass) {
    (void)context;
    if (pass != 0) {
        return;
    }
    for (const math::Vec3& point : surfacePoints_) {
        AppendMarker(marker_, point, objects);
    }
    if (snapToCorners_ && snapped_) {
        AppendMarker(snapMarker_, snapPoint_, objects);
    }
}

bool CTool3PointViewing::DrawOverlay(QPainter& painter, const RenderContext& context) {
    math::Mat4 projection;
    if (context.view == nullptr || surfacePoints_.empty() ||
        ZVGetViewProjectionMatrix(context.view, &projection) != base::kOk) {
        return false;
    }
    // Each surface point is joined to its spot of the window, which is marked by a cross; the
    // newest one, while its spot is awaited, to the mouse.
    painter.setPen(QPen(QColor::fromRgba(kGuideLineColour), 1.5));
    bool drew = false;
    for (const math::Vec2& spot : windowSpots_) {
        const QPointF at = ToPixel(spot, context.viewport);
        painter.drawLine(at - QPointF(kSpotCross, kSpotCross),
                         at + QPointF(kSpotCross, kSpotCross));
        painter.drawLine(at - QPointF(kSpotCross, -kSpotCross),
                         at + QPointF(kSpotCross, -kSpotCross));
        drew = true;
    }
    for (std::size_t i = 0; i < surfacePoints_.size(); ++i) {
        const math::Vec3 shown = math::TransformCoord(surfacePoints_[i], projection);
        QPointF to;
        if (i < windowSpots_.size()) {
            to = ToPixel(windowSpots_[i], context.viewport);
        } else if (mouse_) {
            to = QPointF(mouse_->x + 0.5, mouse_->y + 0.5);
        } else {
            continue;
        }
        painter.drawLine(ToPixel({shown.x, shown.y}, context.viewport), to);
        drew = true;
    }
    return drew;
}

}  // namespace converter
