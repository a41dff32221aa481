#pragma once
// A growing little-endian byte buffer: the counterpart of ByteReader for everything written.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace base {

class ByteWriter {
  public:
    std::size_t size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }
    void Reserve(std::size_t size) { bytes_.reserve(size); }

    void U8(std::uint8_t v) { Scalar(v); }
    void I8(std::int8_t v) { Scalar(v); }
    void U16(std::uint16_t v) { Scalar(v); }
    void I16(std::int16_t v) { Scalar(v); }
    void U32(std::uint32_t v) { Scalar(v); }
    void I32(std::int32_t v) { Scalar(v); }
    void U64(std::uint64_t v) { Scalar(v); }
    void I64(std::int64_t v) { Scalar(v); }
    void F32(float v) { Scalar(v); }
    void F64(double v) { Scalar(v); }

    void Bytes(std::span<const std::uint8_t> data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }
    void Bytes(const void* data, std::size_t size) {
        Bytes({static_cast<const std::uint8_t*>(data), size});
    }
    void Zeros(std::size_t count) { bytes_.resize(bytes_.size() + count, 0); }

    // Text followed by a terminating NUL.
    void CString(std::string_view text) {
        Bytes(text.data(), text.size());
        U8(0);
    }
    // Text in a field of exactly `size` bytes: cut to size - 1 and NUL-padded.
    void FixedString(std::string_view text, std::size_t size) {
        if (size == 0) {
            return;
        }
        const std::size_t length = std::min(text.size(), size - 1);
        Bytes(text.data(), length);
        Zeros(size - length);
    }

    // Overwrites a value written earlier, e.g. a length known only at the end.
    template <typename T>
    void PatchAt(std::size_t offset, T value) {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(bytes_.data() + offset, &value, sizeof(T));
    }

  private:
    template <typename T>
    void Scalar(T value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto old = bytes_.size();
        bytes_.resize(old + sizeof(T));
        std::memcpy(bytes_.data() + old, &value, sizeof(T));
    }

    std::vector<std::uint8_t> bytes_;
};

}  // namespace base
