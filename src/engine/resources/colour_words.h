#pragma once
// Colours travel as floats in records and as A8R8G8B8 words in blobs and device states.

#include <cstdint>

namespace base {
class ByteReader;
class ByteWriter;
}  // namespace base

struct ColourF {
    float r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(const ColourF&, const ColourF&) = default;
};

// A channel above 1 gives 255, above 0 gives truncate(channel * 255), otherwise (NaN too) 0.
// Every colour, factor and strength that becomes a byte goes through this one rule.
std::uint32_t ChannelByte(float channel);

// Each channel as ChannelByte, alpha in the top byte.
std::uint32_t ColorToArgb(float red, float green, float blue, float alpha);
inline std::uint32_t ColorToArgb(const ColourF& c) {
    return ColorToArgb(c.r, c.g, c.b, c.a);
}
// Each byte divided by 255.
ColourF ColorToFloat4(std::uint32_t argb);

// A colour as stored in records: four floats, red, green, blue, alpha.
void WriteColour(base::ByteWriter& out, const ColourF& colour);
ColourF ReadColour(base::ByteReader& in);
