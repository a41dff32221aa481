#pragma once
// How far a deflate stream can inflate. Deflate codes at most about 1032 bytes per byte of
// stream, so a stated size beyond that is a damaged or hostile header: readers refuse it before
// they allocate anything for it.

#include <cstddef>
#include <cstdint>

namespace base {

inline constexpr std::uint64_t kMaxInflateRatio = 1032;

// False when `packedSize` bytes of deflate stream cannot inflate to `size` bytes.
constexpr bool InflatedSizeIsPossible(std::size_t packedSize, std::uint64_t size) {
    return size <= static_cast<std::uint64_t>(packedSize) * kMaxInflateRatio + 64;
}

}  // namespace base
