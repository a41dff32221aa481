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

void BitWriter::AlignToByte() {
    bitCount_ = bytes_.size() * 8;
}

std::vector<std::uint8_t> BitWriter::Take() {
    bitCount_ = 0;
    return std::exchange(bytes_, {});
}

}  // namespace base
