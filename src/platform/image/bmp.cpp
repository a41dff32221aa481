#include "platform/image/bmp.h"

#include <algorithm>
#include <bit>
#include <string>

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

namespace image {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kV4HeaderSize = 108;

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,
};

Error Fail(const std::string& why) {
    return Error{"Bitmap file: " + why + "."};
}

struct Header {
    std::uint32_t pixelOffset = 0;
    std::uint32_t headerSize = 0;
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t masks[4] = {};  // red, green, blue, alpha
    bool hasMasks = false;
    std::uint32_t pixelsPerMetreX = 0;
    std::uint32_t pixelsPerMetreY = 0;
    std::uint32_t coloursUsed = 0;
};

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t maximum = 0;

    explicit Channel(std::uint32_t m) : mask(m) {
        if (mask != 0) {
            shift = std::countr_zero(mask);
            maximum = mask >> shift;
        }
    }
    bool present() const { return mask != 0; }
    std::uint8_t Extract(std::uint32_t pixel) const {
        if (maximum == 0) {
            return 0;
        }
        const std::uint64_t value = (pixel & mask) >> shift;
        return static_cast<std::uint8_t>((value * 255 + maximum / 2) / maximum);
    }
};

Result<Header> ReadHeader(base::ByteReader& reader) {
    Header h;
    if (reader.U8() != 'B' || reader.U8() != 'M') {
        return Fail("the signature \"BM\" is missing");
    }
    reader.Skip(8);  // file size and two reserved words: often wrong, never needed
    h.pixelOffset = reader.U32();
    h.headerSize = reader.U32();
    if (!reader.ok()) {
        return Fail("the file ends inside its header");
    }
    if (h.headerSize == kCoreHeaderSize) {
        h.width = reader.U16();
        h.height = reader.U16();
        reader.U16();  // planes
        h.bitsPerPixel = reader.U16();
    } else if (h.headerSize >= kInfoHeaderSize && h.headerSize <= 1024) {
        base::ByteReader info = reader.Sub(h.headerSize - 4);
        h.width = info.I32();
        const std::int32_t height = info.I32();
        info.U16();  // planes
        h.bitsPerPixel = info.U16();
        h.compression = info.U32();
        info.U32();  // image size
        h.pixelsPerMetreX = info.U32();
        h.pixelsPerMetreY = info.U32();
        h.coloursUsed = info.U32();
        info.U32();  // important colours
        if (height == INT32_MIN) {
            return Fail("the height is out of range");
        }
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
            // Version 2 and later headers hold the masks; a bare info header is followed by them.
            base::ByteReader& source = h.headerSize > kInfoHeaderSize ? info : reader;
            const int count = h.compression == kAlphaBitFields || h.headerSize >= 56 ? 4 : 3;
            for (int i = 0; i < count; ++i) {
                h.masks[i] = source.U32();
            }
            h.hasMasks = true;
        }
        if (!info.ok()) {
            return Fail("the file ends inside its header");
        }
    } else {
        return Fail("the header size " + std::to_string(h.headerSize) + " is not known");
    }
    if (!reader.ok()) {
        return Fail("the file ends inside its header");
    }
    if (h.width <= 0 || h.height <= 0 || h.width > kMaxImageSide || h.height > kMaxImageSide ||
        std::int64_t{h.width} * h.height > kMaxImagePixels) {
        return Fail("the size " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                    " is not supported");
    }
    switch (h.bitsPerPixel) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return Fail(std::to_string(h.bitsPerPixel) + " bits per pixel are not supported");
    }
    const bool compressionFits =
        h.compression == kRgb || (h.compression == kRle8 && h.bitsPerPixel == 8) ||
        (h.compression == kRle4 && h.bitsPerPixel == 4) ||
        ((h.compression == kBitFields || h.compression == kAlphaBitFields) &&
         (h.bitsPerPixel == 16 || h.bitsPerPixel == 32));
    if (!compressionFits) {
        return Fail("compression " + std::to_string(h.compression) + " with " +
                    std::to_string(h.bitsPerPixel) + " bits per pixel is not supported");
    }
    return h;
}

