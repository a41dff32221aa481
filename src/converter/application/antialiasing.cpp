#include "converter/application/antialiasing.h"

#include "platform/base/registry.h"

namespace converter {

std::uint32_t ReadAntialiasingValue(base::Registry& registry) {
    // A value that is not there counts as switched on.
    const std::uint32_t stored =
        registry.GetDword(kPlayerRegistryKey, kAntialiasingValueName).value_or(1);
    return stored != 0 ? kAntialiasingOn : 0;
}

}  // namespace converter
