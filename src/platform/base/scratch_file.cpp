#include "platform/base/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/base/threads.h"

namespace base {
namespace {

// Writes or reads all of `size` bytes at `offset`, going on after short transfers.
template <typename Transfer, typename Byte>
bool TransferAll(Transfer transfer, int descriptor, Byte* bytes, std::uint64_t size,
                 std::uint64_t offset) {
    while (size != 0) {
        const ssize_t done = transfer(descriptor, bytes, size, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        bytes += done;
        size -= static_cast<std::uint64_t>(done);
        offset += static_cast<std::uint64_t>(done);
    }
    return true;
}

int OpenUnnamed(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        return descriptor;
    }
    // A file system without unnamed files: a named one, removed at once.
    std::string pattern = (folder / "zenor-scratch-XXXXXX").string();
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named >= 0) {
        ::unlink(pattern.c_str());
    }
    return named;
}

// Spans of at least this size are written and read side by side, a piece to each thread.
constexpr std::uint64_t kSideBySide = std::uint64_t{16} << 20;
constexpr std::uint64_t kPiece = std::uint64_t{4} << 20;
constexpr int kFiles = 8;

}  // namespace

std::shared_ptr<ScratchFile> ScratchFile::Make(const std::filesystem::path& folder) {
    std::vector<int> descriptors;
    for (int k = 0; k < kFiles; ++k) {
        const int descriptor = OpenUnnamed(folder);
        if (descriptor < 0) {
            break;  // as many as there are: one is enough
        }
        descriptors.push_back(descriptor);
    }
    if (descriptors.empty()) {
        return nullptr;
    }
    return std::shared_ptr<ScratchFile>(new ScratchFile(std::move(descriptors)));
}

ScratchFile::~ScratchFile() {
    for (int descriptor : descriptors_) {
        ::close(descriptor);
    }
}

bool ScratchFile::ForEachPiece(
    std::uint64_t offset, std::uint64_t size,
    const std::function<bool(int, std::uint64_t, std::uint64_t, std::uint64_t)>& step) const {
    const std::uint64_t files = descriptors_.size();
    const std::uint64_t firstPiece = offset / kPiece;
    const std::uint64_t pieces = size == 0 ? 0 : (offset + size - 1) / kPiece - firstPiece + 1;
    const auto stepPiece = [&](std::size_t p) {
        const std::uint64_t piece = firstPiece + p;
        const std::uint64_t begin = std::max(offset, piece * kPiece);
        const std::uint64_t end = std::min(offset + size, (piece + 1) * kPiece);
        const std::uint64_t inFile = piece / files * kPiece + begin % kPiece;
        return step(descriptors_[piece % files], inFile, begin - offset, end - begin);
    };
    const std::uint64_t threads = size < kSideBySide ? 1 : std::min<std::uint64_t>(pieces, files);
    return RunPieces(pieces, threads, stepPiece);
}

std::optional<std::uint64_t> ScratchFile::Keep(std::span<const std::uint8_t> bytes) {
    std::uint64_t offset = 0;
    {
        std::lock_guard lock(mutex_);
        offset = end_;
        end_ += bytes.size();
    }
    const bool written = ForEachPiece(
        offset, bytes.size(),
        [&](int descriptor, std::uint64_t at, std::uint64_t from, std::uint64_t count) {
            return TransferAll(::pwrite, descriptor, bytes.data() + from, count, at);
        });
    if (!written) {
        Discard(offset, bytes.size());
        return std::nullopt;
    }
    return offset;
}

bool ScratchFile::Read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    {
        // Past the end there is nothing to read whole (another file may hold bytes there).
        std::lock_guard lock(mutex_);
        if (offset > end_ || out.size() > end_ - offset) {
            return false;
        }
    }
    return ForEachPiece(
        offset, out.size(),
        [&](int descriptor, std::uint64_t at, std::uint64_t from, std::uint64_t count) {
            return TransferAll(::pread, descriptor, out.data() + from, count, at);
        });
}

void ScratchFile::Discard(std::uint64_t offset, std::uint64_t size) {
    ForEachPiece(offset, size,
                 [](int descriptor, std::uint64_t at, std::uint64_t, std::uint64_t count) {
                     ::fallocate(descriptor, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                                 static_cast<off_t>(at), static_cast<off_t>(count));
                     return true;
                 });
}

}  // namespace base
