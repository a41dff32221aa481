#pragma once
// The compact mesh encoding ("K4V1"): quantised, delta-coded vertices and face codes per part,
// with the object's name, material names, light and material records in a 50-byte mesh header's
// wake, and an entry list of embedded data. Decoding yields the raw table layout.
//
// Every count, offset, corner and part reference is checked: a body that is cut short or names
// what it does not hold fails as a whole.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/loaders/raw_body.h"
#include "platform/math/types.h"

// The 16-byte identifier that may stand in front of a body (once, or twice before a compact one).
inline constexpr std::uint8_t kBodyIdentifier[16] = {
    0x0A, 0xD4, 0x00, 0x08, 0x9B, 0x27, 0xD3, 0x11, 0x88, 0x28, 0x00, 0x60, 0x08, 0x57, 0xF4, 0x5C};

struct CompactObject {
    RawBody body;  // fromCompact set
    std::string name;
    math::Vec3 boundsMin, boundsMax;
    ObjectSettings settings;
    std::vector<BlobEntry> entries;  // offsets from the blob's start
};

// True when `body` (after its identifiers) starts with "K4V1".
bool IsCompactBody(std::span<const std::uint8_t> body);

// `blob` is the whole blob (the entry list's offsets count from it); the compact body starts at
// `bodyOffset`. With `noEdgeFlags` the faces carry no hard edges.
std::optional<CompactObject> DecodeCompactBody(std::span<const std::uint8_t> blob,
                                               std::size_t bodyOffset, bool noEdgeFlags,
                                               std::string* error = nullptr);
