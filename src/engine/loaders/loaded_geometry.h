#pragma once
// What an object reader hands to model building: 20-byte vertices, triangles as 32-bit indices,
// the parts that cut the triangle list, the materials the parts name, the light records and an
// optional animation. Normals are not carried; the model computes them.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/loaders/animation.h"
#include "engine/resources/material_desc.h"

struct LoadedVertex {
    float x = 0, y = 0, z = 0, u = 0, v = 0;
};

struct LoadedPartRecord {
    std::uint32_t firstTriangle = 0;
    std::uint32_t triangleCount = 0;
    std::int32_t partNumber = 0;
    std::int32_t textureIndex = -1;   // -1 for none
    std::int32_t materialIndex = -1;  // into LoadedGeometry::materials; -1 for none
    std::uint8_t mark = 0;
};

// A light the model carries: colour, position and two values the readers leave at 0.
struct LoadedLightRecord {
    float red = 0, green = 0, blue = 0;
    float x = 0, y = 0, z = 0;
    float extra[2] = {0, 0};
};

// An image file carried inside an object file, under the name its texture is known by.
struct EmbeddedImage {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

struct LoadedGeometry {
    LoadedGeometry() = default;
    LoadedGeometry(const LoadedGeometry&) = delete;
    LoadedGeometry& operator=(const LoadedGeometry&) = delete;
    LoadedGeometry(LoadedGeometry&& other) noexcept;
    LoadedGeometry& operator=(LoadedGeometry&& other) noexcept;
    ~LoadedGeometry();

    std::vector<LoadedVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
    std::vector<LoadedPartRecord> parts;
    std::vector<MaterialDesc> materials;
    // Per material: the embedded image that is its base texture, or -1.
    std::vector<std::int32_t> materialImages;
    std::vector<EmbeddedImage> images;
    std::vector<LoadedLightRecord> lights;
    AnimationStruct_TYP* animation = nullptr;  // one reference held, or null

    std::size_t TriangleCount() const { return indices.size() / 3; }
};
