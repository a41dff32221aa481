#pragma once
// The one way bytes from outside are read: a bounds-checked little-endian cursor over a span.
//
// Reads past the end never touch memory outside the span: they return zero (or an empty span)
// and put the reader into a sticky failed state, so a parser can read a whole record and check
// `ok()` once. Counts read from a file must pass `CanRead(count, elementSize)` before anything is
// allocated for them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

namespace base {

class ByteReader {
  public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    ByteReader(const void* data, std::size_t size)
        : bytes_(static_cast<const std::uint8_t*>(data), size) {}

    bool ok() const { return ok_; }
    void Fail() { ok_ = false; }
    std::size_t size() const { return bytes_.size(); }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool AtEnd() const { return pos_ == bytes_.size(); }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

    // True when `count` elements of `elementSize` bytes are left; fails the reader otherwise.
    // Safe against overflow of count * elementSize.
    bool CanRead(std::uint64_t count, std::size_t elementSize = 1) {
        if (!ok_) {
            return false;
        }
        if (elementSize != 0 && count > remaining() / elementSize) {
            ok_ = false;
            return false;
        }
        return true;
    }

    // Moves to an absolute offset; an offset past the end fails the reader.
    bool Seek(std::size_t offset) {
        if (!ok_ || offset > bytes_.size()) {
            ok_ = false;
            return false;
        }
        pos_ = offset;
        return true;
    }

    bool Skip(std::size_t count) {
        if (!CanRead(count)) {
            return false;
        }
        pos_ += count;
        return true;
    }

    std::uint8_t U8() { return Scalar<std::uint8_t>(); }
    std::int8_t I8() { return Scalar<std::int8_t>(); }
    std::uint16_t U16() { return Scalar<std::uint16_t>(); }
    std::int16_t I16() { return Scalar<std::int16_t>(); }
    std::uint32_t U32() { return Scalar<std::uint32_t>(); }
    std::int32_t I32() { return Scalar<std::int32_t>(); }
    std::uint64_t U64() { return Scalar<std::uint64_t>(); }
    std::int64_t I64() { return Scalar<std::int64_t>(); }
    float F32() { return Scalar<float>(); }
    double F64() { return Scalar<double>(); }

    // The next `count` bytes, or an empty span (and a failed reader) when fewer are left.
    std::span<const std::uint8_t> Bytes(std::size_t count) {
        if (!CanRead(count)) {
            return {};
        }
        auto out = bytes_.subspan(pos_, count);
        pos_ += count;
        return out;
    }

    // Copies `count` bytes into `out`; on failure `out` is zero-filled.
    bool CopyTo(void* out, std::size_t count) {
        auto span = Bytes(count);
        if (span.size() != count) {
            std::memset(out, 0, count);
            return false;
        }
        if (count != 0) {
            std::memcpy(out, span.data(), count);
        }
        return true;
    }

    // A reader over the next `count` bytes; this reader moves past them.
    ByteReader Sub(std::size_t count) {
        auto span = Bytes(count);
        ByteReader sub(span);
        if (!ok_) {
            sub.ok_ = false;
        }
        return sub;
    }

    // Bytes up to (not including) a NUL within the next `maxBytes`, consuming the NUL.
    // Without a NUL inside the limit the reader fails.
    std::string CString(std::size_t maxBytes = SIZE_MAX) {
        if (!ok_) {
            return {};
        }
        const std::size_t limit = std::min(maxBytes, remaining());
        for (std::size_t i = 0; i < limit; ++i) {
            if (bytes_[pos_ + i] == 0) {
                std::string out(reinterpret_cast<const char*>(bytes_.data() + pos_), i);
                pos_ += i + 1;
                return out;
            }
        }
        ok_ = false;
        return {};
    }

    // A fixed-size text field: `size` bytes, cut at the first NUL.
    std::string FixedString(std::size_t size) {
        auto span = Bytes(size);
        std::size_t length = 0;
        while (length < span.size() && span[length] != 0) {
            ++length;
        }
        return std::string(reinterpret_cast<const char*>(span.data()), length);
    }

  private:
    template <typename T>
    T Scalar() {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (!CanRead(1, sizeof(T))) {
            return value;
        }
        std::memcpy(&value, bytes_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return value;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace base
