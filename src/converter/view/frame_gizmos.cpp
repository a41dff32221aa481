#include "converter/view/frame_gizmos.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "engine/render/view.h"
#include "engine/resources/material_desc.h"
#include "engine/zv_api.h"
#include "platform/math/matrix.h"

namespace converter {

namespace {

constexpr std::uint32_t kGizmoSegments = 16;
constexpr std::uint32_t kBallRings = 16;
// Gizmo sizes in screen pixels.
constexpr float kRodRadiusPixels = 5;
constexpr float kRodLengthPixels = 70;
constexpr float kPointBallPixels = 17;
constexpr float kSpotBallPixels = 10;
constexpr float kConeAlpha = 0.5f;
// The marker ball's radius is this part of the smaller side of the view's window.
constexpr float kMarkerShare = 150;
constexpr float kShortestNeedle = 0.001f;
// Beyond this cosine with the x axis the rim is spanned from the y axis.
constexpr float kNearlyAlongX = 0.7f;

math::Vec3 ToVec3(const gfx::Vector3& v) {
    return {v.x, v.y, v.z};
}

std::optional<math::Vec3> Project(const math::Mat4& viewProjection, math::Vec3 point) {
    const math::Vec4 h =
        math::Transform(math::Vec4{point.x, point.y, point.z, 1.0f}, viewProjection);
    if (h.w <= 1e-6f) {
        return std::nullopt;
    }
    return math::Vec3{h.x / h.w, h.y / h.w, h.z / h.w};
}

// One object of the constructor's model; empty when nothing was built.
zoruvis::zvhObjectWrapper MakeObject(zoruvis::CzoruVisModelConstructor& constructor) {
    zoruvis::zvhModelWrapper model;
    if (!constructor.CreateModel(model) || !model.IsValid()) {
        return {};
    }
    return zoruvis::zvhObjectWrapper(model.Get(), nullptr);
}

void AppendWithReference(const zoruvis::zvhObjectWrapper& object, std::vector<Object_*>& objects) {
    if (object.IsValid()) {
        ZVObjectAddRef(object.Get());
        objects.push_back(object.Get());
    }
}

zoruvis::zvhMaterialWrapper ColourMaterial(const gfx::ColorValue& c, float alpha) {
    return BuildColourMaterial(c.r, c.g, c.b, alpha);
}

// A rod through the point along the axis, `halfLength` either way.
void AddRod(zoruvis::CzoruVisModelConstructor& constructor,
            const zoruvis::zvhMaterialWrapper& material, math::Vec3 centre, math::Vec3 halfAxis,
            float radius) {
    constructor.AddSimpleCylinderBetween(material, centre - halfAxis, centre + halfAxis,
                                         kGizmoSegments, radius, radius);
}

void AddBall(zoruvis::CzoruVisModelConstructor& constructor,
             const zoruvis::zvhMaterialWrapper& material, math::Vec3 centre, float radius) {
    constructor.AddEllipsoid(material, centre, kBallRings, kGizmoSegments, radius, radius, radius);
}

// The gizmo's shapes by light type; false for a type without a gizmo.
bool AddLightShapes(const gfx::Light& light, math::Vec3 anchor, View_* view, int clientWidth,
                    zoruvis::CzoruVisModelConstructor& constructor) {
    const math::Vec3 position = ToVec3(light.position);
    const math::Vec3 direction = ToVec3(light.direction);
    const auto pixels = [&](math::Vec3 at, float count) {
        return PixelsToWorld(view, clientWidth, at, count);
    };
    const auto diffuse = ColourMaterial(light.diffuse, light.diffuse.a);
    switch (light.type) {
        case gfx::LightType::Directional: {
            float left = 0, right = 0, top = 0, bottom = 0;
            ZVGetViewWindow(view, &left, &right, &top, &bottom);
            AddRod(constructor, diffuse, anchor, direction * (right - left),
                   pixels(anchor, kRodRadiusPixels));
            return true;
        }
        case gfx::LightType::Point: {
            AddBall(constructor, ColourMaterial(light.specular, light.specular.a), position,
                    pixels(position, kPointBallPixels));
            const float half = pixels(position, kRodLengthPixels);
            const float radius = pixels(position, kRodRadiusPixels);
            for (const math::Vec3 axis :
                 {math::Vec3{1, 0, 0}, math::Vec3{0, 1, 0}, math::Vec3{0, 0, 1}}) {
                AddRod(constructor, diffuse, position, axis * half, radius);
            }
            return true;
        }
        case gfx::LightType::Spot: {
            AddBall(constructor, ColourMaterial(light.specular, light.specular.a), position,
                    pixels(position, kSpotBallPixels));
            const float length = pixels(position, kRodLengthPixels);
            const float radius = pixels(position, kRodRadiusPixels);
            constructor.AddSimpleCylinderBetween(diffuse, position, position + direction * length,
                                                 kGizmoSegments, radius, radius);
            BuildConeMesh(ColourMaterial(light.specular, kConeAlpha), constructor, position,
                          direction, length, light.phi);
            return true;
        }
    }
    return false;
}

}  // namespace

float PixelsToWorld(View_* view, int clientWidth, math::Vec3 point, float pixels) {
    math::Mat4 viewProjection;
    math::Mat4 inverse;
    if (view == nullptr || clientWidth <= 0 ||
        base::Failed(ZVGetViewProjectionMatrix(view, &viewProjection)) ||
        base::Failed(ZVGetInverseViewProjectionMatrix(view, &inverse))) {
        return 0;
    }
    std::optional<math::Vec3> projected = Project(viewProjection, point);
    if (!projected) {
        return 0;
    }
    projected->x += pixels * 2.0f / static_cast<float>(clientWidth);
    return math::Length(math::TransformCoord(*projected, inverse) - point);
}

ConeMesh MakeConeMesh(math::Vec3 apex, math::Vec3 direction, float length, float fullAngle) {
    ConeMesh cone;
    const math::Vec3 axis = math::Normalize(direction);
    if (math::Length(axis) == 0) {
        return cone;
    }
    const math::Vec3 helper = std::fabs(math::Dot(axis, math::Vec3{1, 0, 0})) > kNearlyAlongX
                                  ? math::Vec3{0, 1, 0}
                                  : math::Vec3{1, 0, 0};
    const math::Vec3 across = math::Normalize(math::Cross(axis, helper));
    const math::Vec3 up = math::Normalize(math::Cross(axis, across));
    const float radius = std::tan(fullAngle * 0.5f) * length;
    const math::Vec3 rimCentre = apex + axis * length;
    constexpr float kStep = 2 * std::numbers::pi_v<float> / kConeSegments;
    cone.positions.push_back(apex);
    for (std::uint32_t i = 0; i < kConeSegments; ++i) {
        const float angle = kStep * static_cast<float>(i);
        cone.positions.push_back(rimCentre + across * (radius * std::cos(angle)) +
                                 up * (radius * std::sin(angle)));
    }
    for (std::uint32_t i = 0; i < kConeSegments; ++i) {
        cone.triangles.insert(cone.triangles.end(), {0, 1 + i, 1 + (i + 1) % kConeSegments});
    }
    return cone;
}

bool BuildConeMesh(const zoruvis::zvhMaterialWrapper& material,
                   zoruvis::CzoruVisModelConstructor& constructor, math::Vec3 apex,
                   math::Vec3 direction, float length, float fullAngle) {
    const ConeMesh cone = MakeConeMesh(apex, direction, length, fullAngle);
    if (cone.triangles.empty() || constructor.Handle() == nullptr ||
        base::Failed(ZVSetModelConstructorMaterial(constructor.Handle(), material.Get()))) {
        return false;
    }
    // The engine works the normals out over the shared rim.
    return base::Succeeded(ZVModelConstructorAddMesh(
        constructor.Handle(), &cone.positions.front().x, cone.triangles.data(),
        static_cast<std::uint32_t>(cone.triangles.size() / 3), nullptr));
}

zoruvis::zvhMaterialWrapper BuildColourMaterial(float r, float g, float b, float a) {
    MaterialColours colours;
    colours.diffuse = {r, g, b, a};
    colours.ambient = colours.diffuse;
    colours.specular = {0.3f, 0.3f, 0.3f, 1.0f};
    colours.emissive = colours.specular;
    zoruvis::zvhMaterialWrapper material;
    ZVCreateMaterialWithTextures(&colours, nullptr, 0, 0, 0, 0, material.GetAddress());
    return material;
}

bool BuildLightGizmo(const LightGizmoSource& source, View_* view, int clientWidth,
                     std::vector<Object_*>* objects) {
    if (source.selection <= kNoLightChosen || source.light == nullptr || !source.shown) {
        return false;
    }
    if (objects == nullptr) {
        return true;
    }
    zoruvis::CzoruVisModelConstructor constructor;
    if (!AddLightShapes(source.desc, source.anchor, view, clientWidth, constructor)) {
        return true;
    }
    AppendWithReference(MakeObject(constructor), *objects);
    return true;
}

float LayerNeedleMarker::BallRadius(View_* view) {
    ViewDesc desc;
    if (view == nullptr || base::Failed(ZVGetViewDesc(view, &desc))) {
        return 0;
    }
    const float width = std::fabs(desc.window[1] - desc.window[0]);
    const float height = std::fabs(desc.window[2] - desc.window[3]);
    return std::min(width, height) / kMarkerShare;
}

void LayerNeedleMarker::AppendObjects(const LayerGeometry& layer, View_* view,
                                      std::vector<Object_*>& objects) {
    if (!ball_.IsValid()) {
        zoruvis::CzoruVisModelConstructor constructor;
        constructor.AddEllipsoid(BuildColourMaterial(1.0f, 0.75f, 0.0f, 1.0f), {}, kBallRings,
                                 kGizmoSegments, 1, 1, 1);
        ball_ = MakeObject(constructor);
    }
    const float radius = BallRadius(view);
    if (ball_.IsValid()) {
        const math::Mat4 placement =
            math::Scaling({radius, radius, radius}) * math::Translation(layer.fixedPoint);
        ZVSetObjectTransform(ball_.Get(), &placement);
        AppendWithReference(ball_, objects);
    }
    rod_ = {};
    if (std::fabs(layer.needleLength) > kShortestNeedle) {
        zoruvis::CzoruVisModelConstructor constructor;
        const float rodRadius = radius / 3;
        constructor.AddSimpleCylinderBetween(
            BuildColourMaterial(0.5f, 0.5f, 0.5f, 1.0f), layer.fixedPoint,
            layer.fixedPoint + layer.needleDirection * layer.needleLength, kGizmoSegments,
            rodRadius, rodRadius);
        rod_ = MakeObject(constructor);
        AppendWithReference(rod_, objects);
    }
}

}  // namespace converter
