#pragma once
// What the player control reports about the element under the mouse.

#include <cstdint>

#include "platform/math/types.h"

class Material_;
class Object_;

namespace converter {

struct PickRecord {
    bool valid = false;  // the pointer is over an element
    // The hit object's index: an index into the shown objects, or beyond them an object that a
    // frame added (a backdrop); callers check it against their own lists.
    std::uint32_t objectIndex = 0;
    std::uint32_t part = 0;
    std::uint32_t face = 0;
    Material_* material = nullptr;       // the part's material; held by a reference only in picks
                                         // the caller asked for itself (CPlayerControl::Pick)
    math::Vec3 hitPoint;                 // world coordinates
    Object_* displayedObject = nullptr;  // the object as the control shows it
};

}  // namespace converter
