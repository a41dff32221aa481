#pragma once
// Small models for the geometry tests: quads and a cube built through the core builder.

#include <vector>

#include "engine/geometry/model.h"
#include "engine/geometry/object.h"
#include "engine/resources/material.h"
#include "engine_fixture.h"

// A square of side 2 in the plane z = `z`, centred on (cx, cy), facing +z.
inline void AddQuad(GeometryArrays& geometry, float cx, float cy, float z, Material_* material) {
    const std::uint32_t base = static_cast<std::uint32_t>(geometry.positions.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
        geometry.positions.push_back({{cx + c[0], cy + c[1], z}, {(c[0] + 1) / 2, (c[1] + 1) / 2}});
    }
    PartRecord part;
    part.firstFace = static_cast<std::uint32_t>(geometry.FaceCount());
    part.faceCount = 2;
    part.material = material;
    if (material != nullptr) {
        material->AddRef();
    }
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) {
        geometry.indices.push_back(base + i);
    }
    geometry.parts.push_back(part);
}

// A grid of columns x rows quads (two triangles each) in one part.
inline GeometryArrays Grid(std::uint32_t columns, std::uint32_t rows) {
    GeometryArrays geometry;
    for (std::uint32_t y = 0; y <= rows; ++y) {
        for (std::uint32_t x = 0; x <= columns; ++x) {
            geometry.positions.push_back(
                {{static_cast<float>(x), static_cast<float>(y), 0}, {0, 0}});
        }
    }
    for (std::uint32_t y = 0; y < rows; ++y) {
        for (std::uint32_t x = 0; x < columns; ++x) {
            const std::uint32_t a = y * (columns + 1) + x;
            const std::uint32_t b = a + columns + 1;
            geometry.indices.insert(geometry.indices.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    }
    PartRecord part;
    part.faceCount = 2 * columns * rows;
    geometry.parts.push_back(part);
    return geometry;
}

// A cube from -1 to 1 with eight shared corners, one part.
inline GeometryArrays Cube() {
    GeometryArrays geometry;
    for (int k = 0; k < 8; ++k) {
        geometry.positions.push_back(
            {{(k & 1) ? 1.0f : -1.0f, (k & 2) ? 1.0f : -1.0f, (k & 4) ? 1.0f : -1.0f}, {0, 0}});
    }
    const std::uint32_t quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                       {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& q : quads) {
        for (std::uint32_t i : {q[0], q[1], q[2], q[0], q[2], q[3]}) {
            geometry.indices.push_back(i);
        }
    }
    PartRecord part;
    part.faceCount = 12;
    geometry.parts.push_back(part);
    return geometry;
}

// A model built from the geometry, released by the holder.
struct ModelHolder {
    Model_* model = new Model_();
    ModelHolder() = default;
    explicit ModelHolder(GeometryArrays geometry, ModelBuildOptions options = {}) {
        result = model->BuildFromArrays(std::move(geometry), std::move(options));
    }
    ~ModelHolder() { LoadedPart_::Release(model); }
    ModelHolder(const ModelHolder&) = delete;
    ModelHolder& operator=(const ModelHolder&) = delete;
    base::HResult result = base::kFail;
};
