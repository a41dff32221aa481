#pragma once
// The light blob: a light description as 153 little-endian bytes behind the magic "ZVLG" and a
// size word. The shadow switch is stored inverted and the shadow sharpness as 1 - value.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/light.h"

inline constexpr std::uint32_t kLightBlobSize = 153;

std::vector<std::uint8_t> WriteLightBlob(const LightDesc& desc);

// Reads a light blob of `bytes.size()` bytes. A blob without the magic gives the default
// description (and true: a foreign blob is not an error). Otherwise at most as many bytes as
// the size word says, and never more than are there, are read; a missing tail reads as zero
// bytes, which gives shadows on, sharpness 1 and flare intensity and glow alpha 0.5.
// `sizeField` gets the size word of a blob with the magic (0 otherwise).
LightDesc ReadLightBlob(std::span<const std::uint8_t> bytes, std::uint32_t* sizeField);
