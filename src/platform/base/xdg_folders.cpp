#include "platform/base/xdg_folders.h"

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>
#include <vector>

namespace base {
namespace {

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return "/";
}

}  // namespace

std::filesystem::path XdgHome(XdgFolder folder) {
    struct Rule {
        const char* variable;
        const char* belowHome;
    };
    static constexpr Rule kRules[] = {
        {"XDG_CONFIG_HOME", ".config"},
        {"XDG_DATA_HOME", ".local/share"},
        {"XDG_CACHE_HOME", ".cache"},
    };
    const Rule& rule = kRules[static_cast<int>(folder)];
    if (const char* value = std::getenv(rule.variable); value != nullptr && value[0] == '/') {
        return value;
    }
    return HomeFolder() / rule.belowHome;
}

std::filesystem::path UserFolder(XdgFolder folder) {
    return XdgHome(folder) / kUserFolderName;
}

}  // namespace base
