#include "framework/plugin_manager.h"

#include <dlfcn.h>

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "platform/base/registry.h"
#include "platform/base/text_encoding.h"
#include "platform/base/xdg_folders.h"

namespace framework {

namespace {

constexpr std::string_view kRegistryRoot = "Software\\zoruware\\zopi\\";
constexpr std::string_view kLoadFile = "LoadFile";
constexpr const char* kEntryName = "zopiEntry";

// An unsigned decimal number at the start of the text; 0 without digits.
std::uint32_t LeadingNumber(std::string_view text) {
    std::uint32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

std::uint32_t MajorVersionOf(std::string_view text) {
    if (text.size() >= 2 && (text[0] == 'V' || text[0] == 'v') && text[1] == '.') {
        text.remove_prefix(2);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
            text.remove_prefix(1);
        }
    }
    return LeadingNumber(text);
}

bool PluginVersionMatches(std::string_view key, std::uint32_t major) {
    const auto dash = key.find('-');
    if (dash == std::string_view::npos) {
        return LeadingNumber(key) == major;
    }
    return LeadingNumber(key.substr(0, dash)) <= major &&
           major <= LeadingNumber(key.substr(dash + 1));
}

base::Registry& CPluginMgrImpl::LocalMachine() {
    static base::Registry registry = [] {
        std::string dirs;
        if (const char* env = std::getenv("XDG_CONFIG_DIRS"); env != nullptr && *env == '/') {
            dirs = env;
        }
        const std::string first = dirs.empty() ? "/etc/xdg" : dirs.substr(0, dirs.find(':'));
        return base::Registry(std::filesystem::path(first) / base::kUserFolderName /
                              "registry.ini");
    }();
    return registry;
}

CPluginMgrImpl::CPluginMgrImpl(std::string_view applicationName, std::uint32_t majorVersion,
                               const std::vector<base::Registry*>& registries)
    : applicationName_(applicationName) {
    for (base::Registry* registry : registries) {
        if (registry != nullptr) {
            ScanPluginRegistryRoot(*registry, majorVersion);
        }
    }
}

CPluginMgrImpl::~CPluginMgrImpl() {
    for (Plugin& plugin : plugins_) {
        dlclose(plugin.module);
    }
}

void CPluginMgrImpl::ScanPluginRegistryRoot(base::Registry& registry, std::uint32_t major) {
    const std::string root = std::string(kRegistryRoot) + applicationName_;
    for (const std::string& plugin : registry.SubKeys(root)) {
        const std::string pluginKey = root + "\\" + plugin;
        for (const std::string& version : registry.SubKeys(pluginKey)) {
            if (!PluginVersionMatches(version, major)) {
                continue;
            }
            if (auto path = registry.GetString(pluginKey + "\\" + version, kLoadFile)) {
                AddPlugin(*path);
            }
        }
    }
}

void CPluginMgrImpl::AddPlugin(const std::string& path) {
    for (const Plugin& plugin : plugins_) {
        if (base::AsciiEqualNoCase(plugin.path, path)) {
            return;
        }
    }
    Plugin plugin;
    if (LoadPluginModule(plugin, path)) {
        plugins_.push_back(plugin);
    }
}

bool CPluginMgrImpl::LoadPluginModule(Plugin& plugin, const std::string& path) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        return false;
    }
    plugin.path = path;
    ZopiEntryBlock block;
    block.applicationName = applicationName_.c_str();
    using Entry = std::uint32_t (*)(ZopiEntryBlock*);
    auto entry = reinterpret_cast<Entry>(dlsym(module, kEntryName));
    if (entry == nullptr || entry(&block) != 1) {
        dlclose(module);
        return false;
    }
    plugin.module = module;
    plugin.entryCount = block.entries != nullptr ? block.entryCount : 0;
    plugin.entries = block.entries;
    return true;
}

bool CPluginMgrImpl::Broadcast(std::uint32_t code, std::intptr_t argument) {
    std::uint32_t answer = 0;
    for (const Plugin& plugin : plugins_) {
        if (code < plugin.entryCount && plugin.entries[code] != nullptr) {
            answer |= plugin.entries[code](argument) & 0xFF;
        }
    }
    return answer != 0;
}

}  // namespace framework
