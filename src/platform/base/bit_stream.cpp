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
    unsigned written = 0;
    while (written < count) {
        const unsigned offset = static_cast<unsigned>(bitCount_ % 8);
        if (offset == 0) {
            bytes_.push_back(0);
        }
        const unsigned take = std::min(8 - offset, count - written);
        const std::uint32_t chunk = (value >> written) & ((1u << take) - 1);
        bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | chunk << offset);
        written += take;
        bitCount_ += take;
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
