#include "engine/geometry/object_queries.h"

#include <algorithm>
#include <cstring>

#include "engine/core/engine_root.h"
#include "engine/geometry/object.h"
#include "engine/geometry/parallel_jobs.h"
#include "engine/loaders/animation.h"
#include "engine/render/view.h"
#include "engine/resources/material.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"
#include "platform/mesh/ray.h"

namespace {

constexpr std::uint32_t kSmallModelFaces = 40;

math::Vec3 PositionOf(std::span<const std::uint8_t> bytes, std::size_t vertex, std::size_t stride) {
    math::Vec3 p;
    if ((vertex + 1) * stride <= bytes.size()) {
        std::memcpy(static_cast<void*>(&p), bytes.data() + vertex * stride, sizeof p);
    }
    return p;
}

ModelVertex VertexOf(std::span<const std::uint8_t> bytes, std::size_t vertex, std::size_t stride) {
    ModelVertex out;
    if (vertex * stride + sizeof out <= bytes.size()) {
        std::memcpy(static_cast<void*>(&out), bytes.data() + vertex * stride, sizeof out);
    }
    return out;
}

// Trades the contents of a chunk's base and current vertex buffers; false when they differ in
// size or either cannot be locked.
bool SwapMeshVertexBuffers(const APXMesh_& chunk) {
    gfx::Buffer& base = *chunk.baseVertexBuffer();
    gfx::Buffer& current = *chunk.currentVertexBuffer();
    if (base.Size() != current.Size()) {
        return false;
    }
    BufferLock first(base);
    BufferLock second(current);
    if (!first.locked() || !second.locked()) {
        return false;
    }
    std::swap_ranges(first.bytes().begin(), first.bytes().end(), second.bytes().begin());
    return true;
}

// A chunk's mesh is tested against its own vertex buffer. While the chunk selects a deformation
// variant, the base and variant contents trade places for the test, and trade back when the pick
// moves to another chunk and when it ends.
class VariantSwap {
  public:
    VariantSwap() = default;
    VariantSwap(const VariantSwap&) = delete;
    VariantSwap& operator=(const VariantSwap&) = delete;
    ~VariantSwap() { Restore(); }

    // False when the chunk's variant could not be brought into its mesh's buffer.
    bool Enter(const APXMesh_& chunk) {
        if (&chunk == chunk_) {
            return true;
        }
        Restore();
        if (chunk.currentVertexBuffer() == chunk.baseVertexBuffer()) {
            return true;
        }
        if (!SwapMeshVertexBuffers(chunk)) {
            return false;
        }
        chunk_ = &chunk;
        return true;
    }

  private:
    void Restore() {
        if (chunk_ != nullptr) {
            SwapMeshVertexBuffers(*chunk_);
            chunk_ = nullptr;
        }
    }

    const APXMesh_* chunk_ = nullptr;
};

// The clip plane excludes the object when the eye lies on its negative side (positive for a
// mirrored placement).
bool ClippedAway(Object_& object) {
    if (!object.clipPlaneOn) {
        return false;
    }
    const float side = math::DotCoord(object.clipPlane, object.model()->eyePoint);
    return object.determinant() < 0 ? side > 0 : side < 0;
}

}  // namespace

void CollectObjectVertices(Object_& object, std::vector<math::Vec3>& out) {
    object.BindModel();
    DeviceSpecificModelData_* data = object.model()->MainData();
    if (data == nullptr) {
        return;
    }
    // Each chunk's vertices go to their own place in the list, so the chunks are transformed
    // side by side.
    struct Listed {
        std::span<const std::uint8_t> bytes;
        std::uint32_t count = 0;
        std::size_t stride = 0;
        std::size_t first = 0;
    };
    std::vector<Listed> listed;
    std::size_t count = out.size();
    for (const auto& chunk : data->chunks()) {
        if (chunk == nullptr || chunk->mesh() == nullptr || !chunk->currentVertexBuffer()) {
            continue;
        }
        listed.push_back({chunk->currentVertexBuffer()->Bytes(), chunk->mesh()->VertexCount(),
                          chunk->vertexSize(), count});
        count += listed.back().count;
    }
    out.resize(count);
    const math::Mat4 world = object.world();
    RunJobs(listed.size(), [&](std::size_t c) {
        const Listed& chunk = listed[c];
        for (std::uint32_t v = 0; v < chunk.count; ++v) {
            out[chunk.first + v] =
                math::TransformCoord(PositionOf(chunk.bytes, v, chunk.stride), world);
        }
    });
}

