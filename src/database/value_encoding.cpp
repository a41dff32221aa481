#include "database/value_encoding.h"

#include <zlib.h>

#include <cstdlib>

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/base/inflate_limit.h"
#include "platform/image/codec.h"

namespace database {
namespace {

constexpr std::uint32_t kDeflated = 1;
constexpr std::uint32_t kStored = 2;

std::optional<std::vector<std::uint8_t>> Deflate(std::span<const std::uint8_t> data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK) {
        return std::nullopt;
    }
    out.resize(size);
    return out;
}

}  // namespace

std::vector<std::uint8_t> EncodeLongBinary(std::span<const std::uint8_t> data) {
    const auto packed = data.empty() ? std::nullopt : Deflate(data);
    const bool keepPacked = packed && packed->size() < data.size();
    base::ByteWriter writer;
    writer.U32(keepPacked ? kDeflated : kStored);
    writer.U32(static_cast<std::uint32_t>(data.size()));
    if (keepPacked) {
        writer.Bytes(*packed);
    } else {
        writer.Bytes(data);
    }
    return writer.Take();
}

std::optional<std::vector<std::uint8_t>> DecodeLongBinary(std::span<const std::uint8_t> value) {
    base::ByteReader reader(value);
    const std::uint32_t kind = reader.U32();
    const std::uint32_t size = reader.U32();
    if (!reader.ok()) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> payload = value.subspan(8);
    if (kind == kStored) {
        if (payload.size() != size) {
            return std::nullopt;
        }
        return std::vector<std::uint8_t>(payload.begin(), payload.end());
    }
    if (kind != kDeflated) {
        return std::nullopt;
    }
    if (!base::InflatedSizeIsPossible(payload.size(), size)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(size);
    uLongf produced = size;
    uLong consumed = static_cast<uLong>(payload.size());
    if (uncompress2(out.data(), &produced, payload.data(), &consumed) != Z_OK || produced != size) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> EncodeStoredImage(const image::Bitmap& bitmap,
                                                           StoredImageFormat format) {
    if (bitmap.empty()) {
        return std::nullopt;
    }
    auto encoded =
        image::Encode(bitmap, format == StoredImageFormat::Png ? image::ImageFormat::Png
                                                               : image::ImageFormat::Jpeg);
    if (!encoded) {
        return std::nullopt;
    }
    return std::move(*encoded);
}

Preview DecodeStoredImage(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return nullptr;
    }
    auto decoded = image::Decode(bytes);
    if (!decoded) {
        return nullptr;
    }
    return std::make_shared<const image::Bitmap>(std::move(decoded->bitmap));
}

bool BitmapHasTransparency(const image::Bitmap& bitmap) {
    for (const image::Argb pixel : bitmap.pixels) {
        if (image::AlphaOf(pixel) < 254) {
            return true;
        }
    }
    return false;
}

std::string FormatDBObjectReference(const HierObjInfoItem& item) {
    return "*0;" + std::to_string(item.DBID) + ";" + std::to_string(item.ID) + ";" +
           item.Guid.ToString() + ";";
}

bool ParseObjectReference(std::string_view text, HierObjInfoItem& out) {
    if (text.substr(0, 3) != "*0;") {
        return false;
    }
    out.DBID = 0;
    out.ID = 0;
    out.Kind = kObjectKind;
    out.Guid = {};
    out.Picture = nullptr;
    const std::string rest(text.substr(3));  // terminated for strtol
    const char* cursor = rest.c_str();
    char* end = nullptr;
    out.DBID = static_cast<std::uint32_t>(std::strtol(cursor, &end, 10));
    if (*end != ';') {
        return false;
    }
    cursor = end + 1;
    out.ID = static_cast<std::uint32_t>(std::strtol(cursor, &end, 10));
    if (*end != ';') {
        return false;
    }
    const std::string_view tail(end + 1);
    const std::size_t separator = tail.find(';');
    if (separator == std::string_view::npos) {
        return true;
    }
    const auto guid = base::Guid::Parse(tail.substr(0, std::min<std::size_t>(separator, 64)));
    if (!guid) {
        return false;
    }
    out.Guid = *guid;
    return true;
}

bool IsObjectReference(std::string_view text, DBObjID& out) {
    HierObjInfoItem scratch;
    if (!ParseObjectReference(text, scratch)) {
        return false;
    }
    out = scratch.Id();
    return true;
}

std::vector<char> JoinStringList(const std::vector<std::string>& texts) {
    std::vector<char> out;
    for (const std::string& text : texts) {
        out.insert(out.end(), text.begin(), text.end());
        out.push_back('\0');
    }
    out.insert(out.end(), 10, '\0');
    return out;
}

}  // namespace database
