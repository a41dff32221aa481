#include "engine/render/light_buffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/engine_root.h"
#include "engine/geometry/object.h"
#include "engine/render/view.h"
#include "engine/resources/texture.h"
#include "engine/zv_api.h"
#include "platform/math/matrix.h"

namespace {

constexpr float kMinimumNormalLengthSquared = 1e-8f;
constexpr float kMinimumExtent = 0.001f;
constexpr std::uint32_t kLargeCount = 1024;
constexpr std::uint32_t kCountLimit = 512;
constexpr std::uint32_t kTooManyTexels = 3000;
// The part view looks from half a unit in front of the rectangle, inside its near and far planes.
constexpr float kPartViewDistance = 0.5f;
constexpr float kPartViewNear = 0.01f;
constexpr float kPartViewFar = 1.01f;
constexpr float kPartViewWindowScale = 0.999f;

struct PlaneAxes {
    math::Vec3 normal;
    math::Vec3 first;
};

math::Vec3 PlaneNormal(const math::Plane& plane) {
    return {plane.a, plane.b, plane.c};
}

// The normal of the part's faces, weighted by their areas.
math::Vec3 FaceNormal(const PartRecord& part, std::span<std::uint8_t> vertices,
                      std::uint32_t stride, std::span<const std::uint16_t> indices);

// The part's normal and first in-plane axis in model space: the record's own when it has a
// normal, else the normal of its mirror plane, of its own plane or of its faces, with an axis
// across it.
PlaneAxes PartAxes(const PartRecord& part, std::span<std::uint8_t> vertices, std::uint32_t stride,
                   std::span<const std::uint16_t> indices) {
    if (math::Dot(part.normal, part.normal) >= kMinimumNormalLengthSquared) {
        return {part.normal, part.tangent};
    }
    math::Vec3 n = PlaneNormal(part.mirrorPlane);
    if (math::Dot(n, n) < kMinimumNormalLengthSquared) {
        n = PlaneNormal(part.partPlane);
    }
    if (math::Dot(n, n) < kMinimumNormalLengthSquared) {
        n = FaceNormal(part, vertices, stride, indices);
    }
    const math::Vec3 first = n.x == 0 && n.y == 0 ? math::Vec3{1, 0, 0} : math::Vec3{-n.y, n.x, 0};
    return {n, first};
}

math::Vec3 WorldDirection(math::Vec3 v, const math::Mat4& world) {
    return math::Normalize(math::TransformCoord(v, world) - math::TransformCoord({}, world));
}

ModelVertex* VertexAt(std::span<std::uint8_t> vertices, std::uint32_t stride, std::uint16_t index) {
    const std::size_t offset = static_cast<std::size_t>(index) * stride;
    if (offset + sizeof(ModelVertex) > vertices.size()) {
        return nullptr;
    }
    return reinterpret_cast<ModelVertex*>(vertices.data() + offset);
}

math::Vec3 FaceNormal(const PartRecord& part, std::span<std::uint8_t> vertices,
                      std::uint32_t stride, std::span<const std::uint16_t> indices) {
    math::Vec3 sum;
    const std::size_t first = static_cast<std::size_t>(part.firstFace) * 3;
    const std::size_t end = first + static_cast<std::size_t>(part.faceCount) * 3;
    for (std::size_t i = first; i + 2 < end && i + 2 < indices.size(); i += 3) {
        const ModelVertex* a = VertexAt(vertices, stride, indices[i]);
        const ModelVertex* b = VertexAt(vertices, stride, indices[i + 1]);
        const ModelVertex* c = VertexAt(vertices, stride, indices[i + 2]);
        if (a != nullptr && b != nullptr && c != nullptr) {
            sum = sum + math::Cross(b->position - a->position, c->position - a->position);
        }
    }
    return math::Normalize(sum);
}

}  // namespace

LightBuf::~LightBuf() {
    if (texture != nullptr) {
        LoadedPart_::Release(texture);
    }
    if (partView != nullptr) {
        partView->Release();
    }
}

