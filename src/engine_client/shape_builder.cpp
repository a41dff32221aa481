#include "engine_client/shape_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/geometry/model_info.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace zoruvis {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831854820251465f;

bool Succeeded(base::HResult result) {
    return result >= 0;
}

void Put(std::vector<float>& out, math::Vec3 p) {
    out.insert(out.end(), {p.x, p.y, p.z});
}

std::uint32_t TotalPoints(const ContourList& contours) {
    std::uint32_t total = 0;
    if (contours.pointCounts != nullptr) {
        for (std::uint32_t c = 0; c < contours.contourCount; ++c) {
            total += contours.pointCounts[c];
        }
    }
    return total;
}

}  // namespace

CzoruVisModelConstructor::CzoruVisModelConstructor() {
    ZVCreateModelConstructor(constructor_.GetAddress());
}

CzoruVisModelConstructor::~CzoruVisModelConstructor() = default;

bool CzoruVisModelConstructor::SetMaterial(const zvhMaterialWrapper& material) {
    return Succeeded(ZVSetModelConstructorMaterial(constructor_.Get(), material.Get()));
}

bool CzoruVisModelConstructor::SetTexGen(std::uint32_t mode) {
    return Succeeded(ZVSetModelConstructorTexGen(constructor_.Get(), mode));
}

bool CzoruVisModelConstructor::SetTexGenEx(std::uint32_t mode, std::uint32_t parameter) {
    return Succeeded(ZVSetModelConstructorTexGenEx(constructor_.Get(), mode, parameter));
}

bool CzoruVisModelConstructor::SetTexGenPlane(std::uint32_t mode, std::uint32_t parameter,
                                              const float plane[4]) {
    return Succeeded(ZVSetModelConstructorTexGenPlane(constructor_.Get(), mode, parameter, plane));
}

bool CzoruVisModelConstructor::SetVertexCallback(ConstructorVertexCallback callback,
                                                 void* context) {
    return Succeeded(ZVSetModelConstructorVertexCallback(constructor_.Get(), callback, context));
}

bool CzoruVisModelConstructor::AddQuad(const zvhMaterialWrapper& material, const float points[12],
                                       const float uvs[8]) {
    static constexpr std::uint32_t kCorners[4] = {0, 1, 2, 3};
    return SetMaterial(material) &&
           Succeeded(ZVModelConstructorAddMeshEx(constructor_.Get(), points, kCorners, 1, uvs));
}

