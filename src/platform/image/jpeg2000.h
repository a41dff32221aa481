#pragma once
// JPEG-2000 images, both as a bare code stream and as the box file format.
//
// Decoding accepts one to four components (grey, grey and alpha, colour, colour and alpha) of
// any precision up to 16 bits, also subsampled ones and luminance-chrominance colour.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/image/codec.h"

namespace image {

struct Jpeg2000Info {
    int width = 0;
    int height = 0;
    int components = 0;
};

// Reads only the header: the size and component count, or an Error when the bytes are not a
// readable code stream or box file.
Result<Jpeg2000Info> ReadJpeg2000Info(std::span<const std::uint8_t> bytes);

// The component count of the image is in `components` of the info, for callers that accept
// only some.
struct DecodedJpeg2000 {
    DecodedImage image;
    Jpeg2000Info info;
};
Result<DecodedJpeg2000> DecodeJpeg2000(std::span<const std::uint8_t> bytes);

struct Jpeg2000Encoding {
    bool boxFormat = false;  // false: a bare code stream
    // The reversible wavelet and colour transform; exact when the last layer rate is 1 or more.
    bool reversible = true;
    // One entry per quality layer, in increasing order: the size of the code stream up to and
    // including that layer, as a fraction of the raw size (width x height x 3 bytes, or x 4 with
    // alpha). A rate of 1 or more lets the layer take what it needs.
    std::vector<float> layerRates{1.0f};
    int resolutions = 6;                  // reduced for images too small to hold them
    bool progressionByResolution = true;  // resolution, layer, component, position order
    bool packetMarkers = true;            // start-of-packet and end-of-packet-header markers
    bool withAlpha = false;               // a fourth component; else alpha is dropped

    // Exact, with six layers that let a reader stop early.
    static Jpeg2000Encoding Lossless();
    // Irreversible, with six layers growing evenly up to the given rate.
    static Jpeg2000Encoding Lossy(float rate);
};

Result<std::vector<std::uint8_t>> EncodeJpeg2000(const Bitmap& bitmap,
                                                 const Jpeg2000Encoding& encoding);

}  // namespace image
