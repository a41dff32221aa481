#include "engine/core/engine_memory.h"

#include <cstdlib>

namespace engine_memory {

void* Allocate(std::size_t size) {
    return std::calloc(size == 0 ? 1 : size, 1);
}

void Free(void* block) {
    std::free(block);
}

void* Reallocate(void* block, std::size_t size) {
    return std::realloc(block, size == 0 ? 1 : size);
}

char* DuplicateString(std::string_view text) {
    auto* copy = static_cast<char*>(Allocate(text.size() + 1));
    if (copy != nullptr && !text.empty()) {
        std::memcpy(copy, text.data(), text.size());
    }
    return copy;
}

std::uint8_t* DuplicateBytes(const void* bytes, std::size_t size) {
    auto* copy = static_cast<std::uint8_t*>(Allocate(size));
    if (copy != nullptr && size != 0) {
        std::memcpy(copy, bytes, size);
    }
    return copy;
}

}  // namespace engine_memory
