#include "platform/image/tga.h"

#include <string>

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

namespace image {
namespace {

constexpr std::size_t kHeaderSize = 18;

enum ImageType : std::uint8_t {
    kColourMapped = 1,
    kTrueColour = 2,
    kGrey = 3,
    kRunLength = 8,  // added to the three above
};

constexpr std::uint8_t kRightToLeft = 0x10;
constexpr std::uint8_t kTopToBottom = 0x20;
constexpr std::uint8_t kAlphaBitsMask = 0x0F;

Error Fail(const std::string& why) {
    return Error{"Targa file: " + why + "."};
}

struct Header {
    std::uint8_t idLength = 0;
    std::uint8_t colourMapType = 0;
    std::uint8_t imageType = 0;
    std::uint16_t firstEntry = 0;
    std::uint16_t entryCount = 0;
    std::uint8_t entryBits = 0;
    int width = 0;
    int height = 0;
    std::uint8_t bitsPerPixel = 0;
    std::uint8_t descriptor = 0;

    std::uint8_t baseType() const { return imageType & ~kRunLength; }
    bool runLength() const { return (imageType & kRunLength) != 0; }
};

Header ReadHeader(base::ByteReader& reader) {
    Header h;
    h.idLength = reader.U8();
    h.colourMapType = reader.U8();
    h.imageType = reader.U8();
    h.firstEntry = reader.U16();
    h.entryCount = reader.U16();
    h.entryBits = reader.U8();
    reader.U16();  // x origin
    reader.U16();  // y origin
    h.width = reader.U16();
    h.height = reader.U16();
    h.bitsPerPixel = reader.U8();
    h.descriptor = reader.U8();
    return h;
}

bool IsEntrySize(std::uint8_t bits) {
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// Empty when the header is acceptable, else why not.
std::string Check(const Header& h) {
    const std::uint8_t type = h.baseType();
    if (h.imageType > 11 || (type != kColourMapped && type != kTrueColour && type != kGrey)) {
        return "image type " + std::to_string(h.imageType) + " is not supported";
    }
    if (h.colourMapType > 1 || (type == kColourMapped && h.colourMapType != 1)) {
        return "the colour map type does not fit the image type";
    }
    if (h.colourMapType == 1 && (!IsEntrySize(h.entryBits) || h.entryCount == 0)) {
        return "the colour map is malformed";
    }
    const bool depthFits = type == kColourMapped ? h.bitsPerPixel == 8
                           : type == kGrey       ? h.bitsPerPixel == 8 || h.bitsPerPixel == 16
                                                 : IsEntrySize(h.bitsPerPixel);
    if (!depthFits) {
        return std::to_string(h.bitsPerPixel) + " bits per pixel do not fit the image type";
    }
    if (h.width == 0 || h.height == 0 || std::int64_t{h.width} * h.height > kMaxImagePixels) {
        return "the size " + std::to_string(h.width) + " x " + std::to_string(h.height) +
               " is not supported";
    }
    return {};
}

// A colour of 15 to 32 bits, stored B, G, R (, A) or as a 16-bit A1R5G5B5 word.
Argb ReadColour(const std::uint8_t* p, int bits, bool useAlpha) {
    if (bits == 15 || bits == 16) {
        const std::uint16_t v = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
        auto expand = [](int five) { return static_cast<std::uint8_t>((five * 255 + 15) / 31); };
        const bool opaque = !useAlpha || bits == 15 || (v & 0x8000) != 0;
        return MakeArgb(opaque ? 255 : 0, expand((v >> 10) & 31), expand((v >> 5) & 31),
                        expand(v & 31));
    }
    const std::uint8_t alpha = bits == 32 && useAlpha ? p[3] : 255;
    return MakeArgb(alpha, p[2], p[1], p[0]);
}

// The pixel bytes in file order, with run-length packets expanded.
Result<std::vector<std::uint8_t>> ReadPixelBytes(base::ByteReader& reader, const Header& h) {
    const std::size_t pixelSize = (h.bitsPerPixel + 7) / 8;
    const std::size_t pixelCount = static_cast<std::size_t>(h.width) * h.height;
    if (!h.runLength()) {
        if (!reader.CanRead(pixelCount, pixelSize)) {
            return Fail("the file ends inside its pixels");
        }
        std::span<const std::uint8_t> bytes = reader.Bytes(pixelCount * pixelSize);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
    // A packet expands at most 128 times, which bounds the output by the input.
    if (pixelCount > (reader.remaining() / (1 + pixelSize) + 1) * 128) {
        return Fail("the compressed pixels are too short for the image size");
    }
    std::vector<std::uint8_t> out;
    out.reserve(pixelCount * pixelSize);
    std::size_t done = 0;
    while (done < pixelCount) {
        const std::uint8_t packet = reader.U8();
        const std::size_t count = std::min<std::size_t>((packet & 0x7F) + 1u, pixelCount - done);
        if ((packet & 0x80) != 0) {
            std::span<const std::uint8_t> value = reader.Bytes(pixelSize);
            if (!reader.ok()) {
                break;
            }
            for (std::size_t i = 0; i < count; ++i) {
                out.insert(out.end(), value.begin(), value.end());
            }
        } else {
            std::span<const std::uint8_t> values = reader.Bytes(((packet & 0x7F) + 1u) * pixelSize);
            if (!reader.ok()) {
                break;
            }
            out.insert(out.end(), values.begin(), values.begin() + count * pixelSize);
        }
        done += count;
    }
    if (!reader.ok()) {
        return Fail("the compressed pixels end early");
    }
    return out;
}

}  // namespace

bool LooksLikeTga(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize) {
        return false;
    }
    base::ByteReader reader(bytes);
    return Check(ReadHeader(reader)).empty();
}

Result<DecodedImage> DecodeTga(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    base::ByteReader reader(bytes);
    const Header h = ReadHeader(reader);
    if (!reader.ok()) {
        return Fail("the file ends inside its header");
    }
    if (const std::string problem = Check(h); !problem.empty()) {
        return Fail(problem);
    }
    reader.Skip(h.idLength);

    std::vector<Argb> palette;
    if (h.colourMapType == 1) {
        const std::size_t entrySize = (h.entryBits + 7) / 8;
        if (!reader.CanRead(h.entryCount, entrySize)) {
            return Fail("the file ends inside its colour map");
        }
        // Entry i of the map is index firstEntry + i.
        palette.assign(std::min<std::size_t>(256, h.firstEntry + std::size_t{h.entryCount}),
                       MakeArgb(255, 0, 0, 0));
        for (std::size_t i = 0; i < h.entryCount; ++i) {
            // Only 32-bit entries carry alpha; the top bit of 16-bit entries is mostly left 0.
            const Argb colour =
                ReadColour(reader.Bytes(entrySize).data(), h.entryBits, h.entryBits == 32);
            if (h.firstEntry + i < palette.size()) {
                palette[h.firstEntry + i] = colour;
            }
        }
    }

    Result<std::vector<std::uint8_t>> data = ReadPixelBytes(reader, h);
    if (!data) {
        return Error{data.error()};
    }
    const std::size_t pixelSize = (h.bitsPerPixel + 7) / 8;
    const bool declaredAlpha = (h.descriptor & kAlphaBitsMask) != 0;
    bool useAlpha = declaredAlpha;
    if (h.bitsPerPixel == 32 && !declaredAlpha) {
        for (std::size_t i = 3; i < data->size(); i += 4) {
            if ((*data)[i] != 0) {
                useAlpha = true;
                break;
            }
        }
    }

    DecodedImage decoded;
    decoded.format = ImageFormat::Tga;
    decoded.bitmap = Bitmap(h.width, h.height);
    IndexedImage indexed;
    const bool mapped = h.baseType() == kColourMapped;
    if (mapped) {
        indexed = {h.width, h.height, std::vector<std::uint8_t>(decoded.bitmap.pixels.size()),
                   palette};
    }
    const bool topDown = (h.descriptor & kTopToBottom) != 0;
    const bool rightToLeft = (h.descriptor & kRightToLeft) != 0;
    for (int row = 0; row < h.height; ++row) {
        const int y = topDown ? row : h.height - 1 - row;
        for (int column = 0; column < h.width; ++column) {
            const int x = rightToLeft ? h.width - 1 - column : column;
            const std::uint8_t* p =
                data->data() + (static_cast<std::size_t>(row) * h.width + column) * pixelSize;
            Argb colour;
            if (mapped) {
                indexed.indices[static_cast<std::size_t>(y) * h.width + x] = p[0];
                colour = p[0] < palette.size() ? palette[p[0]] : MakeArgb(255, 0, 0, 0);
            } else if (h.baseType() == kGrey) {
                const std::uint8_t alpha = h.bitsPerPixel == 16 && useAlpha ? p[1] : 255;
                colour = MakeArgb(alpha, p[0], p[0], p[0]);
            } else {
                colour = ReadColour(p, h.bitsPerPixel, useAlpha);
            }
            decoded.bitmap.at(x, y) = colour;
        }
    }
    if (mapped && options.keepPalette) {
        decoded.indexed = std::move(indexed);
    }
    return decoded;
}

std::vector<std::uint8_t> EncodeTga(const Bitmap& bitmap) {
    base::ByteWriter out;
    out.Reserve(kHeaderSize + bitmap.pixels.size() * 4);
    out.U8(0);  // no id
    out.U8(0);  // no colour map
    out.U8(kTrueColour);
    out.Zeros(5);  // colour map
    out.U16(0);    // origin
    out.U16(0);
    out.U16(static_cast<std::uint16_t>(bitmap.width));
    out.U16(static_cast<std::uint16_t>(bitmap.height));
    out.U8(32);
    out.U8(kTopToBottom | 8);
    for (const Argb pixel : bitmap.pixels) {
        out.U32(pixel);
    }
    return out.Take();
}

}  // namespace image
