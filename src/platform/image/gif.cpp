#include "platform/image/gif.h"

#include <array>
#include <string>

#include "platform/base/byte_reader.h"

namespace image {
namespace {

constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImage = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControl = 0xF9;
constexpr std::uint8_t kHasColourTable = 0x80;
constexpr std::uint8_t kInterlaced = 0x40;
constexpr int kMaxCodeBits = 12;
constexpr int kMaxCodes = 1 << kMaxCodeBits;

Error Fail(const std::string& why) {
    return Error{"GIF image: " + why + "."};
}

std::vector<Argb> ReadColourTable(base::ByteReader& reader, std::uint8_t packed) {
    const std::size_t count = std::size_t{2} << (packed & 0x07);
    std::vector<Argb> table;
    if (!reader.CanRead(count, 3)) {
        return table;
    }
    table.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t r = reader.U8();
        const std::uint8_t g = reader.U8();
        const std::uint8_t b = reader.U8();
        table.push_back(MakeArgb(255, r, g, b));
    }
    return table;
}

// The data of a chain of sub-blocks (length byte, bytes), up to the empty one.
std::vector<std::uint8_t> ReadSubBlocks(base::ByteReader& reader) {
    std::vector<std::uint8_t> data;
    while (reader.ok()) {
        const std::uint8_t length = reader.U8();
        if (length == 0) {
            break;
        }
        const std::span<const std::uint8_t> block = reader.Bytes(length);
        data.insert(data.end(), block.begin(), block.end());
    }
    return data;
}

// Variable-length codes, least significant bit first.
class CodeReader {
  public:
    explicit CodeReader(std::span<const std::uint8_t> data) : data_(data) {}

    // -1 when the data ends.
    int Next(int bits) {
        while (held_ < bits) {
            if (position_ == data_.size()) {
                return -1;
            }
            buffer_ |= std::uint32_t{data_[position_++]} << held_;
            held_ += 8;
        }
        const int code = static_cast<int>(buffer_ & ((1u << bits) - 1));
        buffer_ >>= bits;
        held_ -= bits;
        return code;
    }

  private:
    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
    std::uint32_t buffer_ = 0;
    int held_ = 0;
};

// Expands LZW data into exactly `count` indices; fails when the data ends early or is invalid.
Result<std::vector<std::uint8_t>> Expand(std::span<const std::uint8_t> data, int minimumBits,
                                         std::size_t count) {
    const int clear = 1 << minimumBits;
    const int end = clear + 1;
    std::array<std::uint16_t, kMaxCodes> prefix{};
    std::array<std::uint8_t, kMaxCodes> suffix{};
    std::array<std::uint8_t, kMaxCodes> first{};
    std::array<std::uint8_t, kMaxCodes> stack{};
    for (int i = 0; i < clear; ++i) {
        suffix[i] = static_cast<std::uint8_t>(i);
        first[i] = static_cast<std::uint8_t>(i);
    }
    std::vector<std::uint8_t> out;
    out.reserve(count);
    CodeReader codes(data);
    int bits = minimumBits + 1;
    int next = clear + 2;
    int previous = -1;
    while (out.size() < count) {
        const int code = codes.Next(bits);
        if (code < 0 || code == end) {
            break;
        }
        if (code == clear) {
            bits = minimumBits + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            if (code >= clear) {
                return Fail("the compressed data is invalid");
            }
            out.push_back(static_cast<std::uint8_t>(code));
            previous = code;
            continue;
        }
        if (code > next || (code == next && next >= kMaxCodes)) {
            return Fail("the compressed data is invalid");
        }
        // A code not yet in the table is the previous string plus its own first index.
        const std::uint8_t head = code < next ? first[code] : first[previous];
        int depth = 0;
        if (code == next) {
            stack[depth++] = head;
        }
        for (int c = code < next ? code : previous;; c = prefix[c]) {
            stack[depth++] = suffix[c];
            if (c < clear) {
                break;
            }
        }
        while (depth > 0 && out.size() < count) {
            out.push_back(stack[--depth]);
        }
        if (next < kMaxCodes) {
            prefix[next] = static_cast<std::uint16_t>(previous);
            suffix[next] = head;
            first[next] = first[previous];
            ++next;
            if (next == (1 << bits) && bits < kMaxCodeBits) {
                ++bits;
            }
        }
        previous = code;
    }
    if (out.size() < count) {
        return Fail("the image data ends early");
    }
    return out;
}

// Row order of an interlaced image: every 8th from 0, every 8th from 4, every 4th from 2,
// every 2nd from 1.
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            rows.push_back(y);
        }
        return rows;
    }
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < height; y += kStep[pass]) {
            rows.push_back(y);
        }
    }
    return rows;
}

}  // namespace

