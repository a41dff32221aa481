#pragma once
// Builds a model from a decoded object blob (ZCO, LMO, compressed compact body or raw mesh
// container): its embedded entries (packed animation, texture table, typed data), the raw body's
// geometry, and one material per material record with the texture it names: the file of that
// name first, else the embedded texture table's image or solid colour for that name index.

#include <cstdint>
#include <span>

#include "engine/loaders/zco_blob.h"
#include "platform/base/result.h"

class Model_;

struct ObjectBlobBuildSettings {
    std::uint8_t modelFlags = 0;
    bool preferEmbeddedTextures = false;  // skip the texture files of the names
};

// `source` is the data the blob was read from. kFail with nothing built for an embedded entry
// outside the blob, a damaged texture table or geometry that names what the body lacks; else
// what the model builder reports.
base::HResult BuildModelFromObjectBlob(ObjectBlob& blob, std::span<const std::uint8_t> source,
                                       const ObjectBlobBuildSettings& settings, Model_& model);
