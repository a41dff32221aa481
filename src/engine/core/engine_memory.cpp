#include "engine/core/engine_memory.h"

#include <sys/mman.h>

#include <cstdint>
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

namespace {

// Fresh memory is faulted in a page at a time as it is first written, and for a block of
// megabytes the kernel's cost of each 4 KiB page is several times that of copying its bytes.
// A block of at least this size is laid on its boundaries and asked for whole huge pages.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

bool OnHugePages(const void* block, std::size_t size) {
    return block != nullptr && size >= kHugePage &&
           reinterpret_cast<std::uintptr_t>(block) % kHugePage == 0;
}

std::size_t WholeHugePages(std::size_t size) {
    return (size + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* AllocateToFill(std::size_t size) {
    if (size < kHugePage || size > SIZE_MAX - kHugePage) {
        return std::malloc(size == 0 ? 1 : size);
    }
    void* block = std::aligned_alloc(kHugePage, WholeHugePages(size));
    if (block != nullptr) {
        // Only advice: where the system gives no huge pages the block is faulted in as usual.
        (void)::madvise(block, WholeHugePages(size), MADV_HUGEPAGE);
    }
    return block;
}

void FilledBlock(void* block, std::size_t size) {
    if (OnHugePages(block, size)) {
        // The pages already there stay; the advice does not outlive the block in memory that
        // the heap hands out again.
        (void)::madvise(block, WholeHugePages(size), MADV_NOHUGEPAGE);
    }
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
