#include "engine/render/edge_lists.h"

#include <array>
#include <cstring>
#include <vector>

#include "engine/geometry/model.h"
#include "engine/geometry/object.h"
#include "engine/loaders/animation.h"
#include "engine/render/view.h"
#include "engine/resources/material.h"
#include "platform/math/matrix.h"

namespace {

constexpr std::uint32_t kNoNeighbour = 0xFFFFFFFF;

// The faces of one part as the builders see them: corners, facing values and neighbours.
struct PartFaces {
    const mesh::AttributeRange* range = nullptr;
    std::vector<std::array<std::uint16_t, 3>> corners;
    std::vector<float> facing;
    std::vector<std::array<std::uint32_t, 3>> neighbours;
    bool doubleSided = false;
};

math::Vec3 PositionOf(std::span<const std::uint8_t> bytes, std::uint32_t vertex,
                      std::uint32_t stride) {
    math::Vec3 p;
    if (static_cast<std::size_t>(vertex) * stride + sizeof p <= bytes.size()) {
        std::memcpy(&p, bytes.data() + static_cast<std::size_t>(vertex) * stride, sizeof p);
    }
    return p;
}

// World to the part's own space: through the object's inverse, or for a part that an
// animation node moves, through the inverse of the node's matrix times the object's world.
math::Mat4 PartInverseWorld(Model_& model, const Object_& object, const PartRecord& part) {
    AnimationStruct_TYP* animation = model.animation();
    if (part.animationNode == PartRecord::kNoNode || animation == nullptr) {
        return object.inverseWorld();
    }
    const math::Mat4 world =
        EvaluateAnimationMatrix(*animation, static_cast<std::uint32_t>(part.animationNode), nullptr,
                                object.animationTime) *
        object.world();
    return math::Inverse(world).value_or(object.inverseWorld());
}

// Walks every part with faces that has a range in its chunk.
template <typename Visit>
void ForEachPart(Model_& model, View_& view, Visit visit) {
    Object_* object = model.currentObject();
    DeviceSpecificModelData_* data = model.MainData();
    if (object == nullptr || data == nullptr || model.adjacency().empty()) {
        return;
    }
    math::Vec3 eye, target, up;
    view.GetCamera(&eye, &target, &up);
    const bool orthographic = view.desc().orthographic != 0;
    for (std::uint32_t index = 0; index < model.PartCount(); ++index) {
        PartRecord& part = model.parts()[index];
        const math::Mat4 inverse = PartInverseWorld(model, *object, part);
        const math::Vec3 modelEye = math::TransformCoord(eye, inverse);
        const math::Vec3 modelTarget = math::TransformCoord(target, inverse);
        APXMesh_* chunk = data->Chunk(part.chunkIndex);
        if (part.faceCount == 0 || chunk == nullptr || chunk->mesh() == nullptr ||
            part.chunkIndex >= model.adjacency().size()) {
            continue;
        }
        PartFaces faces;
        faces.range = chunk->RangeOf(index);
        if (faces.range == nullptr) {
            visit(part, faces);
            continue;
        }
        const Material_* material = object->EffectiveMaterial(index);
        faces.doubleSided =
            material != nullptr && (material->flags & material_flag::kTwoSided) != 0;
        const DeviceMesh& mesh = *chunk->mesh();
        const std::span<const std::uint16_t> indices = mesh.Indices();
        const FaceAdjacency& adjacency = model.adjacency()[part.chunkIndex];
        const std::span<const std::uint8_t> vertices = chunk->currentVertexBuffer()->Bytes();
        const math::Vec3 viewDirection = math::Normalize(modelEye - modelTarget);
        for (std::uint32_t f = 0; f < faces.range->faceCount; ++f) {
            const std::uint32_t face = faces.range->faceStart + f;
            if (3 * face + 2 >= indices.size() || face >= mesh.FaceCount() ||
                mesh.attributes()[face] != index) {
                continue;
            }
            const std::array<std::uint16_t, 3> c{indices[3 * face], indices[3 * face + 1],
                                                 indices[3 * face + 2]};
            const math::Vec3 p0 = PositionOf(vertices, c[0], chunk->vertexSize());
            const math::Vec3 p1 = PositionOf(vertices, c[1], chunk->vertexSize());
            const math::Vec3 p2 = PositionOf(vertices, c[2], chunk->vertexSize());
            const math::Vec3 normal = math::Normalize(math::Cross(p1 - p0, p2 - p0));
            const math::Vec3 toEye = orthographic ? viewDirection : math::Normalize(modelEye - p0);
            std::array<std::uint32_t, 3> n{kNoNeighbour, kNoNeighbour, kNoNeighbour};
            for (int k = 0; k < 3; ++k) {
                if (3 * face + k < adjacency.size()) {
                    n[k] = adjacency[3 * face + k];
                }
            }
            faces.corners.push_back(c);
            faces.facing.push_back(math::Dot(normal, toEye));
            faces.neighbours.push_back(n);
        }
        visit(part, faces);
    }
}

// Bit k set when edge k of face i is visible.
std::uint32_t VisibleMask(const PartFaces& faces, std::size_t i, bool interior, bool onceOnly) {
    std::uint32_t mask = 0;
    for (int k = 0; k < 3; ++k) {
        const std::uint32_t n = faces.neighbours[i][k];
        bool visible = false;
        if (n == kNoNeighbour) {
            visible = faces.doubleSided || faces.facing[i] > -1e-07f;
        } else if (interior) {
            const std::uint32_t j = n - faces.range->faceStart;
            if (j >= faces.facing.size()) {
                visible = true;
            } else {
                visible = faces.facing[j] * faces.facing[i] < 0.0001f && (!onceOnly || j >= i);
            }
        }
        mask |= visible ? 1u << k : 0u;
    }
    return mask;
}

}  // namespace

