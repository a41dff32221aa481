// Project files read whole, with each stored backdrop decoded.

#include <cstddef>
#include <cstdint>
#include <string>

#include "converter/document/project_file.h"
#include "engine/resources/background_blob.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);
    if (!file.ok()) {
        return 0;
    }
    converter::ProjectContents contents;
    std::string error;
    if (!converter::ReadProjectFile(file.path(), contents, &error)) {
        return 0;
    }
    for (const auto& blob : contents.backdrops) {
        BackgroundSettings settings;
        std::uint32_t consumed = 0;
        (void)LoadBackgroundBlob(blob, settings, &consumed);
        ReleaseBackgroundTextures(settings);
    }
    return 0;
}
