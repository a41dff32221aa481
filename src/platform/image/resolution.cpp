#include "platform/image/resolution.h"

#include <cstring>

#include "platform/base/byte_reader.h"

namespace image::detail {
namespace {

constexpr double kInchesPerMetre = 0.0254;
constexpr double kCentimetresPerInch = 2.54;

std::uint16_t BigEndian16(base::ByteReader& reader) {
    const std::uint16_t high = reader.U8();
    return static_cast<std::uint16_t>((high << 8) | reader.U8());
}

std::uint32_t BigEndian32(base::ByteReader& reader) {
    const std::uint32_t high = BigEndian16(reader);
    return (high << 16) | BigEndian16(reader);
}

// The pHYs chunk: pixels per unit in x and y, then the unit (1 = metre).
std::optional<Resolution> PngResolution(base::ByteReader reader) {
    reader.Skip(8);
    while (reader.ok() && !reader.AtEnd()) {
        const std::uint32_t length = BigEndian32(reader);
        char type[4] = {};
        reader.CopyTo(type, 4);
        if (!reader.ok() || std::memcmp(type, "IDAT", 4) == 0) {
            break;  // the chunk must come before the image data
        }
        if (std::memcmp(type, "pHYs", 4) == 0 && length == 9) {
            const std::uint32_t x = BigEndian32(reader);
            const std::uint32_t y = BigEndian32(reader);
            if (reader.U8() != 1 || !reader.ok()) {
                return std::nullopt;
            }
            return Resolution{static_cast<float>(x * kInchesPerMetre),
                              static_cast<float>(y * kInchesPerMetre)};
        }
        reader.Skip(std::size_t{length} + 4);  // data and check sum
    }
    return std::nullopt;
}

// The JFIF segment right after the start of image: units 1 = dots per inch, 2 = per centimetre.
std::optional<Resolution> JpegResolution(base::ByteReader reader) {
    reader.Skip(2);
    if (reader.U8() != 0xFF || reader.U8() != 0xE0) {
        return std::nullopt;
    }
    BigEndian16(reader);
    char identifier[5] = {};
    reader.CopyTo(identifier, 5);
    if (!reader.ok() || std::memcmp(identifier, "JFIF\0", 5) != 0) {
        return std::nullopt;
    }
    reader.Skip(2);  // version
    const std::uint8_t units = reader.U8();
    const double x = BigEndian16(reader);
    const double y = BigEndian16(reader);
    if (!reader.ok() || (units != 1 && units != 2)) {
        return std::nullopt;
    }
    const double scale = units == 1 ? 1.0 : kCentimetresPerInch;
    return Resolution{static_cast<float>(x * scale), static_cast<float>(y * scale)};
}

// A TIFF file's first directory: the rationals XResolution (282) and YResolution (283) and
// ResolutionUnit (296: 1 none, 2 inch, the default, 3 centimetre).
class TiffReader {
  public:
    explicit TiffReader(std::span<const std::uint8_t> bytes)
        : reader_(bytes), bigEndian_(bytes.size() >= 2 && bytes[0] == 'M') {}

    std::optional<Resolution> Read() {
        reader_.Skip(4);
        if (!reader_.Seek(U32())) {
            return std::nullopt;
        }
        const std::uint16_t count = U16();
        double x = 0, y = 0;
        std::uint16_t unit = 2;
        for (std::uint16_t i = 0; i < count && reader_.ok(); ++i) {
            const std::size_t entry = reader_.position();
            const std::uint16_t tag = U16();
            const std::uint16_t type = U16();
            reader_.Skip(4);  // count
            if (tag == 296 && type == 3) {
                unit = U16();
            } else if ((tag == 282 || tag == 283) && type == 5) {
                (tag == 282 ? x : y) = RationalAt(U32());
            }
            reader_.Seek(entry + 12);
        }
        if (!reader_.ok() || x <= 0 || y <= 0 || (unit != 2 && unit != 3)) {
            return std::nullopt;
        }
        const double scale = unit == 2 ? 1.0 : kCentimetresPerInch;
        return Resolution{static_cast<float>(x * scale), static_cast<float>(y * scale)};
    }

  private:
    std::uint16_t U16() {
        const std::uint16_t v = reader_.U16();
        return bigEndian_ ? static_cast<std::uint16_t>((v >> 8) | (v << 8)) : v;
    }
    std::uint32_t U32() {
        const std::uint32_t low = U16();
        const std::uint32_t high = U16();
        return bigEndian_ ? (low << 16) | high : (high << 16) | low;
    }
    double RationalAt(std::uint32_t offset) {
        const std::size_t back = reader_.position();
        double value = 0;
        if (reader_.Seek(offset)) {
            const std::uint32_t numerator = U32();
            const std::uint32_t denominator = U32();
            value = denominator == 0 ? 0 : static_cast<double>(numerator) / denominator;
        }
        reader_.Seek(back);
        return value;
    }

    base::ByteReader reader_;
    bool bigEndian_;
};

}  // namespace

std::optional<Resolution> StoredResolution(std::span<const std::uint8_t> bytes,
                                           ImageFormat format) {
    switch (format) {
        case ImageFormat::Png:
            return PngResolution(base::ByteReader(bytes));
        case ImageFormat::Jpeg:
            return JpegResolution(base::ByteReader(bytes));
        case ImageFormat::Tiff:
            return TiffReader(bytes).Read();
        default:
            return std::nullopt;
    }
}

}  // namespace image::detail
