// Stored containers: the object container with each record decoded, the chunked container's
// blocks and string table, and database values: long binaries, stored images, object
// references and the blob record lists of stored chunks.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "database/p3d/container_format.h"
#include "database/p3d/container_reader.h"
#include "database/p3d/record_decoders.h"
#include "database/value_encoding.h"
#include "persistence/blob_map.h"
#include "persistence/container_format.h"
#include "persistence/string_table.h"

namespace {

void ReadObjectContainer(std::span<const std::uint8_t> bytes) {
    const base::Guid accepted[] = {database::p3d::kObjectContainerType,
                                   database::p3d::kViewerSceneType};
    auto parsed = database::p3d::ParseContainer(bytes, accepted);
    if (!parsed) {
        return;
    }
    using namespace database::p3d;
    for (const Record& record : parsed->records) {
        const std::span<const std::uint8_t> body(record.data);
        (void)DecodeModel(body);
        (void)DecodeAnimation(body);
        (void)DecodeModelData(body);
        (void)DecodeLightList(body);
        (void)DecodeValueList(body);
        (void)DecodeObjectExtras(body);
        (void)DecodeItemTable36(body);
        (void)DecodeItemTable76(body);
    }
}

void ReadChunkedContainer(std::span<const std::uint8_t> bytes) {
    (void)persistence::ParseStringTable(bytes);
    (void)persistence::ReadBlock(bytes, 8);
    (void)persistence::ReadBlobRecords(bytes);
    (void)database::DecodeLongBinary(bytes);
    (void)database::DecodeStoredImage(bytes);
    database::HierObjInfoItem item;
    (void)database::ParseObjectReference(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), item);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    ReadObjectContainer(bytes);
    ReadChunkedContainer(bytes);
    return 0;
}
