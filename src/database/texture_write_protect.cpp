#include "database/texture_write_protect.h"

#include <algorithm>

#include "engine/resources/texture.h"
#include "engine/zv_api.h"
#include "platform/base/profile.h"
#include "platform/base/stored_name.h"

namespace database {
namespace {

constexpr std::string_view kSection = "Texture";
constexpr std::string_view kKey = "WriteProtected";
constexpr std::uint32_t kTextureKind = 0;

}  // namespace

std::filesystem::path TexDefPath(const std::filesystem::path& texture) {
    return std::filesystem::path(texture.string() + ".texdef");
}

bool ReadTexDefWriteProtected(const std::filesystem::path& texture) {
    const std::filesystem::path file = TexDefPath(texture);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return false;
    }
    base::Profile profile;
    return profile.Open(file) && profile.GetInt(kSection, kKey, 0) != 0;
}

bool WriteTexDefWriteProtected(const std::filesystem::path& texture, bool writeProtected) {
    base::Profile profile;
    const std::filesystem::path file = TexDefPath(texture);
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec) || !profile.Open(file)) {
        return false;
    }
    return profile.SetString(kSection, kKey, writeProtected ? "1" : "0");
}

bool UpdateTexDefWriteProtected(Texture_* texture, const std::filesystem::path& path) {
    std::uint8_t current = 0;
    if (texture == nullptr || path.empty() ||
        base::Failed(ZVGetTextureWriteProtect(texture, &current))) {
        return false;
    }
    const bool writeProtected = current != 0;
    if (writeProtected == ReadTexDefWriteProtected(path)) {
        return true;
    }
    return WriteTexDefWriteProtected(path, writeProtected);
}

void OnTextureCreated(std::uintptr_t, std::uint32_t kind, const char* name, std::uintptr_t,
                      LoadedPart_* part) {
    if (kind != kTextureKind || part == nullptr || name == nullptr) {
        return;
    }
    const std::string_view text(name);
    if (text.substr(0, 2) == "*0") {
        return;  // a library texture: no file beside it
    }
    // Engine names separate their root with '>'; as a stored name it resolves to the file.
    std::string stored(text);
    std::replace(stored.begin(), stored.end(), '>', '\\');
    const auto file = base::ResolveStoredName(stored, {});
    if (file && ReadTexDefWriteProtected(*file)) {
        ZVSetTextureWriteProtect(static_cast<Texture_*>(part), 1);
    }
}

bool InstallTexDefWriteProtectCallback() {
    return base::Succeeded(ZVSetTextureWriteProtectCallback(&OnTextureCreated));
}

bool RemoveTexDefWriteProtectCallback() {
    return base::Succeeded(ZVSetTextureWriteProtectCallback(nullptr));
}

}  // namespace database
