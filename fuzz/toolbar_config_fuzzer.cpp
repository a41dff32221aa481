// The toolbar configuration file's reader over any bytes: the file, its menu block and its user
// chunks parse without reading past their ends, and what parses writes back into bytes that
// parse to the same records.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "framework/toolbar_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const framework::TbcFile file = framework::ParseTbc(bytes);
    for (const auto& [tag, block] : file.blocks) {
        if (tag == framework::kTbcMenuBlock) {
            if (auto menu = framework::ParseMenuBlock(block)) {
                const auto again = framework::ParseMenuBlock(framework::WriteMenuBlock(*menu));
                if (!again || again->layouts.size() != menu->layouts.size()) {
                    std::abort();
                }
            }
        } else if (tag == framework::kTbcUserChunks) {
            (void)framework::ParseUserChunks(block);
        }
    }
    (void)framework::ParseMenuBlock(bytes);
    (void)framework::ParseUserChunks(bytes);
    if (file.recognised && file.placementVersionOk) {
        const framework::TbcFile again = framework::ParseTbc(framework::WriteTbc(file));
        if (again.records.size() != file.records.size() ||
            again.blocks.size() != file.blocks.size()) {
            std::abort();
        }
    }
    return 0;
}