math::Mat4 MatrixFromRows(math::Vec3 a, math::Vec3 b, math::Vec3 c, math::Vec3 origin) {
    math::Mat4 f;
    const math::Vec3 rows[4] = {a, b, c, origin};
    for (int r = 0; r < 4; ++r) {
        f.m[r][0] = rows[r].x;
        f.m[r][1] = rows[r].y;
        f.m[r][2] = rows[r].z;
        f.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    return f;
}

float LightBufTexelSize(std::uint32_t level) {
    switch (level) {
        case 0:
            return 0.1f;
        case 1:
            return 0.025f;
        case 2:
            return 0.01f;
        default:
            return 0.015f;
    }
}

std::uint32_t LightBufTexelCount(float extent, float texelSize) {
    const float texels = extent / texelSize;
    // Whole texels count: anything short of one past the limit truncates to the limit itself.
    if (!(texels < static_cast<float>(kTooManyTexels + 1))) {
        return kLargeCount;
    }
    const auto n = static_cast<std::uint32_t>(std::max(texels, 0.0f));
    if (n > kCountLimit) {
        return kCountLimit;
    }
    return std::bit_ceil(std::max(n, 2u));
}

bool InitPartLightBuf(Object_& object, std::uint32_t partIndex, LightBuf& record,
                      std::uint32_t level, std::uint32_t stride, std::span<std::uint8_t> vertices,
                      std::span<const std::uint16_t> indices) {
    Model_* model = object.model();
    if (model == nullptr || partIndex >= model->PartCount() || stride < sizeof(ModelVertex)) {
        return false;
    }
    const PartRecord& part = model->parts()[partIndex];
    const math::Mat4& world = object.world();
    const PlaneAxes axes = PartAxes(part, vertices, stride, indices);
    const math::Vec3 n = WorldDirection(axes.normal, world);
    math::Vec3 a = WorldDirection(axes.first, world);
    a = math::Normalize(a - n * math::Dot(a, n));
    if (math::Dot(a, a) < 0.5f) {
        a = math::Normalize(
            math::Cross(std::abs(n.z) < 0.9f ? math::Vec3{0, 0, 1} : math::Vec3{1, 0, 0}, n));
    }
    const math::Vec3 b = math::Cross(n, a);

    // The rectangle of the part's corners in the plane, and their mean height above it.
    float minX = 1e10f, minY = 1e10f, maxX = -1e10f, maxY = -1e10f, heightSum = 0;
    std::uint32_t corners = 0;
    const std::size_t first = static_cast<std::size_t>(part.firstFace) * 3;
    const std::size_t end = first + static_cast<std::size_t>(part.faceCount) * 3;
    if (end > indices.size()) {
        return false;
    }
    for (std::size_t i = first; i < end; ++i) {
        const ModelVertex* vertex = VertexAt(vertices, stride, indices[i]);
        if (vertex == nullptr) {
            return false;
        }
        const math::Vec3 p = math::TransformCoord(vertex->position, world);
        minX = std::min(minX, math::Dot(p, a));
        maxX = std::max(maxX, math::Dot(p, a));
        minY = std::min(minY, math::Dot(p, b));
        maxY = std::max(maxY, math::Dot(p, b));
        heightSum += math::Dot(p, n);
        ++corners;
    }
    const float width = maxX - minX;
    const float height = maxY - minY;
    if (corners == 0 || !(width >= kMinimumExtent) || !(height >= kMinimumExtent)) {
        return false;
    }
    const math::Vec3 origin = a * minX + b * minY + n * (heightSum / static_cast<float>(corners));
    record.frame = MatrixFromRows(a * width, b * height, n, origin);
    record.inverseFrame = math::Inverse(record.frame).value_or(math::Mat4{});

    const float texel = LightBufTexelSize(level);
    record.width = LightBufTexelCount(width, texel);
    record.height = LightBufTexelCount(height, texel);
    if (AllGlobals_* root = CurrentRoot()) {
        if (record.width > root->devices().maxTextureWidth()) {
            record.width = kCountLimit;
        }
        if (record.height > root->devices().maxTextureHeight()) {
            record.height = kCountLimit;
        }
    }

    const math::Vec3 centre = origin + a * (width / 2) + b * (height / 2);
    const math::Vec3 eye = centre + n * kPartViewDistance;
    if (record.partView != nullptr) {
        record.partView->Release();
        record.partView = nullptr;
    }
    ZVCreateView(&eye, &centre, &b, 1, width * kPartViewWindowScale, height * kPartViewWindowScale,
                 kPartViewNear, kPartViewFar, &record.partView);

    for (std::size_t i = first; i < end; ++i) {
        ModelVertex* vertex = VertexAt(vertices, stride, indices[i]);
        const math::Vec3 q = math::TransformCoord(math::TransformCoord(vertex->position, world),
                                                  record.inverseFrame);
        vertex->tex1 = {q.x, 1.0f - q.y};
    }
    return true;
}

void ReleasePartShadowData(Object_& object, std::uint32_t part) {
    if (part < object.lightBufs.size()) {
        object.lightBufs[part].reset();
    }
}

void ReleaseLightBuffers(Object_& object) {
    object.lightBufs.clear();
}

Texture_* PartLightBufferTexture(const Object_& object, std::uint32_t part) {
    if (part >= object.lightBufs.size() || object.lightBufs[part] == nullptr) {
        return nullptr;
    }
    return object.lightBufs[part]->texture;
}
