#pragma once
// Turns a name as stored in files ("TEX\WOOD.JPG", "C:\MODELS>TEX\WOOD.JPG") into a real path.
//
// Stored names keep their backslashes, their '>' and their upper case; only the resolver sees a
// path. Both '\' and '/' separate components, and so does '>', which marks where a search root
// ends and the path below it begins. Empty components are skipped.
//
// - A relative name is looked up below `baseDir`.
// - An absolute name, one with a drive letter ("C:\...", "C:...") or a leading separator, is
//   looked up from the file-system root with the drive letter dropped; `baseDir` is not used.
//
// The exact path is tried first. Otherwise each component is matched in turn, exactly when the
// entry exists, else ignoring ASCII case ("TEX\WOOD.JPG" finds tex/wood.jpg); of several entries
// that differ only in case the one first in byte order wins. "." and ".." are kept as they are.
// The result names an existing file or folder; nullopt when there is none, or for an empty name.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace base {

std::optional<std::filesystem::path> ResolveStoredName(std::string_view storedName,
                                                       const std::filesystem::path& baseDir);

// What the user is shown for a stored name: for a path from the root ("/HOME/U/BRICKS.PNG"),
// the real path as the resolver finds it on disk (/home/u/BRICKS.PNG); any other name, and one
// that names nothing, as it is stored.
std::string ShownStoredName(std::string_view storedName);

}  // namespace base
