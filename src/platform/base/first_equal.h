#pragma once
// The first of equal items: for each item of a list, the lowest index of an item equal to it,
// found in one pass through an open-addressed table of indices. Readers that merge identical
// points or records use it in place of sorting.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace base {

// For each of `count` items, the first item equal to it (itself when none comes before). `hash(i)`
// gives item i's hash and `equal(i, j)` tells whether items i and j are equal; equal items must
// hash alike.
template <class Hash, class Equal>
std::vector<std::uint32_t> FirstEqualItems(std::size_t count, Hash hash, Equal equal) {
    constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    std::size_t capacity = 16;
    while (capacity < 2 * count) {
        capacity *= 2;
    }
    const std::size_t mask = capacity - 1;
    std::vector<std::uint32_t> table(capacity, kEmpty);
    std::vector<std::uint32_t> first(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t slot = hash(i) & mask;
        while (table[slot] != kEmpty && !equal(table[slot], i)) {
            slot = (slot + 1) & mask;
        }
        if (table[slot] == kEmpty) {
            table[slot] = i;
        }
        first[i] = table[slot];
    }
    return first;
}

}  // namespace base
