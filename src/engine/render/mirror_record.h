#pragma once
// A mirror of a frame: a part of an object that reflects the scene, and the mirror group (the
// stencil reference) it is drawn with.

#include <cstdint>

class Object_;

struct MirrorRecord {
    Object_* object = nullptr;
    std::uint32_t part = 0;
    std::uint32_t group = 0;
};
