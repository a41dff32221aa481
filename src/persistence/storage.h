#pragma once
// The random-access byte storage under the container saver and loader, so that one saver and
// one loader serve files, memory blocks and files that are replaced atomically.
//
// Positions and lengths are 32-bit: a container never exceeds 4 GiB. Every operation reports
// its failure: a write that could not be done, a seek before the start or beyond 4 GiB, a read
// that found fewer bytes than asked for (it still consumes what was there).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/file.h"

namespace persistence {

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

class IzoStorage {
  public:
    virtual ~IzoStorage() = default;

    // Ends the use of the storage; false when the data could not be kept (a file that could not
    // be written or replaced). Further writes fail.
    virtual bool Close() = 0;
    // The new position, or nullopt (and the position unchanged) for a target outside 0..4 GiB.
    // A position past the end is allowed: reads there fail, writes there fill the gap with 0.
    virtual std::optional<std::uint32_t> Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual bool Write(const void* data, std::uint32_t size) = 0;
    // True only when exactly `size` bytes were read.
    virtual bool ReadExactly(void* data, std::uint32_t size) = 0;
    virtual std::uint32_t GetPosition() const = 0;
    virtual std::uint32_t GetLength() const = 0;

    bool SeekToBegin() { return Seek(0, SeekOrigin::Begin).has_value(); }
    bool Write(std::span<const std::uint8_t> bytes);
};

// A storage over an open file descriptor; with `owning` the descriptor is closed with the
// storage, otherwise it is left open for its owner.
class CzoStorageFile : public IzoStorage {
  public:
    CzoStorageFile(int fd, bool owning) : fd_(fd), owning_(owning) {}
    ~CzoStorageFile() override;
    CzoStorageFile(const CzoStorageFile&) = delete;
    CzoStorageFile& operator=(const CzoStorageFile&) = delete;

    bool Close() override;
    std::optional<std::uint32_t> Seek(std::int64_t offset, SeekOrigin origin) override;
    bool Write(const void* data, std::uint32_t size) override;
    bool ReadExactly(void* data, std::uint32_t size) override;
    std::uint32_t GetPosition() const override { return position_; }
    std::uint32_t GetLength() const override;

    using IzoStorage::Write;

  private:
    int fd_;
    bool owning_;
    std::uint32_t position_ = 0;
};

// A storage in memory: either a read-only view of the caller's bytes (which must outlive it)
// or a growing buffer of its own.
class CzoStorageMem : public IzoStorage {
  public:
    // A growing buffer, empty at first.
    CzoStorageMem() = default;
    // A fixed view: reads only, every write fails.
    explicit CzoStorageMem(std::span<const std::uint8_t> view) : view_(view), readOnly_(true) {}

    bool Close() override;
    std::optional<std::uint32_t> Seek(std::int64_t offset, SeekOrigin origin) override;
    bool Write(const void* data, std::uint32_t size) override;
    bool ReadExactly(void* data, std::uint32_t size) override;
    std::uint32_t GetPosition() const override { return position_; }
    std::uint32_t GetLength() const override;

    using IzoStorage::Write;

    // The bytes held, as they stand.
    std::span<const std::uint8_t> bytes() const;
    // Hands over the growing buffer; the storage is empty afterwards.
    std::vector<std::uint8_t> TakeBytes();

  private:
    std::span<const std::uint8_t> view_;
    std::vector<std::uint8_t> buffer_;
    std::uint32_t position_ = 0;
    bool readOnly_ = false;
    bool closed_ = false;
};

// A growing memory storage whose Close replaces the file at `path` atomically with the bytes
// written. A storage that is destroyed without a successful Close leaves the old file as it was.
// Opening fails (IsOpen false) when no file can be created beside `path`.
class CzoStorageReplacingFile : public CzoStorageMem {
  public:
    explicit CzoStorageReplacingFile(const std::filesystem::path& path);

    bool IsOpen() const { return writer_.ok(); }
    bool Close() override;
    // Why the file could not be made or replaced; empty while nothing failed.
    const std::string& error() const { return writer_.error(); }

  private:
    base::AtomicFileWriter writer_;
};

}  // namespace persistence
