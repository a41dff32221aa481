#pragma once
// SP3D object files: {"SP3D", u32 inflated size, 10 bytes, raw deflate stream} around an inner
// block {"SP3D", 4 bytes, u32 texture-table offset from byte 28, u32 texture count, u32
// part-record count, u32 vertex count, u32 triangle count} followed by the texture table
// (names, then {u32 length, image bytes} per name), 28-byte part records {i32 texture, f32 r,
// g, b, a, u32 vertices, u32 triangles}, 20-byte vertices and triangles of three u32 indices
// counted from their record's first vertex.
//
// Every count, offset and index is checked against the inflated block: a cut stream, a table
// that runs past the end or an index outside its record's vertices fails the file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/loaders/loaded_geometry.h"

struct Sp3dPartRecord {
    std::int32_t texture = -1;  // negative for none
    float red = 0, green = 0, blue = 0, alpha = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t triangleCount = 0;
};

struct Sp3dFile {
    std::vector<EmbeddedImage> textures;
    std::vector<Sp3dPartRecord> records;
    std::vector<LoadedVertex> vertices;
    std::vector<std::uint32_t> indices;  // already offset by each record's first vertex
};

bool IsSp3dData(std::span<const std::uint8_t> data);
std::optional<Sp3dFile> ParseSp3d(std::span<const std::uint8_t> data, std::string* error = nullptr);

// Consecutive records of the same texture and colour become one part; each part gets a
// material of the record's colour with its embedded texture.
LoadedGeometry Sp3dGeometry(Sp3dFile file);
