#pragma once
// Where the user's own files live: the XDG base folders, and the program's folder in each.
//
// $XDG_CONFIG_HOME, $XDG_DATA_HOME and $XDG_CACHE_HOME are used when they hold an absolute
// path (a relative one is ignored, as the XDG rules ask); otherwise ~/.config, ~/.local/share
// and ~/.cache below $HOME, or below the account's home folder when $HOME is unset. Tests point
// the variables at a folder of their own. Nothing is created here.

#include <filesystem>
#include <string_view>

namespace base {

enum class XdgFolder { Config, Data, Cache };

std::filesystem::path XdgHome(XdgFolder folder);

// The program's folder inside an XDG folder: XdgHome(folder) / "zenor".
std::filesystem::path UserFolder(XdgFolder folder);

inline constexpr std::string_view kUserFolderName = "zenor";

}  // namespace base
