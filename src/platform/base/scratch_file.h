#pragma once
// Bytes kept out of memory: an unnamed file in the temporary folder that no other program can
// open, and that goes when the last holder lets it go (or the process ends). For bytes that are
// seldom read again, such as a file's own bytes kept after it was read: they cost the page
// cache, which the system can write out and reclaim, instead of the process's own memory.
// Any number of threads may keep, read and let go at once.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace base {

class ScratchFile {
  public:
    // Null when no such file can be made in `folder`.
    static std::shared_ptr<ScratchFile> Make(const std::filesystem::path& folder);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Writes `bytes` at the end and returns where they lie; nullopt, with nothing kept, when
    // they cannot be written whole (the disk is full, say).
    std::optional<std::uint64_t> Keep(std::span<const std::uint8_t> bytes);
    // Reads back the bytes kept at `offset`; false when they cannot be read whole.
    bool Read(std::uint64_t offset, std::span<std::uint8_t> out) const;
    // Gives back the disk space of bytes no longer needed, where the file system can.
    void Discard(std::uint64_t offset, std::uint64_t size);

  private:
    explicit ScratchFile(int descriptor) : descriptor_(descriptor) {}
    int descriptor_;
    std::mutex mutex_;
    std::uint64_t end_ = 0;
};

}  // namespace base
