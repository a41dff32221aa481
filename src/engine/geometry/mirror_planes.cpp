#include "engine/geometry/mirror_planes.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "engine/geometry/model.h"
#include "engine/resources/material.h"
#include "platform/math/plane.h"

namespace {

constexpr float kBentCosine = 0.95f;

bool WithinRatio(float a, float b, float tolerance) {
    if (a == b) {
        return true;
    }
    // A zero against a non-zero value never agrees; the ratio would divide by zero.
    if (b == 0) {
        return false;
    }
    return std::fabs(a / b - 1.0f) <= tolerance;
}

bool PlanesAgree(const math::Plane& a, const math::Plane& b) {
    return WithinRatio(a.a, b.a, 0.01f) && WithinRatio(a.b, b.b, 0.01f) &&
           WithinRatio(a.c, b.c, 0.01f) && WithinRatio(a.d, b.d, 0.001f);
}

bool SameMaterial(Material_* a, Material_* b) {
    if (a == b) {
        return true;
    }
    if (a == nullptr || b == nullptr) {
        return false;
    }
    return a->IsSameAs(*b, false);
}

}  // namespace

std::optional<std::array<math::Vec3, 3>> FitMirrorPlane(Model_& model, std::uint32_t partIndex,
                                                        std::uint32_t kind, bool copy) {
    if (partIndex >= model.PartCount()) {
        return std::nullopt;
    }
    PartRecord& part = model.parts()[partIndex];
    part.kind = kind;
    DeviceSpecificModelData_* data = model.MainData();
    const APXMesh_* chunk = data != nullptr ? data->Chunk(part.chunkIndex) : nullptr;
    if (chunk == nullptr || chunk->mesh() == nullptr) {
        return std::nullopt;
    }
    const auto bytes = chunk->baseVertexBuffer()->Bytes();
    const auto indices = chunk->mesh()->Indices();
    const std::size_t stride = chunk->vertexSize();
    float largest = 0;
    bool haveReference = false;
    math::Vec3 reference;
    math::Vec3 bestNormal{0, 0, 1};
    std::optional<std::array<math::Vec3, 3>> bestFace;
    bool bent = false;
    for (std::uint32_t f = 0; f < part.faceCount; ++f) {
        const std::size_t face = std::size_t{part.firstFace} + f;
        if (face * 3 + 2 >= indices.size()) {
            break;
        }
        math::Vec3 p[3];
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            const std::size_t at =
                std::size_t{indices[face * 3 + static_cast<std::size_t>(k)]} * stride;
            inside = inside && at + 12 <= bytes.size();
            if (inside) {
                std::memcpy(static_cast<void*>(&p[k]), bytes.data() + at, sizeof p[k]);
            }
        }
        if (!inside) {
            continue;
        }
        const math::Vec3 c = math::Cross(p[1] - p[0], p[2] - p[0]);
        const math::Vec3 n = math::Normalize(c);
        const float s = math::Dot(c, c);
        if (!haveReference) {
            reference = n;
            haveReference = true;
        } else if (math::Dot(n, reference) < kBentCosine) {
            bent = true;
        }
        if (s > largest) {
            largest = s;
            reference = n;
            bestNormal = n;
            bestFace = std::array<math::Vec3, 3>{p[0], p[1], p[2]};
        }
    }
    part.partPlane =
        math::PlaneFromPointNormal(bestFace ? (*bestFace)[0] : math::Vec3{}, bestNormal);
    part.planar = !bent;
    if (copy) {
        part.mirrorPlane = part.partPlane;
        part.mirror = true;
    }
    return bestFace;
}

bool Model_::GetPartPlaneFromPoints(std::uint32_t part, std::uint32_t kind, bool copy,
                                    math::Plane* plane, std::array<math::Vec3, 3>* corners) {
    const auto face = FitMirrorPlane(*this, part, kind, copy);
    if (!face) {
        return false;
    }
    if (plane != nullptr) {
        *plane = math::PlaneFromPoints((*face)[0], (*face)[1], (*face)[2]);
    }
    if (corners != nullptr) {
        *corners = *face;
    }
    return true;
}

void FitMirrorPlaneFromFace(Model_& model, std::uint32_t partIndex, std::uint32_t face) {
    std::array<ModelVertex, 3> corners;
    if (base::Failed(model.GetPartFaceVertices(partIndex, face, false, &corners))) {
        return;
    }
    PartRecord& part = model.parts()[partIndex];
    part.mirrorPlane =
        math::PlaneFromPoints(corners[0].position, corners[1].position, corners[2].position);
    part.mirror = true;
}

void SetPlaneSettings(PartRecord& part, std::uint32_t kind, const PlaneSettings* settings) {
    part.kind = kind;
    if (settings == nullptr) {
        return;
    }
    part.planar = settings->planar != 0;
    part.partPlane = settings->partPlane;
    if (part.planar) {
        part.normal = math::Normalize(math::NormalOf(part.partPlane));
        part.tangent = part.normal.x == 0 && part.normal.y == 0
                           ? math::Vec3{1, 0, 0}
                           : math::Normalize(math::Vec3{-part.normal.y, part.normal.x, 0});
    }
    part.mirrorPlane = settings->mirrorPlane;
    part.mirror = settings->mirror != 0;
}

PlaneSettings GetPlaneSettings(const PartRecord& part) {
    PlaneSettings settings;
    settings.partPlane = part.partPlane;
    settings.mirrorPlane = part.mirrorPlane;
    settings.planar = part.planar ? 1 : 0;
    settings.mirror = part.mirror ? 1 : 0;
    return settings;
}

bool PartsShareSettings(const PartRecord& a, const PartRecord& b) {
    if (&a == &b) {
        return true;
    }
    if (a.planar != b.planar || (a.planar && !PlanesAgree(a.partPlane, b.partPlane))) {
        return false;
    }
    if (a.mirror != b.mirror || (a.mirror && !PlanesAgree(a.mirrorPlane, b.mirrorPlane))) {
        return false;
    }
    return SameMaterial(a.material, b.material);
}
