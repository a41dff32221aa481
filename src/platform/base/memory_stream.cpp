#include "platform/base/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

namespace base {
namespace {

std::size_t CopyOut(std::span<const std::uint8_t> bytes, std::uint64_t& position, void* out,
                    std::size_t count) {
    if (position >= bytes.size()) {
        return 0;
    }
    const auto available = bytes.size() - static_cast<std::size_t>(position);
    const std::size_t copied = std::min(count, available);
    if (copied != 0) {
        std::memcpy(out, bytes.data() + position, copied);
    }
    position += copied;
    return copied;
}

}  // namespace

std::optional<std::uint64_t> Stream::Seek(std::int64_t offset, SeekOrigin origin) {
    std::uint64_t start = 0;
    if (origin == SeekOrigin::Current) {
        start = position_;
    } else if (origin == SeekOrigin::End) {
        start = Size();
    }
    constexpr auto kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (offset < 0 && static_cast<std::uint64_t>(-(offset + 1)) + 1 > start) {
        return std::nullopt;
    }
    if (offset > 0 && static_cast<std::uint64_t>(offset) > kLimit - start) {
        return std::nullopt;
    }
    position_ = offset < 0 ? start - (static_cast<std::uint64_t>(-(offset + 1)) + 1)
                           : start + static_cast<std::uint64_t>(offset);
    return position_;
}

std::size_t BlobStream::Read(void* out, std::size_t count) {
    return CopyOut(bytes_, position_, out, count);
}

bool BlobStream::Write(const void*, std::size_t) {
    return false;
}

std::size_t GrowingStream::Read(void* out, std::size_t count) {
    return CopyOut(bytes_, position_, out, count);
}

bool GrowingStream::Write(const void* data, std::size_t count) {
    if (count == 0) {
        return true;
    }
    if (position_ > bytes_.max_size() - count) {
        return false;
    }
    const auto start = static_cast<std::size_t>(position_);
    if (bytes_.size() < start + count) {
        try {
            bytes_.resize(start + count);
        } catch (const std::exception&) {
            return false;  // a position far past the end asks for more memory than there is
        }
    }
    std::memcpy(bytes_.data() + start, data, count);
    position_ += count;
    return true;
}

std::vector<std::uint8_t> GrowingStream::Take() {
    position_ = 0;
    return std::exchange(bytes_, {});
}

}  // namespace base
