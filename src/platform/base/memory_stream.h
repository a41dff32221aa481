#pragma once
// Streams over bytes in memory, for code that reads or writes a file's content through a
// stream: a read-only stream over bytes owned elsewhere, and a stream that grows as it is
// written.
//
// Positions may lie past the end: reading there gives no bytes, and writing to a growing stream
// there first fills the gap with zeros. A seek to a negative position fails and leaves the
// position as it was.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace base {

enum class SeekOrigin { Begin, Current, End };

class Stream {
  public:
    virtual ~Stream() = default;

    // Copies up to `count` bytes to `out` and answers how many it copied (0 at the end).
    virtual std::size_t Read(void* out, std::size_t count) = 0;
    // False, writing nothing, when the stream cannot be written.
    virtual bool Write(const void* data, std::size_t count) = 0;
    virtual std::uint64_t Size() const = 0;

    // The new position, or nullopt when it would be negative or overflow.
    std::optional<std::uint64_t> Seek(std::int64_t offset, SeekOrigin origin);
    std::uint64_t Position() const { return position_; }

  protected:
    std::uint64_t position_ = 0;
};

// A read-only stream over bytes that must outlive it.
class BlobStream final : public Stream {
  public:
    explicit BlobStream(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    BlobStream(const void* data, std::size_t size)
        : bytes_(static_cast<const std::uint8_t*>(data), size) {}

    std::size_t Read(void* out, std::size_t count) override;
    bool Write(const void* data, std::size_t count) override;
    std::uint64_t Size() const override { return bytes_.size(); }

  private:
    std::span<const std::uint8_t> bytes_;
};

// A stream that owns its bytes and grows as it is written.
class GrowingStream final : public Stream {
  public:
    std::size_t Read(void* out, std::size_t count) override;
    bool Write(const void* data, std::size_t count) override;
    std::uint64_t Size() const override { return bytes_.size(); }

    // Cuts or zero-extends the content; the position stays.
    void SetSize(std::size_t size) { bytes_.resize(size); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> Take();

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace base