Result<std::vector<Argb>> ReadPalette(base::ByteReader& reader, const Header& h) {
    std::vector<Argb> palette;
    if (h.bitsPerPixel > 8) {
        return palette;
    }
    const std::uint32_t capacity = 1u << h.bitsPerPixel;
    // More used colours declared than the depth holds (above 256 for 8 bits) reads as the most.
    std::uint32_t count = h.coloursUsed == 0 ? capacity : std::min(h.coloursUsed, capacity);
    const std::size_t entrySize = h.headerSize == kCoreHeaderSize ? 3 : 4;
    // The palette must end before the pixels; some writers count more entries than they store.
    const std::size_t start = reader.position();
    if (h.pixelOffset > start) {
        count = static_cast<std::uint32_t>(
            std::min<std::size_t>(count, (h.pixelOffset - start) / entrySize));
    }
    if (!reader.CanRead(count, entrySize)) {
        return Fail("the file ends inside its palette");
    }
    palette.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t b = reader.U8();
        const std::uint8_t g = reader.U8();
        const std::uint8_t r = reader.U8();
        if (entrySize == 4) {
            reader.U8();  // reserved
        }
        palette.push_back(MakeArgb(255, r, g, b));
    }
    return palette;
}

std::size_t RowStride(const Header& h) {
    return (static_cast<std::size_t>(h.width) * h.bitsPerPixel + 31) / 32 * 4;
}

int TargetRow(const Header& h, int storedRow) {
    return h.topDown ? storedRow : h.height - 1 - storedRow;
}

void ReadIndexedRows(std::span<const std::uint8_t> data, const Header& h, IndexedImage& out) {
    const std::size_t stride = RowStride(h);
    const int perByte = 8 / h.bitsPerPixel;
    const std::uint8_t mask = static_cast<std::uint8_t>((1u << h.bitsPerPixel) - 1);
    for (int row = 0; row < h.height; ++row) {
        const std::uint8_t* in = data.data() + static_cast<std::size_t>(row) * stride;
        std::uint8_t* indices =
            out.indices.data() + static_cast<std::size_t>(TargetRow(h, row)) * h.width;
        for (int x = 0; x < h.width; ++x) {
            const int shift = 8 - h.bitsPerPixel * (x % perByte + 1);
            indices[x] = static_cast<std::uint8_t>((in[x / perByte] >> shift) & mask);
        }
    }
}

// Run-length data: pairs (count, index) or escapes 0 (end of line), 1 (end of image),
// 2 (move right and up), n >= 3 (n literal indices, padded to a 16-bit boundary).
Result<bool> ReadRunLengthRows(base::ByteReader reader, const Header& h, IndexedImage& out) {
    const bool fourBit = h.compression == kRle4;
    int x = 0;
    int row = 0;
    auto put = [&](std::uint8_t index) {
        if (x < h.width && row < h.height) {
            out.indices[static_cast<std::size_t>(TargetRow(h, row)) * h.width + x] = index;
        }
        ++x;
    };
    while (row < h.height) {
        const std::uint8_t count = reader.U8();
        const std::uint8_t value = reader.U8();
        if (!reader.ok()) {
            return Fail("the compressed pixels end early");
        }
        if (count > 0) {
            for (int i = 0; i < count; ++i) {
                put(fourBit ? static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 15)
                            : value);
            }
        } else if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            x += reader.U8();
            row += reader.U8();
        } else {
            const std::size_t bytes = fourBit ? (value + 1u) / 2 : value;
            std::span<const std::uint8_t> literal = reader.Bytes(bytes);
            if (!reader.ok()) {
                return Fail("the compressed pixels end early");
            }
            for (int i = 0; i < value; ++i) {
                put(fourBit ? static_cast<std::uint8_t>(i % 2 == 0 ? literal[i / 2] >> 4
                                                                   : literal[i / 2] & 15)
                            : literal[i]);
            }
            if (bytes % 2 != 0) {
                reader.Skip(1);
            }
        }
    }
    return true;
}