Result<DecodedImage> DecodeGif(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    base::ByteReader reader(bytes);
    const std::string signature = reader.FixedString(6);
    if (signature != "GIF87a" && signature != "GIF89a") {
        return Fail("the signature is missing");
    }
    int screenWidth = reader.U16();
    int screenHeight = reader.U16();
    const std::uint8_t screenFlags = reader.U8();
    reader.Skip(2);  // background colour, aspect ratio
    std::vector<Argb> globalTable;
    if ((screenFlags & kHasColourTable) != 0) {
        globalTable = ReadColourTable(reader, screenFlags);
    }
    if (!reader.ok()) {
        return Fail("the file ends inside its header");
    }

    int transparentIndex = -1;
    while (true) {
        const std::uint8_t introducer = reader.U8();
        if (!reader.ok() || introducer == kTrailer) {
            return Fail("the file holds no image");
        }
        if (introducer == kExtension) {
            const std::uint8_t label = reader.U8();
            const std::vector<std::uint8_t> data = ReadSubBlocks(reader);
            if (label == kGraphicControl && data.size() >= 4) {
                transparentIndex = (data[0] & 1) != 0 ? data[3] : -1;
            }
            continue;
        }
        if (introducer != kImage) {
            return Fail("an unknown block was found");
        }
        break;
    }

    const int left = reader.U16();
    const int top = reader.U16();
    const int width = reader.U16();
    const int height = reader.U16();
    const std::uint8_t imageFlags = reader.U8();
    std::vector<Argb> palette = (imageFlags & kHasColourTable) != 0
                                    ? ReadColourTable(reader, imageFlags)
                                    : std::move(globalTable);
    const int minimumBits = reader.U8();
    const std::vector<std::uint8_t> data = ReadSubBlocks(reader);
    if (!reader.ok()) {
        return Fail("the file ends inside its image");
    }
    if (palette.empty()) {
        return Fail("the image has no colour table");
    }
    if (width == 0 || height == 0) {
        return Fail("the image is empty");
    }
    if (minimumBits < 1 || minimumBits > 8) {
        return Fail("the code size " + std::to_string(minimumBits) + " is not valid");
    }
    if (screenWidth == 0 || screenHeight == 0) {
        screenWidth = left + width;
        screenHeight = top + height;
    }
    if (std::int64_t{screenWidth} * screenHeight > kMaxImagePixels ||
        std::int64_t{width} * height > kMaxImagePixels) {
        return Fail("the image is too large");
    }
    // A code stands for at most the whole table's longest string: too little data for the
    // frame is refused before anything is allocated for it.
    const std::size_t largestCodeCount = data.size() * 8 / (minimumBits + 1) + 1;
    if (static_cast<std::size_t>(width) * height > largestCodeCount * kMaxCodes) {
        return Fail("the image data ends early");
    }

    Result<std::vector<std::uint8_t>> frame =
        Expand(data, minimumBits, static_cast<std::size_t>(width) * height);
    if (!frame) {
        return Error{frame.error()};
    }
    if (transparentIndex >= 0 && static_cast<std::size_t>(transparentIndex) < palette.size()) {
        palette[transparentIndex] &= 0x00FFFFFF;
    }
    // What the frame leaves uncovered shows the transparent index, else index 0.
    const std::uint8_t uncovered =
        transparentIndex >= 0 ? static_cast<std::uint8_t>(transparentIndex) : 0;
    IndexedImage indexed{
        screenWidth, screenHeight,
        std::vector<std::uint8_t>(static_cast<std::size_t>(screenWidth) * screenHeight, uncovered),
        std::move(palette)};
    const std::vector<int> rows = RowOrder(height, (imageFlags & kInterlaced) != 0);
    for (int i = 0; i < height; ++i) {
        const int y = top + rows[i];
        if (y >= screenHeight) {
            continue;
        }
        for (int x = 0; x < width && left + x < screenWidth; ++x) {
            indexed.indices[static_cast<std::size_t>(y) * screenWidth + left + x] =
                (*frame)[static_cast<std::size_t>(i) * width + x];
        }
    }

    DecodedImage decoded;
    decoded.format = ImageFormat::Gif;
    decoded.bitmap = ApplyPalette(indexed);
    if (transparentIndex < 0 &&
        (left > 0 || top > 0 || left + width < screenWidth || top + height < screenHeight)) {
        // No transparent index to stand for the uncovered area: clear it directly.
        for (int y = 0; y < screenHeight; ++y) {
            for (int x = 0; x < screenWidth; ++x) {
                if (x < left || y < top || x >= left + width || y >= top + height) {
                    decoded.bitmap.at(x, y) = 0;
                }
            }
        }
    }
    if (options.keepPalette) {
        decoded.indexed = std::move(indexed);
    }
    return decoded;
}

}  // namespace image
