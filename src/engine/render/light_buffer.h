#pragma once
// The light buffer of one part of a placed object: a texture that holds the light falling on the
// part (the diffuse light of the scene's lights, masked by the soft shadows the other objects
// cast, plus an optional ambient-occlusion term), baked off screen by light_buffer_bake.h and
// laid over the part by the model draw through the part's second texture-coordinate set.
//
// The part's plane frame maps the unit square onto the part's rectangle in world space: its rows
// are the first axis times the rectangle's width, the second axis times its height, the unit
// normal and the rectangle's corner. Plane coordinates (x, y) of a vertex become its light-buffer
// coordinates (x, 1 - y).

#include <cstdint>
#include <span>

#include "platform/math/types.h"

class Object_;
class Texture_;
class View_;

struct LightBuf {
    LightBuf() = default;
    ~LightBuf();  // releases the texture and the view
    LightBuf(const LightBuf&) = delete;
    LightBuf& operator=(const LightBuf&) = delete;

    math::Mat4 frame;             // plane coordinates to world
    math::Mat4 inverseFrame;      // world to plane coordinates
    View_* partView = nullptr;    // orthographic, straight onto the part's rectangle
    Texture_* texture = nullptr;  // the baked result, null until made
    std::uint32_t width = 0;      // texels, a power of two from 2 to 1024
    std::uint32_t height = 0;
    std::uint8_t shadowRecordFlag = 0;  // the part's shadow-record flag when the buffer was made
    bool done = false;
};

// The matrix whose rows are a, b, c (directions) and origin (a point).
math::Mat4 MatrixFromRows(math::Vec3 a, math::Vec3 b, math::Vec3 c, math::Vec3 origin);

// The world size of one texel at each resolution level (any other level gives 0.015).
float LightBufTexelSize(std::uint32_t level);
// Texels along one rectangle extent: a power of two from 2 to 512, or 1024 for very large extents.
std::uint32_t LightBufTexelCount(float extent, float texelSize);

// Fills `record` for part `part` of the object's model: frame, size and part view, and writes the
// light-buffer coordinates into the part's vertices (`vertices` holds `stride`-byte model
// vertices of the part's chunk, `indices` its 16-bit indices). False, with nothing stored, when
// the part does not exist or its rectangle is thinner than 0.001.
bool InitPartLightBuf(Object_& object, std::uint32_t part, LightBuf& record, std::uint32_t level,
                      std::uint32_t stride, std::span<std::uint8_t> vertices,
                      std::span<const std::uint16_t> indices);

// Frees the part's record and empties its slot (nothing when it has none).
void ReleasePartShadowData(Object_& object, std::uint32_t part);
// Frees every record of the object.
void ReleaseLightBuffers(Object_& object);
// The part's baked texture, or null.
Texture_* PartLightBufferTexture(const Object_& object, std::uint32_t part);