void ReadDirectRows(std::span<const std::uint8_t> data, const Header& h, Bitmap& out) {
    const std::size_t stride = RowStride(h);
    std::uint32_t masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    if (!h.hasMasks || (masks[0] | masks[1] | masks[2]) == 0) {
        if (h.bitsPerPixel == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        } else {
            masks[0] = 0x00FF0000;
            masks[1] = 0x0000FF00;
            masks[2] = 0x000000FF;
        }
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    const int bytesPerPixel = h.bitsPerPixel / 8;
    for (int row = 0; row < h.height; ++row) {
        const std::uint8_t* in = data.data() + static_cast<std::size_t>(row) * stride;
        Argb* pixels = out.pixels.data() + static_cast<std::size_t>(TargetRow(h, row)) * h.width;
        for (int x = 0; x < h.width; ++x) {
            const std::uint8_t* p = in + static_cast<std::size_t>(x) * bytesPerPixel;
            if (h.bitsPerPixel == 24) {
                pixels[x] = MakeArgb(255, p[2], p[1], p[0]);
                continue;
            }
            std::uint32_t value = p[0] | (std::uint32_t{p[1]} << 8);
            if (h.bitsPerPixel == 32) {
                value |= (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
            }
            pixels[x] = MakeArgb(alpha.present() ? alpha.Extract(value) : 255, red.Extract(value),
                                 green.Extract(value), blue.Extract(value));
        }
    }
}

// A 32-bit file without an alpha field: its fourth bytes are alpha unless all of them are 0.
void ReadUnmaskedAlpha(std::span<const std::uint8_t> data, const Header& h, Bitmap& out) {
    const std::size_t stride = RowStride(h);
    bool anyAlpha = false;
    for (int row = 0; row < h.height && !anyAlpha; ++row) {
        const std::uint8_t* in = data.data() + static_cast<std::size_t>(row) * stride;
        for (int x = 0; x < h.width; ++x) {
            if (in[static_cast<std::size_t>(x) * 4 + 3] != 0) {
                anyAlpha = true;
                break;
            }
        }
    }
    if (!anyAlpha) {
        return;
    }
    for (int row = 0; row < h.height; ++row) {
        const std::uint8_t* in = data.data() + static_cast<std::size_t>(row) * stride;
        Argb* pixels = out.pixels.data() + static_cast<std::size_t>(TargetRow(h, row)) * h.width;
        for (int x = 0; x < h.width; ++x) {
            pixels[x] =
                (pixels[x] & 0x00FFFFFF) | (Argb{in[static_cast<std::size_t>(x) * 4 + 3]} << 24);
        }
    }
}

float DotsPerInch(std::uint32_t pixelsPerMetre) {
    return static_cast<float>(pixelsPerMetre * 0.0254);
}

}  // namespace

Result<DecodedImage> DecodeBmp(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    base::ByteReader reader(bytes);
    Result<Header> header = ReadHeader(reader);
    if (!header) {
        return Error{header.error()};
    }
    const Header& h = *header;
    Result<std::vector<Argb>> palette = ReadPalette(reader, h);
    if (!palette) {
        return Error{palette.error()};
    }
    // An offset of 0, or one that points back into the headers, is wrong: the pixels then
    // follow the palette.
    if (h.pixelOffset >= reader.position() && !reader.Seek(h.pixelOffset)) {
        return Fail("the pixel offset lies past the end of the file");
    }

    DecodedImage decoded;
    decoded.format = ImageFormat::Bmp;
    decoded.dpiX = DotsPerInch(h.pixelsPerMetreX);
    decoded.dpiY = DotsPerInch(h.pixelsPerMetreY);

    if (h.bitsPerPixel <= 8) {
        if (palette->empty()) {
            return Fail("a palette image has no palette");
        }
        IndexedImage indexed{h.width, h.height, {}, std::move(*palette)};
        if (h.compression == kRle8 || h.compression == kRle4) {
            indexed.indices.assign(static_cast<std::size_t>(h.width) * h.height, 0);
            Result<bool> rows = ReadRunLengthRows(reader, h, indexed);
            if (!rows) {
                return Error{rows.error()};
            }
        } else {
            if (!reader.CanRead(h.height, RowStride(h))) {
                return Fail("the file ends inside its pixels");
            }
            indexed.indices.assign(static_cast<std::size_t>(h.width) * h.height, 0);
            ReadIndexedRows(reader.Bytes(RowStride(h) * h.height), h, indexed);
        }
        decoded.bitmap = ApplyPalette(indexed);
        if (options.keepPalette) {
            decoded.indexed = std::move(indexed);
        }
        return decoded;
    }

    if (!reader.CanRead(h.height, RowStride(h))) {
        return Fail("the file ends inside its pixels");
    }
    const std::span<const std::uint8_t> data = reader.Bytes(RowStride(h) * h.height);
    decoded.bitmap = Bitmap(h.width, h.height);
    ReadDirectRows(data, h, decoded.bitmap);
    if (h.bitsPerPixel == 32 && !h.hasMasks) {
        ReadUnmaskedAlpha(data, h, decoded.bitmap);
    }
    return decoded;
}

namespace {

void WriteFileHeader(base::ByteWriter& out, std::uint32_t fileSize, std::uint32_t pixelOffset) {
    out.U8('B');
    out.U8('M');
    out.U32(fileSize);
    out.U32(0);
    out.U32(pixelOffset);
}

void WriteInfoHeader(base::ByteWriter& out, std::uint32_t headerSize, int width, int height,
                     int bitsPerPixel, std::uint32_t compression, std::uint32_t imageSize) {
    out.U32(headerSize);
    out.I32(width);
    out.I32(height);
    out.U16(1);
    out.U16(static_cast<std::uint16_t>(bitsPerPixel));
    out.U32(compression);
    out.U32(imageSize);
    out.Zeros(16);  // resolution and colour counts
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap, const BmpEncoding& encoding) {
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(bitmap.pixels.size() * 4);
    const bool masks = encoding.layout == BmpLayout::Masks32;
    const std::uint32_t headerSize = masks ? kV4HeaderSize : kInfoHeaderSize;
    const std::uint32_t pixelOffset = kFileHeaderSize + headerSize;
    const int storedHeight = encoding.bottomUp ? bitmap.height : -bitmap.height;

    base::ByteWriter out;
    out.Reserve(pixelOffset + pixelBytes);
    WriteFileHeader(out, pixelOffset + pixelBytes, pixelOffset);
    if (masks) {
        WriteInfoHeader(out, headerSize, bitmap.width, storedHeight, 32, kBitFields, 0);
        out.U32(0x00FF0000);
        out.U32(0x0000FF00);
        out.U32(0x000000FF);
        out.U32(0xFF000000);
        out.Zeros(kV4HeaderSize - 56);  // colour space, end points and gamma
    } else {
        WriteInfoHeader(out, headerSize, bitmap.width, storedHeight, 32, kRgb, pixelBytes);
    }
    for (int i = 0; i < bitmap.height; ++i) {
        const int row = encoding.bottomUp ? bitmap.height - 1 - i : i;
        for (int x = 0; x < bitmap.width; ++x) {
            out.U32(bitmap.at(x, row));
        }
    }
    return out.Take();
}

std::vector<std::uint8_t> EncodeBmp8(const IndexedImage& indexed) {
    constexpr std::uint32_t kPaletteBytes = 256 * 4;
    constexpr std::uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + kPaletteBytes;
    const std::size_t stride = (static_cast<std::size_t>(indexed.width) + 3) / 4 * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(stride * indexed.height);

    base::ByteWriter out;
    out.Reserve(pixelOffset + pixelBytes);
    WriteFileHeader(out, pixelOffset + pixelBytes, pixelOffset);
    WriteInfoHeader(out, kInfoHeaderSize, indexed.width, -indexed.height, 8, kRgb, 0);
    for (std::size_t i = 0; i < 256; ++i) {
        const Argb c = i < indexed.palette.size() ? indexed.palette[i] : 0;
        out.U8(BlueOf(c));
        out.U8(GreenOf(c));
        out.U8(RedOf(c));
        out.U8(0);
    }
    for (int row = 0; row < indexed.height; ++row) {
        out.Bytes(indexed.indices.data() + static_cast<std::size_t>(row) * indexed.width,
                  static_cast<std::size_t>(indexed.width));
        out.Zeros(stride - static_cast<std::size_t>(indexed.width));
    }
    return out.Take();
}

}  // namespace image