void CollectObjectsVertices(std::span<Object_* const> objects, std::vector<math::Vec3>& out) {
    // Every chunk's vertices are listed whichever variant the object selects, so the room is
    // counted before the objects are bound.
    std::size_t count = out.size();
    for (Object_* object : objects) {
        DeviceSpecificModelData_* data = object != nullptr ? object->model()->MainData() : nullptr;
        if (data == nullptr) {
            continue;
        }
        for (const auto& chunk : data->chunks()) {
            if (chunk != nullptr && chunk->mesh() != nullptr) {
                count += chunk->mesh()->VertexCount();
            }
        }
    }
    ReserveFaultedIn(out, count);
    for (Object_* object : objects) {
        if (object != nullptr) {
            CollectObjectVertices(*object, out);
        }
    }
}

base::HResult GetObjectFace(Object_& object, std::uint32_t part, std::uint32_t face,
                            FaceCorners* out) {
    object.BindModel();
    std::array<ModelVertex, 3> corners;
    const base::HResult hr = object.model()->GetPartFaceVertices(part, face, true, &corners);
    if (base::Failed(hr)) {
        return base::kFail;
    }
    for (int k = 0; k < 3; ++k) {
        out->position[k] =
            math::TransformCoord(corners[static_cast<std::size_t>(k)].position, object.world());
        out->uv[k] = corners[static_cast<std::size_t>(k)].tex0;
    }
    out->plane = math::PlaneFromPoints(out->position[0], out->position[1], out->position[2]);
    return base::kOk;
}

bool TestObjectPlanes(Object_& object, std::span<const math::Plane> planes,
                      const math::Mat4* matrix, float* nearOut, float* farOut) {
    if (planes.empty()) {
        return false;
    }
    math::Vec3 c = object.sphereCentre();
    const float r = object.sphereRadius();
    if (matrix != nullptr) {
        c = math::TransformCoord(c, *matrix);
    }
    for (std::size_t i = 2; i < planes.size(); ++i) {
        if (math::DotCoord(planes[i], c) < -r) {
            return false;
        }
    }
    if (nearOut == nullptr && farOut == nullptr) {
        for (std::size_t i = 0; i < 2 && i < planes.size(); ++i) {
            if (math::DotCoord(planes[i], c) < -r) {
                return false;
            }
        }
        return true;
    }
    const float d = math::DotCoord(planes[0], c);
    if (nearOut != nullptr) {
        *nearOut = d - r;
    }
    if (farOut != nullptr) {
        *farOut = d + r;
    }
    return true;
}

