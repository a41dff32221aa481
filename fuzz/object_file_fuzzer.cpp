// Object files read from memory: each reader either fills its record or says why it could not.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/loaders/import_3ds.h"
#include "engine/loaders/sp3d_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string error;
    tds::ImportRecord record;
    if (tds::Is3dsChunkData(bytes)) {
        (void)tds::Parse3dsData(bytes, record, &error);
    }
    if (IsSp3dData(bytes)) {
        (void)ParseSp3d(bytes, &error);
    }
    return 0;
}
