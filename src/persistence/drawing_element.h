#pragma once
// What the container saver reads of a drawing element of the 2D drawing: the element keeps
// its data under its own lock, and the saver copies it, as it stands, into one blob.
//
// Snapshot blob, all little-endian 32-bit words:
//   0    total size (116 + 4 x n)
//   4    header size (116)
//   8    the element's 16-word block
//   72   n, the number of value words
//   76   the owner's ten words: a group of three, a group of three, four single words
//   116  the n value words

#include <array>
#include <cstdint>
#include <mutex>
#include <span>

namespace persistence {

inline constexpr std::uint32_t kDrawingElementHeaderSize = 116;

class IzoDrawingElement {
  public:
    virtual ~IzoDrawingElement() = default;

    // Guards everything below; the saver holds it while it copies.
    virtual std::mutex& DataLock() const = 0;
    // An element is stored only with its store flag set and its skip flag clear.
    virtual bool StoreFlag() const = 0;
    virtual bool SkipFlag() const = 0;
    virtual std::array<std::uint32_t, 16> Block() const = 0;
    virtual std::span<const std::uint32_t> Values() const = 0;
    virtual std::array<std::uint32_t, 10> OwnerWords() const = 0;
};

}  // namespace persistence
