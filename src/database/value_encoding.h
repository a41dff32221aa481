#pragma once
// How values are stored: long binaries (chunks and pictures), GUID text, stored images, and
// the object reference text "*0;DBID;ID;{GUID};" that names an object of a database inside
// chunks, hierarchy keys and texture names.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/db_records.h"
#include "platform/image/bitmap.h"

namespace database {

// A long binary is {u32 kind, u32 size, payload}, little-endian: kind 1 a zlib stream of
// `size` bytes, kind 2 the bytes themselves. Deflate at level 9 is kept only when it is
// smaller than the data.
std::vector<std::uint8_t> EncodeLongBinary(std::span<const std::uint8_t> data);
// Nullopt when the header, the payload and the size disagree: an unknown kind, a stored value
// whose payload is not `size` bytes, or a stream that does not inflate to exactly `size`.
std::optional<std::vector<std::uint8_t>> DecodeLongBinary(std::span<const std::uint8_t> value);

enum class StoredImageFormat { Png = 0, Jpeg = 1 };
std::optional<std::vector<std::uint8_t>> EncodeStoredImage(const image::Bitmap& bitmap,
                                                           StoredImageFormat format);
// Null when the bytes are no image.
Preview DecodeStoredImage(std::span<const std::uint8_t> bytes);

// True as soon as one pixel has an alpha below 254.
bool BitmapHasTransparency(const image::Bitmap& bitmap);

std::string FormatDBObjectReference(const HierObjInfoItem& item);
// Writes DBID, ID, Kind (always 0), Guid and Picture (null); leaves Name as it was.
bool ParseObjectReference(std::string_view text, HierObjInfoItem& out);
bool IsObjectReference(std::string_view text, DBObjID& out);

// Every text followed by its terminating zero, then 10 more zero bytes.
std::vector<char> JoinStringList(const std::vector<std::string>& texts);

}  // namespace database
