#include "engine/loaders/builtin_file_loader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/engine_memory.h"
#include "platform/base/file.h"
#include "platform/base/stored_name.h"

namespace {

std::vector<std::string_view> SplitDirectories(std::string_view list) {
    std::vector<std::string_view> entries;
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        std::string_view entry = list.substr(0, end);
        if (!entry.empty()) {
            entries.push_back(entry);
        }
        if (end == std::string_view::npos) {
            break;
        }
        list.remove_prefix(end + 1);
    }
    return entries;
}

std::string WithTrailingBackslash(std::string_view directory) {
    std::string out(directory);
    if (out.empty() || out.back() != '\\') {
        out.push_back('\\');
    }
    return out;
}

std::optional<std::filesystem::path> Resolve(std::string_view storedName) {
    return base::ResolveStoredName(storedName, std::filesystem::current_path());
}

int BuiltinRead(const LoaderRequestStruct_TYP* request, void** data, std::uint32_t* size,
                std::uintptr_t* loaderName, std::uintptr_t* loaderValue) {
    const auto* path = static_cast<const SearchPathStruct_TYP*>(request->userData);
    if (request->name == nullptr || path == nullptr) {
        return kLoaderNotFound;
    }
    FileReadResult found = ResolveThroughSearchPath(*path, request->name);
    if (found.result != kLoaderLoaded) {
        return found.result;
    }
    if (found.bytes.size() > UINT32_MAX) {
        return kLoaderReadFailed;
    }
    *size = static_cast<std::uint32_t>(found.bytes.size());
    *data = found.bytes.Release();
    *loaderName = reinterpret_cast<std::uintptr_t>(engine_memory::DuplicateString(found.foundName));
    *loaderValue = 0;
    return kLoaderLoaded;
}

void BuiltinFree(void*, void* data, std::uintptr_t loaderName, std::uintptr_t, LoadedPart_*) {
    engine_memory::Free(data);
    engine_memory::Free(reinterpret_cast<void*>(loaderName));
}

}  // namespace

EngineFileBytes::~EngineFileBytes() {
    engine_memory::Free(block_);
}

EngineFileBytes::EngineFileBytes(EngineFileBytes&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)), size_(std::exchange(other.size_, 0)) {}

