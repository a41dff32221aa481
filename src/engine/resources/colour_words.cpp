#include "engine/resources/colour_words.h"

namespace {

std::uint32_t ChannelByte(float channel) {
    if (channel > 1.0f) {
        return 255;
    }
    if (channel > 0.0f) {
        return static_cast<std::uint32_t>(channel * 255.0f);
    }
    return 0;
}

}  // namespace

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
