#include "persistence/file_helpers.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "platform/base/file.h"

namespace persistence {

bool FileIsReadable(const std::filesystem::path& path) {
    if (path.empty() || DirectoryExists(path)) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

bool FileExists(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

bool DirectoryExists(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

bool CreateDirectoryPath(const std::filesystem::path& path) {
    if (path.empty()) {
        return false;
    }
    if (DirectoryExists(path)) {
        return true;
    }
    std::error_code error;
    if (std::filesystem::create_directory(path, error)) {
        return true;
    }
    // Make the parent first, as long as going up still shortens the path.
    const auto parent = path.parent_path();
    if (parent.empty() || parent.native().size() >= path.native().size() ||
        !CreateDirectoryPath(parent)) {
        return false;
    }
    std::filesystem::create_directory(path, error);
    return DirectoryExists(path);
}

bool CreateDirectoryForFile(const std::filesystem::path& path) {
    if (path.empty()) {
        return false;
    }
    if (FileExists(path)) {
        return true;
    }
    return CreateDirectoryPath(path.parent_path());
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
    if (!FileExists(path)) {
        return std::nullopt;
    }
    auto bytes = base::ReadFileBytes(path);
    if (!bytes || bytes->empty()) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace persistence
