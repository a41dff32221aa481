#pragma once
// Bit-level reading and writing, least significant bit first: the first bit of a stream is bit 0
// of its first byte, and a field of n bits has its lowest bit first.
//
// Like ByteReader, reading past the end never touches memory outside the span: it returns zero
// and leaves the reader failed for good, so a decoder can check `ok()` once per record.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace base {

class BitReader {
  public:
    BitReader() = default;
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    std::size_t bitPosition() const { return bitPos_; }
    std::size_t bitsLeft() const { return bytes_.size() * 8 - bitPos_; }

    // The next `count` bits (0..32) as an unsigned value. A count above 32, or more bits than
    // are left, fails the reader, returns 0 and does not move.
    std::uint32_t Bits(unsigned count);
    bool Bit() { return Bits(1) != 0; }
    // The next `count` bits read as a two's-complement number of that width.
    std::int32_t SignedBits(unsigned count);

    // Skips to the start of the next byte unless already there.
    void AlignToByte();
    bool SkipBits(std::size_t count);

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t bitPos_ = 0;
    bool ok_ = true;
};

class BitWriter {
  public:
    // Appends the low `count` bits of `value` (a count above 32 writes 32); higher bits of
    // `value` are ignored.
    void Bits(std::uint32_t value, unsigned count);
    void Bit(bool value) { Bits(value ? 1u : 0u, 1); }
    // Pads the last byte with zero bits.
    void AlignToByte();

    std::size_t bitCount() const { return bitCount_; }
    // The bytes written so far; an unfinished last byte is there with its unused bits zero.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> Take();

  private:
    std::vector<std::uint8_t> bytes_;
    std::size_t bitCount_ = 0;
};

}  // namespace base
