#include "engine/resources/colour_words.h"

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

std::uint32_t ChannelByte(float channel) {
    if (channel > 1.0f) {
        return 255;
    }
    if (channel > 0.0f) {
        return static_cast<std::uint32_t>(channel * 255.0f);
    }
    return 0;
}

std::uint32_t ColorToArgb(float red, float green, float blue, float alpha) {
    return ChannelByte(alpha) << 24 | ChannelByte(red) << 16 | ChannelByte(green) << 8 |
           ChannelByte(blue);
}

ColourF ColorToFloat4(std::uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
            static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f,
            static_cast<float>((argb >> 24) & 0xFF) / 255.0f};
}

void WriteColour(base::ByteWriter& out, const ColourF& colour) {
    out.F32(colour.r);
    out.F32(colour.g);
    out.F32(colour.b);
    out.F32(colour.a);
}

ColourF ReadColour(base::ByteReader& in) {
    ColourF colour;
    colour.r = in.F32();
    colour.g = in.F32();
    colour.b = in.F32();
    colour.a = in.F32();
    return colour;
}
