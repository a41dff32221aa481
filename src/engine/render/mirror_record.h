#pragma once
// A mirror of a frame: a part of an object that reflects the scene, the plane it reflects in,
// and the mirror group (the stencil reference) it is drawn with; with what its material held
// before the frame, given back afterwards.

#include <cstdint>

#include "platform/math/types.h"

class Material_;
class Object_;

struct MirrorRecord {
    Object_* object = nullptr;
    std::uint32_t part = 0;
    std::uint32_t group = 0;  // from 2 upwards
    math::Plane plane;        // world space, the eye on its positive side
    bool grouped = false;
    Material_* material = nullptr;  // not counted
    float savedAlpha = 1.0f;
    std::uint32_t savedFlags = 0;
};