void BuildEdgeLists(Model_& model, View_& view, bool interior) {
    ForEachPart(model, view, [interior](PartRecord& part, const PartFaces& faces) {
        part.edges.clear();
        for (std::size_t i = 0; i < faces.corners.size(); ++i) {
            const std::uint32_t mask = VisibleMask(faces, i, interior, true);
            const auto& c = faces.corners[i];
            for (int k = 0; k < 3; ++k) {
                if ((mask & (1u << k)) != 0) {
                    part.edges.push_back({c[k], c[(k + 1) % 3]});
                }
            }
        }
    });
}

void BuildOutlineRecords(Model_& model, View_& view, bool interior) {
    ForEachPart(model, view, [interior](PartRecord& part, const PartFaces& faces) {
        part.outlines.clear();
        part.outlineSegments.clear();
        for (std::size_t i = 0; i < faces.corners.size(); ++i) {
            const std::uint32_t mask = VisibleMask(faces, i, interior, false);
            if (mask == 0) {
                continue;
            }
            // The corner the visible run starts from, and how many segments it has.
            static constexpr std::uint8_t kStart[8] = {0, 0, 1, 0, 2, 2, 1, 0};
            static constexpr std::uint8_t kSegments[8] = {0, 1, 1, 2, 1, 2, 2, 3};
            const auto& c = faces.corners[i];
            const int s = kStart[mask];
            part.outlines.push_back({c[s], c[(s + 1) % 3], c[(s + 2) % 3], c[s]});
            part.outlineSegments.push_back(kSegments[mask]);
        }
    });
}

void FreeEdgeLists(Model_& model) {
    for (PartRecord& part : model.parts()) {
        part.edges.clear();
        part.edges.shrink_to_fit();
    }
}

void FreeOutlineRecords(Model_& model) {
    for (PartRecord& part : model.parts()) {
        part.outlines.clear();
        part.outlines.shrink_to_fit();
        part.outlineSegments.clear();
        part.outlineSegments.shrink_to_fit();
    }
}
