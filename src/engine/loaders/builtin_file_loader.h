#pragma once
// The engine's own file loader, one per resource kind 0 to 3, each searching its own list of
// directories. Names and directories are stored names (backslashes, upper case); the resolver
// of the platform layer turns them into real paths.
//
// A name that was found comes back as "ROOT>RELATIVE\PATH", so that loading it again resolves
// against the same directory.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/loaders/loader.h"

struct SearchPathStruct_TYP {
    std::optional<std::string> directories;      // upper case, ";"-separated
    std::optional<std::string> objectDirectory;  // of the object being loaded, when set
    bool recursive = false;
};

// A file's bytes, read straight into a block of the engine's allocator, so that a loader hands
// the block over as it is: a large file is neither copied nor faulted in twice.
class EngineFileBytes {
  public:
    EngineFileBytes() = default;
    ~EngineFileBytes();
    EngineFileBytes(EngineFileBytes&& other) noexcept;
    EngineFileBytes& operator=(EngineFileBytes&& other) noexcept;
    EngineFileBytes(const EngineFileBytes&) = delete;
    EngineFileBytes& operator=(const EngineFileBytes&) = delete;

    // False, holding nothing, when the file cannot be opened or read.
    bool Read(const std::filesystem::path& path);

    const std::uint8_t* data() const { return block_; }
    std::size_t size() const { return size_; }
    const std::uint8_t* begin() const { return block_; }
    const std::uint8_t* end() const { return block_ + size_; }
    // The block, now the caller's, to be freed through the engine's allocator; null when
    // nothing is held.
    std::uint8_t* Release();

  private:
    std::uint8_t* block_ = nullptr;
    std::size_t size_ = 0;
};

// The file's bytes and the stored name under which they were found.
struct FileReadResult {
    int result = kLoaderNotFound;  // kLoaderLoaded, kLoaderNotFound or kLoaderReadFailed
    EngineFileBytes bytes;
    std::string foundName;
};

// Reads root + subdirectory + name. With an empty subdirectory a name that already begins with
// the root is used as it is. The found name has the root's last character replaced by '>'.
FileReadResult ReadWholeFile(std::string_view root, std::string_view subdirectory,
                             std::string_view name);

// Looks for root + subdirectory + name, then depth-first in the subfolders (names sorted, those
// beginning with '.' skipped). With `skipDirect` the folder itself is not tried.
FileReadResult SearchFileInTree(bool skipDirect, std::string_view root,
                                std::string_view subdirectory, std::string_view name);

// The whole search of one name through one search path.
FileReadResult ResolveThroughSearchPath(const SearchPathStruct_TYP& path, std::string_view name);

// The description of a built-in loader over `path` (its user data).
LoaderDescStruct_TYP BuiltinFileLoaderDesc(SearchPathStruct_TYP* path);
