#include "matselector/texture_placement.h"

#include <cmath>

#include "persistence/shared_geometry.h"
#include "platform/math/matrix.h"

namespace matselector {

namespace {

constexpr float kDegreesPerRadian = 57.2957763671875f;
constexpr float kRadiansPerDegree = 0.01745329238474369f;
// A rotation drag starts only this far from the press point.
constexpr int kRotationDeadZone = 10;

// Rounded to so many decimals by truncation toward zero, as the stored values always were.
float TruncateTo(float value, float scale) {
    return static_cast<float>(static_cast<std::int64_t>(value * scale)) / scale;
}

}  // namespace

TexturePlacement PlacementFromMatrix(const math::Mat4& matrix) {
    const std::optional<math::Mat4> inverse = math::Inverse(matrix);
    if (!inverse) {
        return {};
    }
    const persistence::Placement2D parts = persistence::Matrix2DDecompose(*inverse);
    return {parts.scale.x, parts.scale.y, parts.origin.x, parts.origin.y, parts.angle};
}

std::optional<math::Mat4> MatrixFromPlacement(const TexturePlacement& placement) {
    if (placement.scaleX == 0.0f || placement.scaleY == 0.0f) {
        return std::nullopt;
    }
    return math::Inverse(persistence::Matrix2DFromParts(placement.rotation, placement.offsetX,
                                                        placement.offsetY, placement.scaleX,
                                                        placement.scaleY));
}

ObjectTexturePlacement ObjectPlacementFromMatrix(const math::Mat4& matrix) {
    const std::optional<math::Mat4> inverse = math::Inverse(matrix);
    if (!inverse) {
        return {};
    }
    const persistence::Placement parts = persistence::DecomposePlacementMatrix(*inverse);
    return {parts.scale.x,       parts.scale.y, parts.translation.x, parts.translation.y,
            parts.translation.z, parts.angleZ,  parts.angleX};
}

std::optional<math::Mat4> MatrixFromObjectPlacement(const ObjectTexturePlacement& placement) {
    if (placement.scaleX == 0.0f || placement.scaleY == 0.0f) {
        return std::nullopt;
    }
    const float scaleZ =
        std::sqrt(placement.scaleX * placement.scaleX + placement.scaleY * placement.scaleY);
    return math::Inverse(
        persistence::MatrixFromParts(placement.firstAngle, placement.secondAngle,
                                     {placement.offsetX, placement.offsetY, placement.offsetZ},
                                     {placement.scaleX, placement.scaleY, scaleZ}));
}

float ScaleProportion(const TexturePlacement& placement) {
    return placement.scaleY != 0.0f ? placement.scaleX / placement.scaleY : 1.0f;
}

void DragOffset(float& offsetX, float& offsetY, int dx, int dy) {
    offsetX = TruncateTo(offsetX + static_cast<float>(dx) / 100.0f, 10000.0f);
    offsetY = TruncateTo(offsetY - static_cast<float>(dy) / 100.0f, 10000.0f);
}

void DragScale(float& scaleX, float& scaleY, int dx, int dy, bool keepProportions) {
    if (keepProportions) {
        const float ratio = scaleX != 0.0f ? scaleY / scaleX : 1.0f;
        scaleX += static_cast<float>(dx + dy) / 50.0f;
        scaleY = scaleX * ratio;
    } else {
        scaleX += static_cast<float>(dx) / 100.0f;
        scaleY += static_cast<float>(dy) / 100.0f;
    }
    scaleX = TruncateTo(scaleX, 1000.0f);
    scaleY = TruncateTo(scaleY, 1000.0f);
}

bool DragRotation(TexturePlacement& placement, int dx, int dy) {
    if (dx * dx + dy * dy <= kRotationDeadZone * kRotationDeadZone) {
        return false;
    }
    const float degrees =
        std::atan2(static_cast<float>(dy), static_cast<float>(dx)) * kDegreesPerRadian;
    placement.rotation = TruncateTo(degrees, 10.0f) * kRadiansPerDegree;
    return true;
}

bool DragObjectTurn(ObjectTexturePlacement& placement, int dx, int dy) {
    if (dx * dx + dy * dy <= kRotationDeadZone * kRotationDeadZone) {
        return false;
    }
    constexpr float kDegreesPerPixel = 0.25f;
    placement.firstAngle += static_cast<float>(dx) * kDegreesPerPixel * kRadiansPerDegree;
    placement.secondAngle += static_cast<float>(dy) * kDegreesPerPixel * kRadiansPerDegree;
    return true;
}

}  // namespace matselector
