#pragma once
// One model from the geometry of placed objects: every object's vertices in world space, its
// parts with the object's own materials, and (with `mergeParts`) parts of equal settings merged.

#include <cstdint>
#include <span>

#include "platform/base/result.h"

class Model_;
class Object_;

base::HResult BuildModelFromObjects(std::span<Object_* const> objects, std::uint32_t vertexLimit,
                                    std::uint32_t faceLimit, bool mergeParts, Model_* model);
