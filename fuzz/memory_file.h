#pragma once
// The fuzz input as a file for readers that take a path: an anonymous memory file, named
// through the process's descriptor table.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

// A name with the extension `name` gives, in a folder of this process's own, for the memory
// file: for readers that tell formats apart by the name. The folder goes at exit.
inline std::filesystem::path NamedLink(const MemoryFile& file, const std::string& name) {
    static const std::filesystem::path folder = [] {
        std::error_code error;
        auto made = std::filesystem::temp_directory_path(error) /
                    ("zenor-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made, error);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return made;
    }();
    const auto link = folder / name;
    std::error_code error;
    std::filesystem::remove(link, error);
    std::filesystem::create_symlink(file.path(), link, error);
    return link;
}
