#pragma once
// Plug-ins: shared objects registered for the running application and its major version,
// loaded once at start-up and called by entry number later (a broadcast).
//
// Registration, read from the user's registry first and the machine's second:
//     Software\zoruware\zopi\<application name>\<any plug-in name>\<version>  LoadFile=<path>
// where <version> is one major version "N" or a range "N-M" (inclusive). A plug-in exports
//     extern "C" std::uint32_t zopiEntry(ZopiEntryBlock* block);
// and accepts by returning 1 after filling in its table of entries. Anything that does not
// match, load or accept is left out without a word.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace base {
class Registry;
}

namespace framework {

// Each entry takes one argument and answers in its low byte.
using ZopiEntryFunction = std::uint32_t (*)(std::intptr_t argument);

// The block handed to "zopiEntry"; fields are native width.
struct ZopiEntryBlock {
    std::uint32_t size = sizeof(ZopiEntryBlock);
    std::uint32_t version = 1;
    const char* applicationName = nullptr;  // valid during the call
    std::uint32_t entryCount = 0;           // set by the plug-in
    ZopiEntryFunction* entries = nullptr;   // set by the plug-in; stays owned by it
};

// Broadcast codes the framework sends.
inline constexpr std::uint32_t kPluginExit = 1;  // argument: the application object
inline constexpr std::uint32_t kPluginEasyModeChanged = 2;
inline constexpr std::uint32_t kPluginAddOnCommands = 6;

class CPluginMgr {
  public:
    virtual ~CPluginMgr() = default;
    // Calls entry [code] of every plug-in that has it; the OR of their answers' low bytes.
    virtual bool Broadcast(std::uint32_t code, std::intptr_t argument) = 0;
};

// Whether a version key ("7", "3-5", "-5") covers the major version.
bool PluginVersionMatches(std::string_view key, std::uint32_t major);
// The major version of a version text: "V. 7" gives 7, "8.1" gives 8, text without digits 0.
std::uint32_t MajorVersionOf(std::string_view versionText);

class CPluginMgrImpl final : public CPluginMgr {
  public:
    struct Plugin {
        void* module = nullptr;
        std::uint32_t entryCount = 0;
        ZopiEntryFunction* entries = nullptr;
        std::string path;
    };

    // Scans the registries in order and loads what matches.
    CPluginMgrImpl(std::string_view applicationName, std::uint32_t majorVersion,
                   const std::vector<base::Registry*>& registries);
    // Frees every module in load order; the plug-ins hear nothing of it.
    ~CPluginMgrImpl() override;

    bool Broadcast(std::uint32_t code, std::intptr_t argument) override;
    const std::vector<Plugin>& Plugins() const { return plugins_; }

    // The machine's registry: "registry.ini" in the program's folder of the system's XDG
    // configuration folders.
    static base::Registry& LocalMachine();

  private:
    void ScanPluginRegistryRoot(base::Registry& registry, std::uint32_t major);
    void AddPlugin(const std::string& path);
    bool LoadPluginModule(Plugin& plugin, const std::string& path);

    std::string applicationName_;
    std::vector<Plugin> plugins_;
};

}  // namespace framework
