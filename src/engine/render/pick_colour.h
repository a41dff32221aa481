#pragma once
// Picking colour codes: a flat colour per (object, part) that survives render and read-back.
// The bits of object index + 1 alternate over red and blue, those of the part index fill green
// and then alpha, each from the channel's top bit down, so that small indices differ in the
// high bits that a 16-bit target keeps.

#include <cstdint>

#include "platform/gfx/types.h"

// The A8R8G8B8 colour of (object, part). Bits above 16 of either number are dropped.
gfx::Color EncodePickColour(std::uint32_t objectIndex, std::uint32_t partIndex);

struct DecodedPick {
    std::int32_t objectIndex = -1;  // -1: no object bits set
    std::uint32_t partIndex = 0;
};
// The pixel as read from a target of the format (32-bit, or 16-bit in the low half). The unused
// byte of X8R8G8B8 is ignored; formats other than A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5 and
// A1R5G5B5 decode as nothing.
DecodedPick DecodePickColour(std::uint32_t pixel, gfx::Format format);
