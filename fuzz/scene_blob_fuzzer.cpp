// A scene's light and backdrop blobs: the first byte picks the reader, the rest is its input.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/render/light_blob.h"
#include "engine/resources/background_blob.h"

namespace {

void ReadBackground(std::span<const std::uint8_t> bytes) {
    BackgroundSettings settings;
    std::uint32_t consumed = 0;
    (void)LoadBackgroundBlob(bytes, settings, &consumed);
    ReleaseBackgroundTextures(settings);
    BackgroundSettings block;
    (void)FillSettingsBlock(bytes, block);
    ReleaseBackgroundTextures(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        std::uint32_t sizeField = 0;
        (void)ReadLightBlob(bytes, &sizeField);
    } else {
        ReadBackground(bytes);
    }
    return 0;
}
