// Any bytes given to the image decoders give an image or an error; a decoded image holds
// exactly width * height pixels, and a palette image as many indices. The same bytes also go
// through the format-sniffing picture reader that backdrops and image layers use.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include <QImage>

#include "platform/image/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const bool keepPalette : {false, true}) {
        const auto decoded = image::Decode(bytes, {.keepPalette = keepPalette});
        if (!decoded) {
            continue;
        }
        const image::Bitmap& bitmap = decoded->bitmap;
        const auto area =
            static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height);
        if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.pixels.size() != area) {
            std::abort();
        }
        if (decoded->indexed && decoded->indexed->indices.size() != area) {
            std::abort();
        }
    }
    QImage picture;
    (void)picture.loadFromData(data, static_cast<int>(size));
    return 0;
}
