// Any text read as a profile is written back unchanged, and a change to one value leaves a
// profile that reads that value back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    base::Profile profile = base::Profile::FromText(text);
    if (profile.Text() != text) {
        std::abort();
    }
    for (const std::string& section : profile.Sections()) {
        (void)profile.GetString(section, "Key");
        if (profile.SetString(section, "Key", "a, b") &&
            profile.GetString(section, "Key") != std::optional<std::string>("a, b")) {
            std::abort();
        }
    }
    if (!profile.SetInt("Fuzz", "Count", -7) || profile.GetInt("Fuzz", "Count", 0) != -7) {
        std::abort();
    }
    return 0;
}
