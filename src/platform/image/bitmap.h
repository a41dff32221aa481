#pragma once
// An image in memory: 32-bit pixels, straight (not premultiplied) alpha, rows top-down.
//
// A pixel is the value 0xAARRGGBB; in memory on this little-endian platform its bytes are
// B, G, R, A, the order in which the device reads back and textures are uploaded.

#include <cstdint>
#include <vector>

namespace image {

using Argb = std::uint32_t;

constexpr Argb MakeArgb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (Argb{a} << 24) | (Argb{r} << 16) | (Argb{g} << 8) | Argb{b};
}
constexpr std::uint8_t AlphaOf(Argb c) {
    return static_cast<std::uint8_t>(c >> 24);
}
constexpr std::uint8_t RedOf(Argb c) {
    return static_cast<std::uint8_t>(c >> 16);
}
constexpr std::uint8_t GreenOf(Argb c) {
    return static_cast<std::uint8_t>(c >> 8);
}
constexpr std::uint8_t BlueOf(Argb c) {
    return static_cast<std::uint8_t>(c);
}

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<Argb> pixels;  // width * height, row after row from the top

    Bitmap() = default;
    Bitmap(int w, int h, Argb fill = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

    bool empty() const { return width <= 0 || height <= 0; }
    Argb& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    Argb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace image