bool CzoruVisModelConstructor::AddEllipsoid(const zvhMaterialWrapper& material, math::Vec3 centre,
                                            std::uint32_t rings, std::uint32_t segments, float rx,
                                            float ry, float rz) {
    if (rings < 2 || segments < 3) {
        return false;
    }
    if (ry == 0) {
        ry = rx;
    }
    if (rz == 0) {
        rz = ry;
    }
    std::vector<float> positions;
    std::vector<float> uvs;
    positions.reserve(3 * std::size_t{rings + 1} * segments);
    for (std::uint32_t i = 0; i <= rings; ++i) {
        const float along = static_cast<float>(i) / static_cast<float>(rings) - 0.5f;
        const float latitude = along * kPi;
        for (std::uint32_t j = 0; j < segments; ++j) {
            const float around = static_cast<float>(j) / static_cast<float>(segments);
            const float longitude = around * 2 * kPi;
            Put(positions, centre + math::Vec3{rx * std::cos(longitude) * std::cos(latitude),
                                               ry * std::sin(longitude) * std::cos(latitude),
                                               rz * std::sin(latitude)});
            uvs.insert(uvs.end(), {along, around});
        }
    }
    const auto at = [segments](std::uint32_t ring, std::uint32_t segment) {
        return ring * segments + segment % segments;
    };
    // The poles use the first vertex of their ring only.
    std::vector<std::uint32_t> triangles;
    for (std::uint32_t j = 1; j <= segments; ++j) {
        triangles.insert(triangles.end(), {at(0, 0), at(1, j), at(1, j - 1)});
        triangles.insert(triangles.end(), {at(rings, 0), at(rings - 1, j - 1), at(rings - 1, j)});
    }
    std::vector<std::uint32_t> quads;
    for (std::uint32_t i = 1; i + 1 < rings; ++i) {
        for (std::uint32_t j = 0; j < segments; ++j) {
            quads.insert(quads.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    if (!SetMaterial(material)) {
        return false;
    }
    const bool quadsAdded = Succeeded(
        ZVModelConstructorAddMeshEx(constructor_.Get(), positions.data(), quads.data(),
                                    static_cast<std::uint32_t>(quads.size() / 4), uvs.data()));
    const bool polesAdded = Succeeded(
        ZVModelConstructorAddMesh(constructor_.Get(), positions.data(), triangles.data(),
                                  static_cast<std::uint32_t>(triangles.size() / 3), uvs.data()));
    return quadsAdded && polesAdded;
}

bool CzoruVisModelConstructor::AddCylinderBetween(const zvhMaterialWrapper& startCap,
                                                  const zvhMaterialWrapper& endCap,
                                                  const zvhMaterialWrapper& mantle,
                                                  math::Vec3 start, math::Vec3 end,
                                                  std::uint32_t segments, float radius1,
                                                  float radius2) {
    if (radius2 == 0) {
        radius2 = radius1;
    }
    const math::Vec3 axis = end - start;
    if (math::Dot(axis, axis) == 0) {
        return false;
    }
    // A vector across the axis: the axis's smallest component dropped, the other two swapped
    // with one negated.
    const float a[3] = {axis.x, axis.y, axis.z};
    int smallest = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::fabs(a[k]) < std::fabs(a[smallest])) {
            smallest = k;
        }
    }
    float across[3] = {0, 0, 0};
    across[(smallest + 2) % 3] = -a[(smallest + 1) % 3];
    across[(smallest + 1) % 3] = a[(smallest + 2) % 3];
    const math::Vec3 frame1 = math::Normalize(math::Vec3{across[0], across[1], across[2]});
    const math::Vec3 frame2 = math::Normalize(math::Cross(axis, frame1));
    return AddCylinder(startCap, endCap, mantle, start, end, frame1, frame2, segments, radius1,
                       radius2);
}

bool CzoruVisModelConstructor::AddSimpleCylinderBetween(const zvhMaterialWrapper& mantle,
                                                        math::Vec3 start, math::Vec3 end,
                                                        std::uint32_t segments, float radius1,
                                                        float radius2) {
    const zvhMaterialWrapper open;
    return AddCylinderBetween(open, open, mantle, start, end, segments, radius1, radius2);
}

bool CzoruVisModelConstructor::AddCylinder(const zvhMaterialWrapper& startCap,
                                           const zvhMaterialWrapper& endCap,
                                           const zvhMaterialWrapper& mantle, math::Vec3 start,
                                           math::Vec3 end, math::Vec3 frame1, math::Vec3 frame2,
                                           std::uint32_t segments, float radius1, float radius2) {
    const math::Vec3 axis = end - start;
    if (segments < 3 || math::Dot(axis, axis) == 0) {
        return false;
    }
    const float length = math::Length(axis);
    // Start ring points 0 .. segments, then the end ring; the last point of a ring repeats its
    // first, so that u can run on to the full circumference.
    std::vector<math::Vec3> ring(segments + 1);
    for (std::uint32_t k = 0; k <= segments; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(segments) * kTwoPi;
        ring[k] = start + frame1 * (radius1 * std::cos(t)) + frame2 * (radius2 * std::sin(t));
    }
    std::vector<float> positions;
    std::vector<float> uvs;
    float arc = 0;
    for (std::uint32_t k = 0; k <= segments; ++k) {
        if (k > 0) {
            arc += math::Length(ring[k] - ring[k - 1]);
        }
        Put(positions, ring[k]);
        uvs.insert(uvs.end(), {arc, 0.0f});
    }
    arc = 0;
    for (std::uint32_t k = 0; k <= segments; ++k) {
        if (k > 0) {
            arc += math::Length(ring[k] - ring[k - 1]);
        }
        Put(positions, ring[k] + axis);
        uvs.insert(uvs.end(), {arc, length});
    }
    const std::uint32_t endRing = segments + 1;
    std::vector<std::uint32_t> quads;
    for (std::uint32_t k = 0; k < segments; ++k) {
        quads.insert(quads.end(), {k, k + 1, endRing + k + 1, endRing + k});
    }
    if (!SetMaterial(mantle) ||
        !Succeeded(ZVModelConstructorAddMeshEx(constructor_.Get(), positions.data(), quads.data(),
                                               segments, uvs.data()))) {
        return false;
    }
    // Caps take their texture pairs from the frame, measured from the start point.
    const auto cap = [&](const zvhMaterialWrapper& material, bool reverse, math::Vec3 offset) {
        std::vector<float> points;
        std::vector<float> pairs;
        for (std::uint32_t i = 0; i < segments; ++i) {
            const math::Vec3 p = ring[reverse ? segments - 1 - i : i] + offset;
            const math::Vec3 d = p - start;
            Put(points, p);
            pairs.insert(pairs.end(), {math::Dot(d, frame1), math::Dot(d, frame2)});
        }
        return AddConcavePolygon(material, points.data(), segments, pairs.data());
    };
    bool ok = true;
    if (startCap.IsValid()) {
        ok = cap(startCap, true, {}) && ok;
    }
    if (endCap.IsValid()) {
        ok = cap(endCap, false, axis) && ok;
    }
    return ok;
}

bool CzoruVisModelConstructor::AddConcavePolygon(const zvhMaterialWrapper& material,
                                                 const float* points, std::uint32_t count,
                                                 const float* uvs) {
    return SetMaterial(material) &&
           Succeeded(ZVModelConstructorAddConcavePolygon(constructor_.Get(), points, count, uvs));
}

bool CzoruVisModelConstructor::AddPolygonWithHoles(const zvhMaterialWrapper& material,
                                                   const float* points, std::uint32_t contourCount,
                                                   const std::uint32_t* sizes,
                                                   bool orientationGiven, const float* uvs) {
    return SetMaterial(material) &&
           Succeeded(ZVModelConstructorAddPolygonWithHoles(
               constructor_.Get(), points, sizes, contourCount, orientationGiven ? 1 : 0, uvs));
}

bool CzoruVisModelConstructor::AddContourFaceWithMaterial(const zvhMaterialWrapper& material,
                                                          const ContourList& contours,
                                                          float height) {
    return SetMaterial(material) && AddContourFace(contours, height, false);
}

bool CzoruVisModelConstructor::AddContourFace(const ContourList& contours, float height,
                                              bool mirror) {
    const std::uint32_t total = TotalPoints(contours);
    std::vector<float> points;
    std::vector<float> uvs;
    points.reserve(3 * std::size_t{total});
    for (std::uint32_t i = 0; i < total && contours.points != nullptr; ++i) {
        const float x = contours.points[2 * i];
        const float y = contours.points[2 * i + 1];
        points.insert(points.end(), {x, y, height});
        uvs.insert(uvs.end(), {x, mirror ? -y : y});
    }
    return Succeeded(ZVModelConstructorAddPolygonWithHoles(
        constructor_.Get(), contours.points != nullptr ? points.data() : nullptr,
        contours.pointCounts, contours.contourCount, 1, uvs.data()));
}

bool CzoruVisModelConstructor::ExtrudeContoursTexGen(const ContourList& contours, float bottom,
                                                     float top, std::uint32_t mode,
                                                     std::uint32_t parameter,
                                                     const zvhMaterialWrapper* material,
                                                     const float* plane) {
    return ExtrudeContours(contours, bottom, top, true, mode, parameter, material, plane);
}

bool CzoruVisModelConstructor::ExtrudeContours(const ContourList& contours, float bottom, float top,
                                               bool perWall, std::uint32_t mode,
                                               std::uint32_t parameter,
                                               const zvhMaterialWrapper* material,
                                               const float* plane) {
    ModelConstructor_* constructor = constructor_.Get();
    std::uint8_t reversed = 0;
    if (!Succeeded(ZVGetModelConstructorFlag(constructor, &reversed))) {
        return false;
    }
    ZVSetModelConstructorFlag(constructor, 0);
    bool ok = true;
    if (!perWall && material != nullptr) {
        ok = SetMaterial(*material);
    }
    const float height = top - bottom;
    std::uint32_t base = 0;
    for (std::uint32_t c = 0; ok && c < contours.contourCount && contours.points != nullptr &&
                              contours.pointCounts != nullptr;
         base += contours.pointCounts[c], ++c) {
        const std::uint32_t n = contours.pointCounts[c];
        for (std::uint32_t i = 0; ok && i < n; ++i) {
            const float* p = contours.points + 2 * (base + (i + n - 1) % n);
            const float* q = contours.points + 2 * (base + i);
            const float length = std::hypot(q[0] - p[0], q[1] - p[1]);
            const float wall[12] = {p[0], p[1], bottom, q[0], q[1], bottom,
                                    q[0], q[1], top,    p[0], p[1], top};
            const float pairs[8] = {0, height, length, height, length, 0, 0, 0};
            if (perWall) {
                ok = plane != nullptr ? SetTexGenPlane(mode, parameter, plane)
                                      : SetTexGenEx(mode, parameter);
                if (ok && material != nullptr) {
                    ok = SetMaterial(*material);
                }
            }
            ok = ok && Succeeded(ZVModelConstructorAddPolygon(constructor, wall, 4, pairs));
        }
    }
    ZVSetModelConstructorFlag(constructor, reversed);
    return ok;
}

bool CzoruVisModelConstructor::ExtrudeContoursSimple(const ContourList& contours, float bottom,
                                                     float top) {
    return ExtrudeContours(contours, bottom, top, false, 0, 0, nullptr, nullptr);
}

void CzoruVisModelConstructor::AddPolygonHole(const ContourList& contour,
                                              const HoleRecord& record) {
    if (TotalPoints(contour) == 0 || contour.points == nullptr) {
        return;
    }
    if (!polygons_) {
        polygons_ = std::make_unique<CZVPolHolList>();
    }
    polygons_->AddContour(contour);
    records_.push_back(record);
}

namespace {

// Text standing up in the xz plane, as the importers and tools place it.
TextDescription StandingText(const zvhMaterialWrapper& material, const char* text, float deviation,
                             float extrusion, math::Vec3 position, float rotationZ, float scale,
                             std::uint32_t alignment) {
    TextDescription description;
    description.material = &material;
    description.text = text;
    description.deviation = deviation;
    description.extrusion = extrusion;
    description.position = position;
    description.rotationZ = rotationZ;
    description.scale = scale;
    description.alignment = alignment;
    description.rotationX = kPi / 2;
    return description;
}

}  // namespace

bool CzoruVisModelConstructor::AddText(const zvhMaterialWrapper& material, const char* text,
                                       const mesh::TextFont* font, float deviation, float extrusion,
                                       math::Vec3 position, float rotationZ, float scale,
                                       std::uint32_t alignment) {
    TextDescription description =
        StandingText(material, text, deviation, extrusion, position, rotationZ, scale, alignment);
    description.font = font;
    return AddTextDesc(description, nullptr);
}

bool CzoruVisModelConstructor::AddTextWithFace(const zvhMaterialWrapper& material, const char* text,
                                               const char* faceName, std::int32_t height,
                                               float deviation, float extrusion,
                                               math::Vec3 position, float rotationZ, float scale,
                                               std::uint32_t alignment) {
    TextDescription description =
        StandingText(material, text, deviation, extrusion, position, rotationZ, scale, alignment);
    description.faceName = faceName;
    description.height = height;
    return AddTextDesc(description, nullptr);
}

namespace {

base::HResult AddTextTo(ModelConstructor_* constructor, const TextDescription& d) {
    return d.font != nullptr
               ? ZVModelConstructorAddText(constructor, d.text, d.font, d.deviation, d.extrusion)
               : ZVModelConstructorAddTextWithFont(constructor, d.text, d.faceName, d.height,
                                                   d.deviation, d.extrusion);
}

}  // namespace

bool CzoruVisModelConstructor::AddTextDesc(const TextDescription& description,
                                           TextPlacement* placement) {
    if (placement != nullptr) {
        placement->valid = false;
    }
    const zvhMaterialWrapper none;
    const zvhMaterialWrapper& material =
        description.material != nullptr ? *description.material : none;
    if (!SetMaterial(material)) {
        return false;
    }
    // The text is measured in a construction of its own first.
    zvhModelConstructorWrapper measure;
    if (!Succeeded(ZVCreateModelConstructor(measure.GetAddress()))) {
        return false;
    }
    zvhMaterialWrapper white;
    GetWhiteMaterial(white);
    ZVSetModelConstructorMaterial(measure.Get(), material.IsValid() ? material.Get() : white.Get());
    if (!Succeeded(AddTextTo(measure.Get(), description))) {
        return false;
    }
    const zvhModelWrapper measured = measure.CreateModel(0);
    ModelInfo info;
    if (!measured.IsValid() || !Succeeded(ZVGetModelInfo(measured.Get(), &info, nullptr))) {
        return false;
    }
    const float width = info.max.x - info.min.x;
    const float depth = info.max.z - info.min.z;
    const float offset = description.alignment == kAlignCentre  ? width / 2
                         : description.alignment == kAlignRight ? width
                                                                : 0.0f;
    const math::Mat4 matrix =
        math::RotationX(description.rotationX) * math::Translation({-offset, 0, -depth}) *
        math::Scaling({description.scale, description.scale, description.scale}) *
        math::RotationZ(description.rotationZ) * math::Translation(description.position);
    ModelConstructor_* constructor = constructor_.Get();
    ZVSetModelConstructorTransforms(constructor, &matrix, nullptr);
    const bool added = Succeeded(AddTextTo(constructor, description));
    ZVSetModelConstructorTransforms(constructor, nullptr, nullptr);
    if (!added) {
        return false;
    }
    if (placement != nullptr) {
        placement->boxMin = info.min;
        placement->boxMax = info.max;
        placement->matrix = matrix;
        placement->valid = true;
    }
    return true;
}

bool CzoruVisModelConstructor::ForEachContourEdge(const ContourList& contours,
                                                  ContourEdgeCallback callback, double value1,
                                                  double value2, void* context) {
    if (callback == nullptr || contours.points == nullptr || contours.pointCounts == nullptr) {
        return false;
    }
    std::uint32_t base = 0;
    for (std::uint32_t c = 0; c < contours.contourCount; base += contours.pointCounts[c], ++c) {
        const std::uint32_t n = contours.pointCounts[c];
        for (std::uint32_t i = 0; i < n; ++i) {
            const float* p = contours.points + 2 * (base + (i + n - 1) % n);
            const float* q = contours.points + 2 * (base + i);
            if (!callback(this, p[0], p[1], q[0], q[1], value1, value2, context, base + i)) {
                return false;
            }
        }
    }
    return true;
}

void CzoruVisModelConstructor::GetWhiteMaterial(zvhMaterialWrapper& material) {
    GetColorMaterial(material, 1, 1, 1, 1);
}

void CzoruVisModelConstructor::GetTexturedMaterial(zvhMaterialWrapper& material,
                                                   const MaterialColours* colours,
                                                   Texture_* texture, std::uint8_t keepColour,
                                                   std::uint8_t twoSided, std::uint8_t alphaTest,
                                                   std::uint8_t environment) {
    material = materials_.GetTexturedMaterial(colours, texture, keepColour, twoSided, alphaTest,
                                              environment);
}

void CzoruVisModelConstructor::GetMaterialByRef(zvhMaterialWrapper& material,
                                                const MaterialColours* colours, Texture_* texture) {
    material = materials_.GetMaterialByRef(colours, texture);
}

void CzoruVisModelConstructor::GetColorMaterial(zvhMaterialWrapper& material, float r, float g,
                                                float b, float a) {
    material = materials_.GetColorMaterial(r, g, b, a);
}

bool CzoruVisModelConstructor::IsEmpty() {
    std::uint8_t empty = 0;
    return Succeeded(ZVIsModelConstructorEmpty(constructor_.Get(), &empty)) && empty != 0;
}

bool CzoruVisModelConstructor::AddDefaultPolygon() {
    zvhMaterialWrapper clear;
    GetColorMaterial(clear, 0, 0, 0, 0);
    static constexpr float kSpeck[9] = {0, 0, 0, 0, 0, 0.0001f, 0.0001f, 0, 0};
    static constexpr float kPairs[6] = {0, 0, 0, 0, 0, 0};
    return SetMaterial(clear) &&
           Succeeded(ZVModelConstructorAddPolygon(constructor_.Get(), kSpeck, 3, kPairs));
}

bool CzoruVisModelConstructor::AddPointsFace(const zvhMaterialWrapper& material,
                                             const float* points, std::uint32_t count,
                                             float height) {
    if (points == nullptr) {
        return AddConcavePolygon(material, nullptr, count, nullptr);
    }
    std::vector<float> lifted;
    lifted.reserve(3 * std::size_t{count});
    for (std::uint32_t i = 0; i < count; ++i) {
        lifted.insert(lifted.end(), {points[2 * i], points[2 * i + 1], height});
    }
    return AddConcavePolygon(material, lifted.data(), count, points);
}

bool CzoruVisModelConstructor::AddRegion(const zvhMaterialWrapper& material, const float* points,
                                         std::uint32_t count, std::uint32_t outlineCount,
                                         const float* uvs) {
    return SetMaterial(material) && Succeeded(ZVModelConstructorAddRegion(
                                        constructor_.Get(), points, count, outlineCount, uvs));
}

bool CzoruVisModelConstructor::CreateModel(zvhModelWrapper& model, std::uint32_t options) {
    if (!constructor_.IsValid()) {
        return false;
    }
    model = constructor_.CreateModel(options);
    return true;
}

}  // namespace zoruvis
