#pragma once
// The one allocator behind every block that the engine hands out: strings, blobs, name lists and
// pointer arrays. Each ZVFree function gives its block back here, so a block may be freed by any
// of them. Allocation failure gives null, never an exception.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace engine_memory {

// `size` bytes, zero-filled; null when memory is exhausted. A size of 0 still gives a block.
void* Allocate(std::size_t size);
void Free(void* block);
// `block` (null: a new one) grown or shrunk to `size` bytes, its first bytes kept and the rest
// not filled; null when memory is exhausted, and `block` is then still the caller's.
void* Reallocate(void* block, std::size_t size);
// A new block of `size` bytes, not filled, for bytes that are about to be written in full (a
// file read into it); null when memory is exhausted. Freed and grown like any other.
void* AllocateToFill(std::size_t size);
// Called once such a block is filled: memory that it leaves behind is faulted in as usual.
void FilledBlock(void* block, std::size_t size);

// A NUL-terminated copy of the text.
char* DuplicateString(std::string_view text);
// A copy of the bytes (a block even for none); null when memory is exhausted.
std::uint8_t* DuplicateBytes(const void* bytes, std::size_t size);

// `count` zeroed elements of a trivially copyable type.
template <typename T>
T* AllocateArray(std::size_t count) {
    if (count > SIZE_MAX / sizeof(T)) {
        return nullptr;
    }
    return static_cast<T*>(Allocate(count * sizeof(T)));
}

// Frees `*block` and nulls it; a null address or a null block is accepted.
template <typename T>
void FreeAndNull(T** block) {
    if (block != nullptr) {
        Free(const_cast<void*>(static_cast<const void*>(*block)));
        *block = nullptr;
    }
}

}  // namespace engine_memory
