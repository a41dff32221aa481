#include "platform/base/bit_stream.h"

#include <algorithm>
#include <utility>

namespace base {

std::int32_t BitReader::SignedBits(unsigned count) {
    const std::uint32_t raw = Bits(count);
    if (count == 0 || count >= 32) {
        return static_cast<std::int32_t>(raw);
    }
    const std::uint32_t sign = 1u << (count - 1);
    return static_cast<std::int32_t>((raw ^ sign)) - static_cast<std::int32_t>(sign);
}

void BitReader::AlignToByte() {
    if (ok_) {
        bitPos_ = (bitPos_ + 7) / 8 * 8;
    }
}

bool BitReader::SkipBits(std::size_t count) {
    if (!ok_ || count > bitsLeft()) {
        ok_ = false;
        return false;
    }
    bitPos_ += count;
    return true;
}

void BitWriter::Bits(std::uint32_t value, unsigned count) {
    if (count > 32) {
        count = 32;
    }
    if (count == 0) {
        return;
    }
    const unsigned offset = static_cast<unsigned>(bitCount_ % 8);
    const std::size_t first = bitCount_ / 8;
    bitCount_ += count;
    bytes_.resize((bitCount_ + 7) / 8, 0);
    // The field, moved to its place in the first byte, spans at most five bytes.
    const std::uint64_t field = (std::uint64_t{value} & ((std::uint64_t{1} << count) - 1))
                                << offset;
    std::uint8_t* out = bytes_.data() + first;
    const std::size_t span = bytes_.size() - first;
    for (std::size_t i = 0; i < span; ++i) {
        out[i] = static_cast<std::uint8_t>(out[i] | (field >> (8 * i)));
    }
}

void BitWriter::AlignToByte() {
    bitCount_ = bytes_.size() * 8;
}

std::vector<std::uint8_t> BitWriter::Take() {
    bitCount_ = 0;
    return std::exchange(bytes_, {});
}

}  // namespace base
