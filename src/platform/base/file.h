#pragma once
// Whole-file reads, atomic replacement and read-only mapping.
//
// A file is never overwritten in place. The new content goes to a temporary file in the same
// folder, is flushed to disk and checked, and only then renamed over the old one. When any step
// fails the old file is left byte for byte and the temporary is removed. Writing to a symbolic
// link replaces the file it points to and keeps the link. A replaced file keeps its permissions.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace base {

// The whole file, or nullopt when it cannot be opened or read (a folder is not a file).
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path);

// Storage for a file being read: handed the capacity the bytes need (again, larger, when the
// file grew while it was read), it gives a block of at least that size that keeps the bytes
// read so far, or nullptr when there is no memory for it.
using FileStorage = std::function<std::uint8_t*(std::size_t capacity)>;

// Reads the whole file straight into `storage` and gives the number of bytes read; nullopt when
// the file cannot be opened or read, or the storage gives no block. The caller owns whatever
// the storage handed out, in either case.
std::optional<std::size_t> ReadFileInto(const std::filesystem::path& path,
                                        const FileStorage& storage);

// False, with the reason in `error`, when any step fails; the old file is then kept.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);

// Why a file operation failed, in the user's words, for the system's error number: "no such
// file", "permission denied", "no space is left on the disk", ...
std::string DescribeFileError(int errorNumber);

// Why `path` cannot be opened for reading ("no such file", "permission denied", "it is a
// folder", "the file is empty"), or nothing when it can be read and holds bytes.
std::optional<std::string> FileUnreadableReason(const std::filesystem::path& path);

// Streams a new file content into a temporary beside `path`. Nothing is visible at `path`
// until Commit succeeds; a writer destroyed without a successful Commit removes its temporary.
// After any failure every further Write and the Commit fail too.
class AtomicFileWriter {
  public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool Open(const std::filesystem::path& path);
    bool Write(std::span<const std::uint8_t> bytes);
    bool Write(const void* data, std::size_t size);
    bool Commit();
    // Drops the temporary; the old file stays.
    void Abandon();

    bool ok() const { return fd_ >= 0 && !failed_; }
    // Why it went wrong, for the user (the step and the system's reason): empty while nothing
    // has.
    const std::string& error() const { return error_; }

  private:
    bool Fail(const std::string& what);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    std::uint64_t written_ = 0;
    bool failed_ = false;
    std::string error_;
};

// The steps of an atomic write at which a test can make it fail.
enum class AtomicWriteStep { Create, Write, Sync, Check, Rename };

// While alive, the atomic writes of this process fail at the step where `fails` returns true,
// as if the system had refused it. For tests of every failure path.
class ScopedAtomicWriteFault {
  public:
    explicit ScopedAtomicWriteFault(std::function<bool(AtomicWriteStep)> fails);
    ~ScopedAtomicWriteFault();
    ScopedAtomicWriteFault(const ScopedAtomicWriteFault&) = delete;
    ScopedAtomicWriteFault& operator=(const ScopedAtomicWriteFault&) = delete;

  private:
    std::function<bool(AtomicWriteStep)> previous_;
};

// A read-only view of a whole file. An empty file maps to an empty span; a file that cannot be
// opened leaves the object closed (Open returns false). The view lives as long as the object.
class MappedFile {
  public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool Open(const std::filesystem::path& path);
    void Close();

    bool is_open() const { return open_; }
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

  private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool open_ = false;
};

}  // namespace base
