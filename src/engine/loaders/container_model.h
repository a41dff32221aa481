#pragma once
// Models in and out of object containers (object_container.h): the object blob is the model's
// geometry block, the animation a "ZOAN" blob; "ZO3D" brings its materials as a "ZOMA" list,
// "Z3DD" names material files.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/base/result.h"

class Model_;

// `modelFlags` bit 0 keeps the normals the geometry block's decoder computes unsmoothed. kFail
// for a container whose sizes run past its end, without an object blob, or whose animation or
// material list is damaged; else what the geometry block's builder reports. `reason`, when
// given, says what is wrong with a container that fails.
base::HResult BuildModelFromZo3d(std::span<const std::uint8_t> bytes, std::uint8_t modelFlags,
                                 Model_& model, std::string* reason = nullptr);
base::HResult BuildModelFromZ3dd(std::span<const std::uint8_t> bytes, std::uint8_t modelFlags,
                                 Model_& model, std::string* reason = nullptr);

// How the geometry is stored: bits for positions, blend weights and texture coordinates, and
// whether parts without a texture store no texture coordinates.
struct ObjectBlobSettings {
    std::uint32_t positionBits = 15;
    std::uint32_t blendWeightBits = 0;
    std::uint32_t textureBits = 14;
    bool detectUntextured = true;
    float creaseAngle = 0.5235988f;
};
// A "Z3DD" container of the model ("Z3dD" with `variant`): its geometry block, the name list
// (null for none) and its animation, when it has one. kFail for a model without geometry.
base::HResult ModelToObjectBlob(const Model_& model, const char* names,
                                const ObjectBlobSettings& settings, bool variant,
                                std::vector<std::uint8_t>* blob);
