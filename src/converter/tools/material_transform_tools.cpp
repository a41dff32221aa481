#include "converter/tools/material_transform_tools.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "converter/player/player_control.h"
#include "engine/zv_api.h"
#include "persistence/shared_geometry.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"
#include "resources/ids.h"

namespace converter {

namespace {

// Minus two pi as a float: a drag over the screen's height turns the texture once.
constexpr float kTurnPerScreenHeight = -6.2831854820251465f;
constexpr double kScaleExponentPerScreenHeight = -4.0;

// The height of the screen that shows the point (the primary screen's when none does).
float ScreenHeightAt(CPlayerControl* control, ui::Point client) {
    QScreen* screen = nullptr;
    if (control != nullptr && control->Exists()) {
        const ui::Point global = control->ClientToScreen(client);
        screen = QGuiApplication::screenAt(QPoint(global.x, global.y));
    }
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const int height = screen != nullptr ? screen->geometry().height() : 0;
    return height > 0 ? static_cast<float>(height) : 1.0f;
}

// Projective texture matrices (with a last column other than 0) are left alone.
bool IsAffineTexturePlacement(const MaterialDesc& desc) {
    const math::Mat4& m = desc.baseTransform.matrix;
    return !desc.hasBaseTransform || (m.m[0][3] == 0 && m.m[1][3] == 0 && m.m[2][3] == 0);
}

}  // namespace

math::Mat4 ComposeTexTransform(const math::Mat4& source, const TexturePlacementChange& change) {
    const std::optional<math::Mat4> placementMatrix = math::Inverse(source);
    if (!placementMatrix) {
        return source;
    }
    persistence::Placement2D placement = persistence::Matrix2DDecompose(*placementMatrix);
    if (change.angle) {
        placement.angle += *change.angle;
    }
    if (change.pan) {
        placement.origin = placement.origin + *change.pan;
    }
    if (change.scale) {
        placement.scale = {placement.scale.x * change.scale->x,
                           placement.scale.y * change.scale->y};
    }
    const math::Mat4 rebuilt =
        persistence::Matrix2DFromParts(placement.angle, placement.origin.x, placement.origin.y,
                                       placement.scale.x, placement.scale.y);
    return math::Inverse(rebuilt).value_or(source);
}

math::Vec3 TransformPointAffine(math::Vec3 point, const math::Mat4& m) {
    return {point.x * m.m[0][0] + point.y * m.m[1][0] + point.z * m.m[2][0] + m.m[3][0],
            point.x * m.m[0][1] + point.y * m.m[1][1] + point.z * m.m[2][1] + m.m[3][1],
            point.x * m.m[0][2] + point.y * m.m[1][2] + point.z * m.m[2][2] + m.m[3][2]};
}

std::optional<math::Mat4> FaceTextureFrame(const math::Vec3 corners[3], const math::Vec2 uvs[3]) {
    const math::Vec3 edge1 = corners[1] - corners[0];
    const math::Vec3 edge2 = corners[2] - corners[0];
    const math::Vec3 normal = math::Cross(edge1, edge2);
    math::Mat4 face;
    face.m[0][0] = edge1.x, face.m[0][1] = edge1.y, face.m[0][2] = edge1.z;
    face.m[1][0] = edge2.x, face.m[1][1] = edge2.y, face.m[1][2] = edge2.z;
    face.m[2][0] = normal.x, face.m[2][1] = normal.y, face.m[2][2] = normal.z;
    face.m[3][0] = corners[0].x, face.m[3][1] = corners[0].y, face.m[3][2] = corners[0].z;
    float determinant = 0;
    const std::optional<math::Mat4> toFace = math::Inverse(face, &determinant);
    if (!toFace || determinant == 0 || !std::isfinite(determinant)) {
        return std::nullopt;  // a face without area has no frame
    }
    const math::Vec2 du = uvs[1] - uvs[0];
    const math::Vec2 dv = uvs[2] - uvs[0];
    math::Mat4 texture;
    texture.m[0][0] = du.x, texture.m[0][1] = du.y, texture.m[0][2] = 0;
    texture.m[1][0] = dv.x, texture.m[1][1] = dv.y, texture.m[1][2] = 0;
    texture.m[2][0] = 0, texture.m[2][1] = 0, texture.m[2][2] = du.x * dv.y - du.y * dv.x;
    texture.m[3][0] = uvs[0].x, texture.m[3][1] = uvs[0].y, texture.m[3][2] = 1;
    return *toFace * texture;
}

CToolMaterialTransform::CToolMaterialTransform(CPlayerControl* control, std::uint32_t commandId,
                                               std::uint32_t cursorImage)
    : CToolImpl(control, 0, commandId, cursorImage) {}

CToolMaterialTransform::~CToolMaterialTransform() {
    if (!committed_ && dragCount_ > 0) {
        RestoreSavedMaterial();
    }
    if (control() != nullptr) {
        control()->StopTracking();
    }
}

void CToolMaterialTransform::RestoreSavedMaterial() {
    // The material itself goes back, so every part that wears it does.
    if (picked_.IsValid()) {
        ZVSetMaterialDesc(&saved_, picked_.Get());
    }
    if (control() != nullptr) {
        control()->Redraw();
    }
}

bool CToolMaterialTransform::CanExecuteAt(ui::Point point, const PickRecord& pick) {
    (void)point;
    if (!pick.valid || pick.material == nullptr) {
        return false;
    }
    MaterialDesc desc;
    return ZVGetMaterialDesc(pick.material, &desc) == base::kOk && IsAffineTexturePlacement(desc);
}

bool CToolMaterialTransform::OnClick(ui::Point point, const PickRecord& pick) {
    if (!pick.valid || pick.material == nullptr || dragCount_ > 0) {
        return false;
    }
    picked_ = zoruvis::zvhMaterialWrapper(pick.material);
    if (ZVGetMaterialDesc(picked_.Get(), &saved_) != base::kOk) {
        picked_.Release();
        return false;
    }
    working_ = saved_;
    ++dragCount_;
    // The drag's moves and its release come to the control wherever the mouse goes.
    if (control() != nullptr) {
        control()->StartTracking();
    }
    object_ = zoruvis::zvhObjectWrapper(pick.displayedObject);
    part_ = pick.part;
    face_ = pick.face;
    startHit_ = pick.hitPoint;
    startPoint_ = point;
    return true;
}

bool CToolMaterialTransform::OnMouseMove(ui::Point point, const PickRecord& pick) {
    if (dragCount_ == 0) {
        // Over a part it can drag the tool shows its own cursor, elsewhere the refusing one.
        if (control() != nullptr) {
            if (CanExecuteAt(point, pick)) {
                control()->SetToolMode(kToolModeNavigate);
                control()->SetToolCursor(OwnCursor());
            } else {
                control()->SetToolCursor(nullptr);
                control()->SetToolMode(kToolModeTransform);
            }
        }
        return false;
    }
    const std::optional<TexturePlacementChange> change = ChangeAt(point);
    if (!change) {
        return false;
    }
    // Every step starts again from the placement at the press.
    working_.hasBaseTransform = true;
    const math::Mat4 start =
        saved_.hasBaseTransform ? saved_.baseTransform.matrix : math::Mat4::Identity();
    working_.baseTransform.matrix = ComposeTexTransform(start, *change);
    ZVSetMaterialDesc(&working_, picked_.Get());
    if (control() != nullptr) {
        control()->Redraw();
    }
    return true;
}

bool CToolMaterialTransform::Execute(ui::Point point, const PickRecord& pick) {
    (void)point;
    (void)pick;
    committed_ = true;
    return dragCount_ > 0;
}

bool CToolMaterialTransform::Reset() {
    const bool dragging = dragCount_ > 0;
    // A dropped drag leaves the material as it was at the press.
    if (dragging && !committed_) {
        RestoreSavedMaterial();
    }
    dragCount_ = 0;
    committed_ = false;
    if (control() != nullptr) {
        control()->StopTracking();
    }
    return dragging;
}

float CToolMaterialTransform::RiseInScreenHeights(ui::Point point) const {
    return static_cast<float>(startPoint_.y - point.y) / ScreenHeightAt(control(), point);
}

CToolMaterialScale::CToolMaterialScale(CPlayerControl* control)
    : CToolMaterialTransform(control, res::cmd::ConvToolScaleTexture,
                             res::img::CursorScaleTexture) {}

std::optional<TexturePlacementChange> CToolMaterialScale::ChangeAt(ui::Point point) {
    const auto factor =
        static_cast<float>(std::exp(kScaleExponentPerScreenHeight * RiseInScreenHeights(point)));
    return TexturePlacementChange{std::nullopt, std::nullopt, math::Vec2{factor, factor}};
}

CToolMaterialRotate::CToolMaterialRotate(CPlayerControl* control)
    : CToolMaterialTransform(control, res::cmd::ConvToolRotateTexture,
                             res::img::CursorRotateTexture) {}

std::optional<TexturePlacementChange> CToolMaterialRotate::ChangeAt(ui::Point point) {
    return TexturePlacementChange{RiseInScreenHeights(point) * kTurnPerScreenHeight, std::nullopt,
                                  std::nullopt};
}

CToolMaterialMovePan::CToolMaterialMovePan(CPlayerControl* control)
    : CToolMaterialTransform(control, res::cmd::ConvToolMoveTexture, res::img::CursorMoveTexture) {}

std::optional<TexturePlacementChange> CToolMaterialMovePan::ChangeAt(ui::Point point) {
    math::Vec3 corners[3];
    math::Vec2 uvs[3];
    if (control() == nullptr ||
        ZVGetObjectFace(HitObject(), HitPart(), HitFace(), &corners[0], &corners[1], &corners[2],
                        &uvs[0], &uvs[1], &uvs[2], nullptr) != base::kOk) {
        return std::nullopt;
    }
    const math::Plane plane = math::PlaneFromPoints(corners[0], corners[1], corners[2]);
    math::Vec3 nearPoint;
    math::Vec3 farPoint;
    if (!control()->RayThroughPoint(point, &nearPoint, &farPoint)) {
        return std::nullopt;
    }
    const std::optional<math::Vec3> onFace = math::IntersectLine(plane, nearPoint, farPoint);
    const std::optional<math::Mat4> frame = FaceTextureFrame(corners, uvs);
    if (!onFace || !frame) {
        return std::nullopt;  // looking along the face, or a face without area
    }
    const math::Vec3 now = TransformPointAffine(*onFace, *frame);
    const math::Vec3 start = TransformPointAffine(StartHit(), *frame);
    return TexturePlacementChange{std::nullopt, math::Vec2{now.x - start.x, now.y - start.y},
                                  std::nullopt};
}

}  // namespace converter
