#include "platform/base/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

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

}  // namespace

std::shared_ptr<ScratchFile> ScratchFile::Make(const std::filesystem::path& folder) {
    const int descriptor = OpenUnnamed(folder);
    if (descriptor < 0) {
        return nullptr;
    }
    return std::shared_ptr<ScratchFile>(new ScratchFile(descriptor));
}

ScratchFile::~ScratchFile() {
    ::close(descriptor_);
}

std::optional<std::uint64_t> ScratchFile::Keep(std::span<const std::uint8_t> bytes) {
    std::uint64_t offset = 0;
    {
        std::lock_guard lock(mutex_);
        offset = end_;
        end_ += bytes.size();
    }
    if (!TransferAll(::pwrite, descriptor_, bytes.data(), bytes.size(), offset)) {
        Discard(offset, bytes.size());
        return std::nullopt;
    }
    return offset;
}

bool ScratchFile::Read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    return TransferAll(::pread, descriptor_, out.data(), out.size(), offset);
}

void ScratchFile::Discard(std::uint64_t offset, std::uint64_t size) {
    if (size != 0) {
        ::fallocate(descriptor_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                    static_cast<off_t>(offset), static_cast<off_t>(size));
    }
}

}  // namespace base
