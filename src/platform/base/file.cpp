#include "platform/base/file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <thread>
#include <utility>

#include "platform/base/threads.h"

namespace base {
namespace {

constexpr std::size_t kMaxStemBytes = 200;

std::mutex faultMutex;
std::function<bool(AtomicWriteStep)> faultHook;

bool InjectedFault(AtomicWriteStep step) {
    std::lock_guard lock(faultMutex);
    return faultHook && faultHook(step);
}

// The system's reason first, then the step; the caller names the file (the temporary's name
// would only puzzle).
std::string SystemError(const std::string& step) {
    return DescribeFileError(errno) + " (" + step + ")";
}

// Writing through a link replaces what it points to, not the link itself.
std::filesystem::path ResolveLinks(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) {
        return path;
    }
    auto resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved;
}

// Creates a new, exclusive file beside `target`. The mode 0666 is narrowed by the umask, as
// for any new file; an existing target's permissions are copied onto it later.
int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temporary) {
    std::random_device entropy;
    const auto folder = target.parent_path();
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", entropy());
        // A name near the length limit is shortened, so that the suffix still fits.
        const std::string name = target.filename().string().substr(0, kMaxStemBytes);
        temporary = folder / ("." + name + suffix);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

void SyncFolder(const std::filesystem::path& folder) {
    const auto name = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // Best effort: the rename is done; a folder that cannot be synced does not undo it.
        (void)::fsync(fd);
        ::close(fd);
    }
}

// A file of at least this size is read in pieces side by side: the pages that its bytes fill
// are new memory, and the kernel's cost of making them is most of the read.
constexpr std::size_t kReadSideBySide = std::size_t{16} << 20;
constexpr std::size_t kReadPiece = std::size_t{4} << 20;
constexpr unsigned kMostReadThreads = 8;

// Reads [0, size) in pieces side by side and gives how many bytes from the start were read
// without a gap: all of them, or up to where the file ended early; nullopt on an error.
std::optional<std::size_t> ReadPiecesSideBySide(int fd, std::uint8_t* bytes, std::size_t size) {
    const std::size_t pieces = (size + kReadPiece - 1) / kReadPiece;
    std::vector<std::size_t> got(pieces, 0);
    const auto readPiece = [&](std::size_t p) {
        const std::size_t begin = p * kReadPiece;
        const std::size_t length = std::min(kReadPiece, size - begin);
        while (got[p] < length) {
            const ssize_t read = ::pread(fd, bytes + begin + got[p], length - got[p],
                                         static_cast<off_t>(begin + got[p]));
            if (read < 0 && errno == EINTR) {
                continue;
            }
            if (read < 0) {
                return false;
            }
            if (read == 0) {
                break;
            }
            got[p] += static_cast<std::size_t>(read);
        }
        return true;
    };
    const std::size_t threads = std::min<std::size_t>(
        {pieces, kMostReadThreads, std::max(1u, std::thread::hardware_concurrency())});
    if (!RunPieces(pieces, threads, readPiece)) {
        return std::nullopt;
    }
    std::size_t whole = 0;
    for (std::size_t p = 0; p < pieces; ++p) {
        whole += got[p];
        if (got[p] < std::min(kReadPiece, size - p * kReadPiece)) {
            break;  // the file is shorter now: what follows is read on from here
        }
    }
    return whole;
}

// Reads straight into the caller's storage: the size the file had when it was opened and one
// byte more, so that the end shows without growing; a file that grew meanwhile is read to its new
// end.
std::optional<std::size_t> ReadAll(int fd, std::size_t expectedSize, const FileStorage& storage) {
    std::size_t capacity = expectedSize + 1;
    std::uint8_t* bytes = storage(capacity);
    std::size_t used = 0;
    if (bytes != nullptr && expectedSize >= kReadSideBySide) {
        const auto read = ReadPiecesSideBySide(fd, bytes, expectedSize);
        if (!read) {
            return std::nullopt;
        }
        used = *read;
    }
    for (;;) {
        if (bytes == nullptr) {
            return std::nullopt;  // larger than the memory there is
        }
        if (used == capacity) {
            capacity += std::max<std::size_t>(capacity / 2, 65536);
            bytes = storage(capacity);
            continue;
        }
        const ssize_t got = ::pread(fd, bytes + used, capacity - used, static_cast<off_t>(used));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return used;
        }
        used += static_cast<std::size_t>(got);
    }
}

}  // namespace

