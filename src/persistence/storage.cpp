#include "persistence/storage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

namespace persistence {
namespace {

constexpr std::int64_t kMaxPosition = std::numeric_limits<std::uint32_t>::max();

std::optional<std::uint32_t> Target(std::int64_t offset, SeekOrigin origin, std::uint32_t position,
                                    std::uint32_t length) {
    std::int64_t base = 0;
    switch (origin) {
        case SeekOrigin::Begin:
            base = 0;
            break;
        case SeekOrigin::Current:
            base = position;
            break;
        case SeekOrigin::End:
            base = length;
            break;
    }
    if (offset > kMaxPosition || offset < -kMaxPosition) {
        return std::nullopt;
    }
    const std::int64_t target = base + offset;
    if (target < 0 || target > kMaxPosition) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(target);
}

}  // namespace

bool IzoStorage::Write(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    return Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

CzoStorageFile::~CzoStorageFile() {
    if (owning_ && fd_ >= 0) {
        ::close(fd_);
    }
}

bool CzoStorageFile::Close() {
    if (fd_ < 0) {
        return false;
    }
    bool ok = true;
    if (owning_) {
        ok = ::close(fd_) == 0;
    }
    fd_ = -1;
    return ok;
}

std::uint32_t CzoStorageFile::GetLength() const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || info.st_size < 0) {
        return 0;
    }
    return info.st_size > kMaxPosition ? std::numeric_limits<std::uint32_t>::max()
                                       : static_cast<std::uint32_t>(info.st_size);
}

std::optional<std::uint32_t> CzoStorageFile::Seek(std::int64_t offset, SeekOrigin origin) {
    if (fd_ < 0) {
        return std::nullopt;
    }
    const auto target = Target(offset, origin, position_, GetLength());
    if (target) {
        position_ = *target;
    }
    return target;
}

bool CzoStorageFile::Write(const void* data, std::uint32_t size) {
    if (fd_ < 0 || std::uint64_t{position_} + size > kMaxPosition) {
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint32_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd_, bytes + done, size - done, position_ + done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::uint32_t>(n);
    }
    position_ += size;
    return true;
}

bool CzoStorageFile::ReadExactly(void* data, std::uint32_t size) {
    if (fd_ < 0) {
        return false;
    }
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::uint32_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd_, bytes + done, size - done, position_ + done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<std::uint32_t>(n);
    }
    position_ += done;
    return done == size;
}

bool CzoStorageMem::Close() {
    closed_ = true;
    return true;
}

std::uint32_t CzoStorageMem::GetLength() const {
    return static_cast<std::uint32_t>(bytes().size());
}

std::span<const std::uint8_t> CzoStorageMem::bytes() const {
    return readOnly_ ? view_ : std::span<const std::uint8_t>(buffer_);
}

std::vector<std::uint8_t> CzoStorageMem::TakeBytes() {
    position_ = 0;
    return std::move(buffer_);
}

std::optional<std::uint32_t> CzoStorageMem::Seek(std::int64_t offset, SeekOrigin origin) {
    const auto target = Target(offset, origin, position_, GetLength());
    if (target) {
        position_ = *target;
    }
    return target;
}

bool CzoStorageMem::Write(const void* data, std::uint32_t size) {
    if (readOnly_ || closed_ || std::uint64_t{position_} + size > kMaxPosition) {
        return false;
    }
    const std::size_t end = std::size_t{position_} + size;
    try {
        if (end > buffer_.size()) {
            buffer_.resize(end);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (size != 0) {
        std::memcpy(buffer_.data() + position_, data, size);
    }
    position_ = static_cast<std::uint32_t>(end);
    return true;
}

bool CzoStorageMem::ReadExactly(void* data, std::uint32_t size) {
    const auto all = bytes();
    const std::size_t available = position_ < all.size() ? all.size() - position_ : 0;
    const std::size_t count = std::min<std::size_t>(size, available);
    if (count != 0) {
        std::memcpy(data, all.data() + position_, count);
    }
    position_ += static_cast<std::uint32_t>(count);
    return count == size;
}

CzoStorageReplacingFile::CzoStorageReplacingFile(const std::filesystem::path& path) {
    writer_.Open(path);
}

bool CzoStorageReplacingFile::Close() {
    if (!writer_.ok()) {
        return false;
    }
    const bool written = writer_.Write(bytes()) && writer_.Commit();
    CzoStorageMem::Close();
    if (!written) {
        writer_.Abandon();
    }
    return written;
}

}  // namespace persistence
