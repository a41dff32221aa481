#include "engine/render/material_tiles.h"

#include <cmath>
#include <optional>

#include "engine/core/engine_root.h"
#include "engine/geometry/model.h"
#include "engine/geometry/object.h"
#include "engine/render/scene_utilities.h"
#include "engine/resources/material.h"
#include "engine/resources/tex_effects.h"
#include "platform/base/clock.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"
#include "platform/math/vector.h"

namespace {

constexpr float kSmallestSpan = 0.001f;

// The affine map from (flipped) texture space onto the triangle: p = origin + u * du + v * dv.
struct TextureToWorld {
    math::Vec3 origin;
    math::Vec3 du;
    math::Vec3 dv;
};

std::optional<TextureToWorld> MapTriangle(const std::array<math::Vec3, 3>& p,
                                          const std::array<math::Vec2, 3>& t) {
    const math::Vec2 a = t[1] - t[0];
    const math::Vec2 b = t[2] - t[0];
    const float det = a.x * b.y - a.y * b.x;
    if (det == 0) {
        return std::nullopt;
    }
    const math::Vec3 e1 = p[1] - p[0];
    const math::Vec3 e2 = p[2] - p[0];
    // Solve [a; b] * [du; dv] = [e1; e2].
    const math::Vec3 du = (e1 * b.y - e2 * a.y) * (1.0f / det);
    const math::Vec3 dv = (e2 * a.x - e1 * b.x) * (1.0f / det);
    return TextureToWorld{p[0] - du * t[0].x - dv * t[0].y, du, dv};
}

std::optional<std::array<math::Plane, 3>> EdgePlanes(const std::array<math::Vec3, 3>& p) {
    std::array<math::Plane, 3> planes;
    for (int edge = 0; edge < 3; ++edge) {
        const math::Vec3& a = p[edge];
        const math::Vec3& b = p[(edge + 1) % 3];
        const math::Vec3& opposite = p[(edge + 2) % 3];
        math::Vec3 inward;
        if (!FootOfPerpendicularDirection(opposite, a, b, &inward) ||
            math::Dot(inward, inward) == 0) {
            return std::nullopt;
        }
        planes[edge] = math::PlaneFromPointNormal(a, inward);
    }
    return planes;
}

math::Mat4 Rows(math::Vec3 x, math::Vec3 y, math::Vec3 z, math::Vec3 origin) {
    math::Mat4 m;
    const math::Vec3 rows[4] = {x, y, z, origin};
    for (int r = 0; r < 4; ++r) {
        m.m[r][0] = rows[r].x;
        m.m[r][1] = rows[r].y;
        m.m[r][2] = rows[r].z;
        m.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    return m;
}

}  // namespace

math::Mat4 TimedSlotMatrix(const TexTransformBlock& slot, std::uint32_t startTime,
                           std::uint8_t* animated) {
    AllGlobals_* root = CurrentRoot();
    if (!slot.animated || root == nullptr || slot.effectIndex >= root->texEffects.size() ||
        root->texEffects[slot.effectIndex] == nullptr) {
        return slot.matrix;
    }
    // The difference is taken modulo 2^32, so a clock that wrapped still counts forwards.
    const std::uint32_t elapsed = static_cast<std::uint32_t>(base::NowMs()) - startTime;
    const float phase = TexAnimationPhase(slot, elapsed);
    if (slot.speed != 0 && animated != nullptr) {
        *animated = 1;
    }
    return slot.matrix * root->texEffects[slot.effectIndex]->ComputeMatrix(phase, slot.effectParams,
                                                                           slot.effectOptions);
}

base::HResult PlaceMaterialTiles(Model_& hostModel, std::uint32_t partIndex, Object_& host,
                                 const Material_& material, std::vector<TileInstance>& instances,
                                 std::uint8_t* animated) {
    if (hostModel.MainData() == nullptr || partIndex >= hostModel.PartCount()) {
        return base::kFail;
    }
    const PartRecord& part = hostModel.parts()[partIndex];
    std::optional<math::Mat4> first;
    if (material.baseTexture != nullptr && material.baseTransform &&
        (material.flags & material_flag::kTilesFollowBaseTransform) != 0) {
        first = TimedSlotMatrix(*material.baseTransform, material.startTime, animated);
    }
    std::optional<math::Mat4> secondInverse;
    if (material.objectTransform) {
        secondInverse =
            math::Inverse(TimedSlotMatrix(*material.objectTransform, material.startTime, animated));
    }
    const bool relief = (material.flags & material_flag::kTileRelief) != 0;
    // Model y runs up the tile, texture v down it.
    const math::Mat4 tileFrame = math::Scaling({1, -1, 1}) * math::Translation({0, 1, 0});

    for (std::uint32_t face = part.firstFace; face < part.firstFace + part.faceCount; ++face) {
        std::array<ModelVertex, 3> corners;
        if (hostModel.GetPartFaceVertices(partIndex, face, true, &corners) < 0) {
            return base::kFail;
        }
        std::array<math::Vec3, 3> p;
        std::array<math::Vec2, 3> t;
        for (std::size_t k = 0; k < 3; ++k) {
            p[k] = math::TransformCoord(corners[k].position, host.world());
            t[k] = first ? math::TransformCoord(corners[k].tex0, *first) : corners[k].tex0;
            t[k].y = 1.0f - t[k].y;
        }
        const std::optional<std::array<math::Plane, 3>> edges = EdgePlanes(p);
        const std::optional<TextureToWorld> map = MapTriangle(p, t);
        if (!edges || !map) {
            continue;
        }
        const float uMin = std::min({t[0].x, t[1].x, t[2].x});
        const float uMax = std::max({t[0].x, t[1].x, t[2].x});
        const float vMin = std::min({t[0].y, t[1].y, t[2].y});
        const float vMax = std::max({t[0].y, t[1].y, t[2].y});
        if (uMax - uMin < kSmallestSpan || vMax - vMin < kSmallestSpan) {
            continue;
        }
        math::Vec3 normal = math::Normalize(math::Cross(p[1] - p[0], p[2] - p[0]));
        if (relief) {
            normal = normal * material.tileReliefHeight;
        }
        for (auto column = static_cast<std::int32_t>(std::floor(uMin)); column < uMax; ++column) {
            for (auto row = static_cast<std::int32_t>(std::floor(vMin)); row < vMax; ++row) {
                if (!TriangleCoversCell(column, row, t[0], t[1], t[2])) {
                    continue;
                }
                const auto u0 = static_cast<float>(column);
                const auto v0 = static_cast<float>(row);
                const math::Mat4 tileToTexture = math::Translation({u0, v0, 0});
                const math::Mat4 onTriangle =
                    Rows(map->du, map->dv, normal, map->origin + map->du * u0 + map->dv * v0);
                math::Mat4 placement = tileFrame * onTriangle;
                if (secondInverse) {
                    placement = *secondInverse * placement;
                }
                instances.push_back({placement, tileFrame * tileToTexture, *edges});
            }
        }
    }
    return base::kOk;
}
