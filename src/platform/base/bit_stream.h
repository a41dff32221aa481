#pragma once
// Bit-level reading and writing, least significant bit first: the first bit of a stream is bit 0
// of its first byte, and a field of n bits has its lowest bit first.
//
// Like ByteReader, reading past the end never touches memory outside the span: it returns zero
// and leaves the reader failed for good, so a decoder can check `ok()` once per record.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    std::uint32_t Bits(unsigned count) {
        if (!ok_ || count > 32 || count > bitsLeft()) {
            ok_ = false;
            return 0;
        }
        const std::uint64_t window = Window();
        bitPos_ += count;
        return static_cast<std::uint32_t>(window & LowMask(count));
    }
    // The next `count` bits (0..32) without moving; bits past the end read as zero.
    std::uint32_t Peek(unsigned count) const {
        return static_cast<std::uint32_t>(Window() & LowMask(count < 32 ? count : 32));
    }
    bool Bit() { return Bits(1) != 0; }
    // The next `count` bits read as a two's-complement number of that width.
    std::int32_t SignedBits(unsigned count);

    // Skips to the start of the next byte unless already there.
    void AlignToByte();
    bool SkipBits(std::size_t count) {
        if (!ok_ || count > bitsLeft()) {
            ok_ = false;
            return false;
        }
        bitPos_ += count;
        return true;
    }

  private:
    static std::uint64_t LowMask(unsigned count) { return (std::uint64_t{1} << count) - 1; }
    // At least 56 bits from the position on, zero past the end.
    std::uint64_t Window() const {
        const std::size_t byteIndex = bitPos_ / 8;
        std::uint64_t word = 0;
        if (std::endian::native == std::endian::little && byteIndex + 8 <= bytes_.size()) {
            std::memcpy(&word, bytes_.data() + byteIndex, 8);
        } else {
            const std::size_t end = std::min(bytes_.size(), byteIndex + 8);
            for (std::size_t i = byteIndex; i < end; ++i) {
                word |= std::uint64_t{bytes_[i]} << (8 * (i - byteIndex));
            }
        }
        return word >> (bitPos_ % 8);
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t bitPos_ = 0;
    bool ok_ = true;
};

class BitWriter {
  public:
    // Appends the low `count` bits of `value` (a count above 32 writes 32); higher bits of
    // `value` are ignored.
    void Bits(std::uint32_t value, unsigned count) {
        if (count > 32) {
            count = 32;
        }
        const unsigned offset = static_cast<unsigned>(bitCount_ % 8);
        std::uint64_t field = (std::uint64_t{value} & LowMask(count)) << offset;
        bitCount_ += count;
        // Bits still to place, counted from the start of the unfinished byte.
        unsigned left = offset + count;
        if (offset != 0) {
            bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | field);
            field >>= 8;
            left = left > 8 ? left - 8 : 0;
        }
        for (; left > 0; left = left > 8 ? left - 8 : 0) {
            bytes_.push_back(static_cast<std::uint8_t>(field));
            field >>= 8;
        }
    }
    void Bit(bool value) { Bits(value ? 1u : 0u, 1); }
    // Pads the last byte with zero bits.
    void AlignToByte();

    std::size_t bitCount() const { return bitCount_; }
    // The bytes written so far; an unfinished last byte is there with its unused bits zero.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> Take();

  private:
    static std::uint64_t LowMask(unsigned count) { return (std::uint64_t{1} << count) - 1; }

    std::vector<std::uint8_t> bytes_;
    std::size_t bitCount_ = 0;
};

}  // namespace base