float ObjectProjectedSize(Object_& object, std::uint32_t width, std::uint32_t height, View_& view) {
    math::Vec3 low, high;
    object.GetBoundingBox(&low, &high);
    math::Mat4 vp;
    math::Mat4 inverse;
    if (base::Failed(view.GetViewProjectionMatrix(&vp)) ||
        base::Failed(view.GetInverseViewProjectionMatrix(&inverse))) {
        return 0;
    }
    const float halfWidth = static_cast<float>(width) / 2;
    const float halfHeight = static_cast<float>(height) / 2;
    const math::Vec3 centre = object.sphereCentre();
    const float radius = object.sphereRadius();
    math::Vec3 projected = math::TransformCoord(centre, vp);
    if (projected.z < 0) {
        bool seen = false;
        for (int k = 0; k < 8 && !seen; ++k) {
            const math::Vec3 corner{(k & 1) ? high.x : low.x, (k & 2) ? high.y : low.y,
                                    (k & 4) ? high.z : low.z};
            seen = math::TransformCoord(corner, vp).z > 0;
        }
        if (!seen) {
            return 0;
        }
    }
    const math::Vec3 above =
        math::TransformCoord({projected.x, projected.y + 1, projected.z}, inverse);
    const math::Vec3 rim = centre + math::Normalize(above - centre) * radius;
    const math::Vec3 rimProjected = math::TransformCoord(rim, vp);
    projected = math::TransformCoord(centre, vp);
    const float dx = (rimProjected.x - projected.x) * halfWidth;
    const float dy = (rimProjected.y - projected.y) * halfHeight;
    return 2 * std::sqrt(dx * dx + dy * dy);
}

bool ObjectIsBelowScreenSize(Object_& object, float threshold, std::uint32_t width,
                             std::uint32_t height, View_& view) {
    std::uint64_t faces = 0;
    for (const PartRecord& part : object.model()->parts()) {
        faces += part.faceCount;
    }
    if (faces < kSmallModelFaces) {
        return false;
    }
    return threshold > ObjectProjectedSize(object, width, height, view);
}

