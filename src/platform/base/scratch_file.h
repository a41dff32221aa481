#pragma once
// Bytes kept out of memory: an unnamed file in the temporary folder that no other program can
// open, and that goes when the last holder lets it go (or the process ends). For bytes that are
// seldom read again, such as a file's own bytes kept after it was read: they cost the page
// cache, which the system can write out and reclaim, instead of the process's own memory.
// Any number of threads may keep, read and let go at once.
//
// The file is laid over several unnamed files, 4 MiB to each in turn, so that a large span is
// written side by side: a file system takes one write of a file at a time, and most of a
// write's cost is making the page cache's new pages.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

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
    explicit ScratchFile(std::vector<int> descriptors) : descriptors_(std::move(descriptors)) {}
    // Calls `step(descriptor, offset in that file, bytes from `offset`, their count)` for each
    // piece of [offset, offset + size) that lies in one file, side by side when the span is
    // large; false when a step fails.
    bool ForEachPiece(
        std::uint64_t offset, std::uint64_t size,
        const std::function<bool(int, std::uint64_t, std::uint64_t, std::uint64_t)>& step) const;

    std::vector<int> descriptors_;  // at least one
    mutable std::mutex mutex_;
    std::uint64_t end_ = 0;
};

}  // namespace base
