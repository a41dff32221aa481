#pragma once
// The current user's registry values, kept in a file of the user's own: keys such as
// "Software\zoruware\zoruware Engine" hold named values that are text, 32-bit numbers or bytes.
//
// Key paths are split at '\'; empty components are dropped, so "\A\\B\" is the key "A\B".
// Keys and value names are matched ignoring ASCII case. The empty name is the key's default
// value. A value read as the wrong type is absent. Every change is written to the file at once,
// atomically, creating its folder when needed; a failed write answers false.
//
// The file is an .ini file with one section per key:
//     [Software\zoruware\zoruware Engine]
//     OverrideWindowAnimation=dword:00000001
//     Title=sz:"Zenor"
//     Data=hex:01,ff
// Characters that would break that layout are written as '%' and two hex digits.

#include "platform/base/profile.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class Registry {
  public:
    // Values kept in `file`; the file is read on first use.
    explicit Registry(std::filesystem::path file);

    // The process's registry: "registry.ini" in the program's XDG config folder, taken when
    // first asked for.
    static Registry& CurrentUser();

    std::optional<std::string> GetString(std::string_view key, std::string_view name);
    std::optional<std::uint32_t> GetDword(std::string_view key, std::string_view name);
    std::optional<std::vector<std::uint8_t>> GetBinary(std::string_view key, std::string_view name);

    bool SetString(std::string_view key, std::string_view name, std::string_view value);
    bool SetDword(std::string_view key, std::string_view name, std::uint32_t value);
    bool SetBinary(std::string_view key, std::string_view name,
                   std::span<const std::uint8_t> bytes);

    bool DeleteValue(std::string_view key, std::string_view name);
    // Removes the key with all its values and subkeys; false when there was nothing.
    bool DeleteKey(std::string_view key);
    // The names of the key's direct subkeys, once each, in the order they were first written.
    // A subkey counts when it or any key below it holds a value.
    std::vector<std::string> SubKeys(std::string_view key);

  private:
    std::optional<std::string> Raw(std::string_view key, std::string_view name);
    bool SetRaw(std::string_view key, std::string_view name, const std::string& encoded);
    Profile& Loaded();

    std::filesystem::path file_;
    std::mutex mutex_;
    std::optional<Profile> profile_;
};

}  // namespace base