std::optional<PickHit> PickObject(Object_& object, View_& view, const PickRequest& request) {
    Model_& model = *object.model();
    const Object_::BillboardTurn turn(object, view);
    object.BindModel();
    if (ClippedAway(object)) {
        return std::nullopt;
    }
    math::Mat4 vp;
    if (base::Failed(view.GetViewProjectionMatrix(&vp))) {
        return std::nullopt;
    }
    math::Vec3 eye = view.desc().eye;
    if (request.fixedView) {
        math::Mat4 projection;
        if (base::Failed(view.GetProjectionMatrix(&projection))) {
            return std::nullopt;
        }
        vp = *request.fixedView * projection;
        eye = math::TransformCoord({0, 0, 0},
                                   math::Inverse(*request.fixedView).value_or(math::Mat4{}));
    }
    // The pick ray in the space of a part placed by `world`.
    struct Ray {
        math::Vec3 origin;
        math::Vec3 direction;
        std::optional<math::Plane> limit;
    };
    auto rayIn = [&](const math::Mat4& world) -> std::optional<Ray> {
        const auto toLocal = math::Inverse(world * vp);
        if (!toLocal) {
            return std::nullopt;
        }
        const math::Vec3 nearPoint =
            math::TransformCoord({request.screen.x, request.screen.y, 0}, *toLocal);
        const math::Vec3 farPoint =
            math::TransformCoord({request.screen.x, request.screen.y, 1}, *toLocal);
        Ray ray{nearPoint, math::Normalize(farPoint - nearPoint), std::nullopt};
        if (ray.direction == math::Vec3{}) {
            return std::nullopt;
        }
        if (request.limit) {
            ray.limit = math::TransformPlane(*request.limit, math::Transpose(world));
        }
        return ray;
    };
    const std::optional<Ray> objectRay = rayIn(object.world());
    if (!objectRay) {
        return std::nullopt;
    }
    AnimationStruct_TYP* animation = model.animation();
    bool animated = false;
    for (const PartRecord& part : model.parts()) {
        animated = animated || (animation != nullptr && part.animationNode != PartRecord::kNoNode);
    }
    const PartBounds& bounds = model.currentBounds();
    if (animated) {
        // Animated parts move away from the model's bounds: the world box holds them.
        math::Vec3 low, high;
        object.GetBoundingBox(&low, &high);
        const std::optional<Ray> worldRay = rayIn(math::Mat4{});
        if (!worldRay || !mesh::RayHitsBox(low, high, worldRay->origin, worldRay->direction)) {
            return std::nullopt;
        }
    } else if (!mesh::RayHitsBox(bounds.min, bounds.max, objectRay->origin, objectRay->direction)) {
        return std::nullopt;
    }
    DeviceSpecificModelData_* data = model.MainData();
    if (data == nullptr) {
        return std::nullopt;
    }
    AllGlobals_* root = CurrentRoot();
    Material_* fallback = root != nullptr ? root->GetDefaultMaterial() : nullptr;
    float best = request.farthest ? -1e20f : 1e20f;
    std::optional<PickHit> hit;
    VariantSwap swap;
    for (std::uint32_t p = 0; p < model.PartCount(); ++p) {
        const PartRecord& part = model.parts()[p];
        // An animated part is tested in its node's space, placed by node x world.
        math::Mat4 partWorld = object.world();
        std::optional<Ray> partRay = objectRay;
        if (animation != nullptr && part.animationNode != PartRecord::kNoNode) {
            partWorld =
                EvaluateAnimationMatrix(*animation, static_cast<std::uint32_t>(part.animationNode),
                                        nullptr, object.animationTime) *
                object.world();
            partRay = rayIn(partWorld);
            if (!partRay) {
                continue;
            }
        }
        const math::Vec3 origin = partRay->origin;
        const math::Vec3 direction = partRay->direction;
        const std::optional<math::Plane>& limit = partRay->limit;
        Material_* material = object.EffectiveMaterial(p);
        if (material == nullptr) {
            material = fallback;
        }
        if (request.skipHidden && (object.alphaOverride ||
                                   (material != nullptr && material->colours.diffuse.a != 1.0f))) {
            continue;
        }
        const bool twoSided = material != nullptr && (material->flags & material_flag::kTwoSided);
        if (!request.farthest && object.deformations().empty() && part.planar && !twoSided &&
            math::DotCoord(part.partPlane, origin) < 0) {
            continue;
        }
        if (!mesh::RayHitsBox(part.currentBounds.min, part.currentBounds.max, origin, direction)) {
            continue;
        }
        const APXMesh_* chunk = data->Chunk(part.chunkIndex);
        if (chunk == nullptr || chunk->mesh() == nullptr || !chunk->currentVertexBuffer() ||
            !swap.Enter(*chunk)) {
            continue;
        }
        const auto bytes = chunk->mesh()->vertexBuffer()->Bytes();
        const auto indices = chunk->mesh()->Indices();
        const auto& attributes = chunk->mesh()->attributes();
        const std::size_t stride = chunk->vertexSize();
        const bool alphaTested = material != nullptr &&
                                 (material->flags & material_flag::kAlphaTest) != 0 &&
                                 material->baseTexture != nullptr;
        for (std::uint32_t face = 0; face < attributes.size(); ++face) {
            if (attributes[face] != p) {
                continue;
            }
            ModelVertex corner[3];
            for (int k = 0; k < 3; ++k) {
                corner[k] = VertexOf(
                    bytes, indices[std::size_t{face} * 3 + static_cast<std::size_t>(k)], stride);
            }
            const auto t = mesh::IntersectTriangle(corner[0].position, corner[1].position,
                                                   corner[2].position, origin, direction);
            if (!t) {
                continue;
            }
            const bool better = request.farthest ? t->distance > best : t->distance < best;
            if (!better) {
                continue;
            }
            const math::Vec3 at = origin + direction * t->distance;
            if (limit && math::DotCoord(*limit, at) < 0) {
                continue;
            }
            if (alphaTested && material->HitTestTexel(t->u, t->v, corner[0].tex0, corner[1].tex0,
                                                      corner[2].tex0)) {
                continue;  // a cut-out texel: the ray goes on
            }
            best = t->distance;
            PickHit found;
            found.part = p;
            found.partValue = part.pickValue;
            found.face = face;
            found.u = t->u;
            found.v = t->v;
            found.point = math::TransformCoord(at, partWorld);
            found.distance = math::Length(found.point - eye);
            hit = found;
        }
    }
    return hit;
}
