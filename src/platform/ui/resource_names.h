#pragma once
// The names of resources/ids.txt, so that packs can refer to entries by name.

#include <cstdint>
#include <span>

namespace ui {

struct ResourceName {
    const char* name;
    std::uint32_t id;
};

extern const std::span<const ResourceName> kResourceNames;

}  // namespace ui