EngineFileBytes& EngineFileBytes::operator=(EngineFileBytes&& other) noexcept {
    if (this != &other) {
        engine_memory::Free(block_);
        block_ = std::exchange(other.block_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool EngineFileBytes::Read(const std::filesystem::path& path) {
    engine_memory::Free(Release());
    // The block made for the file's size, and that size: a file that grew while it was read
    // is read on into a larger one.
    void* first = nullptr;
    std::size_t firstSize = 0;
    const auto read = base::ReadFileInto(path, [&](std::size_t capacity) -> std::uint8_t* {
        void* grown = block_ == nullptr ? engine_memory::AllocateToFill(capacity)
                                        : engine_memory::Reallocate(block_, capacity);
        if (grown == nullptr) {
            return nullptr;
        }
        if (block_ == nullptr) {
            first = grown;
            firstSize = capacity;
        }
        block_ = static_cast<std::uint8_t*>(grown);
        return block_;
    });
    if (block_ != nullptr && block_ == first) {
        engine_memory::FilledBlock(first, firstSize);
    }
    if (!read) {
        engine_memory::Free(Release());
        return false;
    }
    size_ = *read;
    return true;
}

std::uint8_t* EngineFileBytes::Release() {
    size_ = 0;
    return std::exchange(block_, nullptr);
}

FileReadResult ReadWholeFile(std::string_view root, std::string_view subdirectory,
                             std::string_view name) {
    FileReadResult out;
    std::string stored;
    if (subdirectory.empty() && !root.empty() && name.substr(0, root.size()) == root) {
        stored = std::string(name);
    } else {
        stored = std::string(root) + std::string(subdirectory) + std::string(name);
    }
    const auto path = Resolve(stored);
    std::error_code error;
    if (!path || !std::filesystem::is_regular_file(*path, error)) {
        return out;
    }
    if (!out.bytes.Read(*path)) {
        out.result = kLoaderReadFailed;
        return out;
    }
    out.result = kLoaderLoaded;
    out.foundName = stored;
    if (!root.empty() && root.size() <= out.foundName.size()) {
        out.foundName[root.size() - 1] = '>';
    }
    return out;
}

FileReadResult SearchFileInTree(bool skipDirect, std::string_view root,
                                std::string_view subdirectory, std::string_view name) {
    if (!skipDirect) {
        FileReadResult direct = ReadWholeFile(root, subdirectory, name);
        if (direct.result != kLoaderNotFound) {
            return direct;
        }
    }
    const auto folder = Resolve(std::string(root) + std::string(subdirectory));
    std::error_code error;
    if (!folder || !std::filesystem::is_directory(*folder, error)) {
        return {};
    }
    std::vector<std::string> subfolders;
    for (const auto& entry : std::filesystem::directory_iterator(*folder, error)) {
        std::string entryName = entry.path().filename().string();
        if (!entryName.empty() && entryName[0] != '.' && entry.is_directory(error)) {
            subfolders.push_back(std::move(entryName));
        }
    }
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string& subfolder : subfolders) {
        FileReadResult found =
            SearchFileInTree(false, root, std::string(subdirectory) + subfolder + "\\", name);
        if (found.result != kLoaderNotFound) {
            return found;
        }
    }
    return {};
}

FileReadResult ResolveThroughSearchPath(const SearchPathStruct_TYP& path, std::string_view name) {
    if (name.empty() || name[0] == '*' || name == " ") {
        return {};
    }
    const std::vector<std::string_view> directories =
        path.directories ? SplitDirectories(*path.directories) : std::vector<std::string_view>{};

    // "ROOT>RELATIVE": a name found earlier under one of the configured directories.
    const std::size_t marker = name.find('>');
    if (marker != std::string_view::npos) {
        const std::string_view root = name.substr(0, marker);
        std::string_view relative = name.substr(marker + 1);
        while (!relative.empty() && relative.front() == '\\') {
            relative.remove_prefix(1);
        }
        const bool configured =
            std::find(directories.begin(), directories.end(), root) != directories.end();
        if (configured && !relative.empty()) {
            FileReadResult found = ReadWholeFile(std::string(root) + "\\", "", relative);
            if (found.result == kLoaderLoaded) {
                return found;
            }
        }
    }

    const int passes = path.recursive ? 2 : 1;
    std::string current(name);
    for (int pass = 1; pass <= passes; ++pass) {
        for (std::string_view directory : directories) {
            const std::string root = WithTrailingBackslash(directory);
            FileReadResult found = pass == 1 ? ReadWholeFile(root, "", current)
                                             : SearchFileInTree(false, root, "", current);
            if (found.result == kLoaderLoaded) {
                return found;
            }
        }
        if (pass == 1) {
            const std::size_t slash = current.find_last_of("\\>");
            if (slash != std::string::npos) {
                current = current.substr(slash + 1);
            }
            if (current.empty()) {
                return {};
            }
        }
        if (path.objectDirectory && !path.objectDirectory->empty()) {
            FileReadResult found =
                ReadWholeFile(WithTrailingBackslash(*path.objectDirectory), "", current);
            if (found.result == kLoaderLoaded) {
                return found;
            }
        }
    }

    std::string plain(name);
    if (marker != std::string::npos) {
        plain[marker] = '\\';
    }
    return ReadWholeFile("", "", plain);
}

LoaderDescStruct_TYP BuiltinFileLoaderDesc(SearchPathStruct_TYP* path) {
    LoaderDescStruct_TYP desc;
    desc.read = BuiltinRead;
    desc.free = BuiltinFree;
    desc.userData = path;
    return desc;
}
