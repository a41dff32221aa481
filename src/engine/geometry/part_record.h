#pragma once
// The record of one model part: which faces and line vertices it owns, its material, bounds,
// planes and group ids. Callers of the model constructors pass arrays of them; the model keeps
// its own copies.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math/types.h"

class Material_;

struct PartBounds {
    math::Vec3 min;
    math::Vec3 max;
};

struct PartRecord {
    static constexpr std::int32_t kNoGroup = -1;
    static constexpr std::int32_t kNoNode = -1;

    std::uint32_t chunkIndex = 0;
    std::uint32_t firstFace = 0;  // inside its chunk's mesh
    std::uint32_t firstLineVertex = 0;
    std::uint32_t runningFace = 0;  // sum of the face counts of the parts before it
    std::uint32_t faceCount = 0;
    Material_* material = nullptr;  // counted; may be null
    std::uint32_t pickValue = 0;    // handed out by picking
    math::Vec3 normal;              // meaningful when `planar` is set
    std::int32_t animationNode = kNoNode;
    std::uint32_t lineCount = 0;  // pairs of line vertices
    std::array<std::uint32_t, 5> drawingWords{};
    PartBounds baseBounds;
    PartBounds currentBounds;         // in the selected deformation variant
    std::uint32_t kind = 0;           // category word; the category is kind & 0xFFFFF000
    std::int32_t sourceId = 0;        // source attribute id, or the first value of a block's triple
    std::uint32_t materialIndex = 0;  // position in the caller's part list
    std::int32_t groupId = kNoGroup;
    std::int32_t subGroupId = kNoGroup;
    math::Vec3 tangent;  // a unit vector in the part plane
    math::Plane partPlane;
    math::Plane mirrorPlane;
    // Two further reference slots that the part's users may fill (not counted by the model).
    std::array<void*, 2> referenceSlots{};
    bool planar = false;
    bool mirror = false;
    bool shadowRecord = false;
    bool passExcluded = false;     // left out of the shadow pass of its own pass id
    bool takesLightBuffer = true;  // the light-buffer bake may give the part a texture
    bool skipLightBuffer = false;  // left out of the bake that is running
    std::uint32_t stencilId = 0;   // the mirror group whose stencil the part writes
    // Texture-coordinate generation of built parts, opaque to the model: its mode, parameter
    // and group; the direction lies in `tangent`, plane 1 in `partPlane` and plane 2 in
    // `mirrorPlane`, each valid when its flag is set.
    std::uint32_t texGenMode = 0;
    std::uint32_t texGenParameter = 0;
    std::uint32_t texGenGroup = 0;
    bool texGenPlane1Given = false;
    bool texGenPlane2Given = false;
    // View-dependent lines, built by the frame renderer for line drawings: chunk-local index
    // pairs of the visible edges, and per triangle its corners rotated so that the visible
    // edges come first, followed by the number of them.
    std::vector<std::array<std::uint16_t, 2>> edges;
    std::vector<std::array<std::uint16_t, 4>> outlines;
    std::vector<std::uint8_t> outlineSegments;
};

// The category that an object's reflection or shadow record gives a part.
inline constexpr std::uint32_t kRecordCategory = 0x80000000;