std::optional<std::size_t> ReadFileInto(const std::filesystem::path& path,
                                        const FileStorage& storage) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    const auto size = ReadAll(fd, static_cast<std::size_t>(info.st_size), storage);
    ::close(fd);
    return size;
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path) {
    std::optional<std::vector<std::uint8_t>> bytes(std::in_place);
    const auto size = ReadFileInto(path, [&bytes](std::size_t capacity) -> std::uint8_t* {
        try {
            bytes->resize(capacity);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        return bytes->data();
    });
    if (!size) {
        return std::nullopt;
    }
    bytes->resize(*size);
    return bytes;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::string* error) {
    AtomicFileWriter writer;
    if (writer.Open(path) && writer.Write(bytes) && writer.Commit()) {
        return true;
    }
    if (error != nullptr) {
        *error = writer.error();
    }
    return false;
}

std::string DescribeFileError(int errorNumber) {
    static const struct {
        int number;
        const char* text;
    } kReasons[] = {
        {ENOENT, "no such file"},
        {EACCES, "permission denied"},
        {EPERM, "permission denied"},
        {ENOSPC, "no space is left on the disk"},
        {EDQUOT, "the disk quota is used up"},
        {EROFS, "the disk is read-only"},
        {EISDIR, "it is a folder"},
        {ENOTDIR, "a folder on its path is a file"},
        {EIO, "the disk reported an error"},
        {EFBIG, "the file is larger than the system allows"},
    };
    for (const auto& reason : kReasons) {
        if (reason.number == errorNumber) {
            return reason.text;
        }
    }
    return std::strerror(errorNumber);
}

std::optional<std::string> FileUnreadableReason(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return DescribeFileError(errno);
    }
    struct stat info {};
    const bool stated = ::fstat(fd, &info) == 0;
    const int statError = errno;
    ::close(fd);
    if (!stated) {
        return DescribeFileError(statError);
    }
    if (S_ISDIR(info.st_mode)) {
        return DescribeFileError(EISDIR);
    }
    if (S_ISREG(info.st_mode) && info.st_size == 0) {
        return std::string("the file is empty");
    }
    return std::nullopt;
}

AtomicFileWriter::~AtomicFileWriter() {
    Abandon();
}

bool AtomicFileWriter::Open(const std::filesystem::path& path) {
    Abandon();
    failed_ = false;
    error_.clear();
    written_ = 0;
    target_ = ResolveLinks(path);
    if (InjectedFault(AtomicWriteStep::Create)) {
        errno = EACCES;
        return Fail(SystemError("while making the new file beside it"));
    }
    fd_ = CreateTemporaryBeside(target_, temporary_);
    if (fd_ < 0) {
        temporary_.clear();
        return Fail(SystemError("while making the new file beside it"));
    }
    return true;
}

bool AtomicFileWriter::Write(const void* data, std::size_t size) {
    return Write({static_cast<const std::uint8_t*>(data), size});
}

bool AtomicFileWriter::Write(std::span<const std::uint8_t> bytes) {
    if (!ok()) {
        return false;
    }
    if (InjectedFault(AtomicWriteStep::Write)) {
        errno = ENOSPC;
        return Fail(SystemError("while writing the new content"));
    }
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return Fail(SystemError("while writing the new content"));
        }
        bytes = bytes.subspan(static_cast<std::size_t>(put));
        written_ += static_cast<std::uint64_t>(put);
    }
    return true;
}

bool AtomicFileWriter::Commit() {
    if (!ok()) {
        Abandon();
        return false;
    }
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            errno = EISDIR;
            return Fail(SystemError("while putting the new file in its place"));
        }
        (void)::fchmod(fd_, old.st_mode & 07777);
    }
    if (InjectedFault(AtomicWriteStep::Sync) || ::fsync(fd_) != 0) {
        return Fail(SystemError("while flushing the new content to the disk"));
    }
    struct stat written {};
    if (InjectedFault(AtomicWriteStep::Check) || ::fstat(fd_, &written) != 0 ||
        static_cast<std::uint64_t>(written.st_size) != written_) {
        errno = EIO;
        return Fail(SystemError("the written file came out incomplete"));
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        return Fail(SystemError("while closing the new file"));
    }
    if (InjectedFault(AtomicWriteStep::Rename) ||
        ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return Fail(SystemError("while putting the new file in its place"));
    }
    temporary_.clear();
    SyncFolder(target_.parent_path());
    return true;
}

void AtomicFileWriter::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool AtomicFileWriter::Fail(const std::string& what) {
    failed_ = true;
    if (error_.empty()) {
        error_ = what;
    }
    Abandon();
    return false;
}

ScopedAtomicWriteFault::ScopedAtomicWriteFault(std::function<bool(AtomicWriteStep)> fails) {
    std::lock_guard lock(faultMutex);
    previous_ = std::exchange(faultHook, std::move(fails));
}

ScopedAtomicWriteFault::~ScopedAtomicWriteFault() {
    std::lock_guard lock(faultMutex);
    faultHook = std::move(previous_);
}

MappedFile::~MappedFile() {
    Close();
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      open_(std::exchange(other.open_, false)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        Close();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        open_ = std::exchange(other.open_, false);
    }
    return *this;
}

bool MappedFile::Open(const std::filesystem::path& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size != 0) {
        void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapping == MAP_FAILED) {
            ::close(fd);
            return false;
        }
        data_ = static_cast<const std::uint8_t*>(mapping);
    }
    ::close(fd);  // the mapping stays valid without the descriptor
    size_ = size;
    open_ = true;
    return true;
}

void MappedFile::Close() {
    if (data_ != nullptr) {
        ::munmap(const_cast<std::uint8_t*>(data_), size_);
    }
    data_ = nullptr;
    size_ = 0;
    open_ = false;
}

}  // namespace base
