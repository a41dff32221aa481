#pragma once
// The engine's own file loader, one per resource kind 0 to 3, each searching its own list of
// directories. Names and directories are stored names (backslashes, upper case); the resolver
// of the platform layer turns them into real paths.
//
// A name that was found comes back as "ROOT>RELATIVE\PATH", so that loading it again resolves
// against the same directory.

#include <cstdint>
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

// The file's bytes and the stored name under which they were found.
struct FileReadResult {
    int result = kLoaderNotFound;  // kLoaderLoaded, kLoaderNotFound or kLoaderReadFailed
    std::vector<std::uint8_t> bytes;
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
