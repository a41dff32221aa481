#pragma once
// The fuzz input as a file for readers that take a path: an anonymous memory file, named
// through the process's descriptor table.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

class MemoryFile {
  public:
    MemoryFile(const std::uint8_t* data, std::size_t size)
        : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
        std::size_t done = 0;
        while (fd_ >= 0 && done < size) {
            const ssize_t n = ::write(fd_, data + done, size - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        ok_ = fd_ >= 0 && done == size;
    }
    ~MemoryFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool ok() const { return ok_; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

  private:
    int fd_;
    bool ok_ = false;
};

// Names for the memory file, with the extensions the caller gives, for readers that tell formats
// apart by the name. They live in a folder of this process's own, gone with the object: the
// fuzzer may end without running exit handlers.
class NamedLinks {
  public:
    explicit NamedLinks(const MemoryFile& file) : target_(file.path()) {
        std::error_code error;
        folder_ = std::filesystem::temp_directory_path(error) /
                  ("zenor-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_, error);
    }
    ~NamedLinks() {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    NamedLinks(const NamedLinks&) = delete;
    NamedLinks& operator=(const NamedLinks&) = delete;

    std::filesystem::path Link(const std::string& name) const {
        const auto link = folder_ / name;
        std::error_code error;
        std::filesystem::remove(link, error);
        std::filesystem::create_symlink(target_, link, error);
        return link;
    }

  private:
    std::string target_;
    std::filesystem::path folder_;
};
