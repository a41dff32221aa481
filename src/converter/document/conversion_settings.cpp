#include "converter/document/conversion_settings.h"

#include "converter/application/engine_start.h"
#include "engine/loaders/loaded_part.h"
#include "engine/zv_api.h"
#include "platform/base/profile.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

constexpr char kTexturePathsSection[] = "TexturePaths";
constexpr char kTexturePathCountKey[] = "Count";

std::string TexturePathKey(std::size_t index) {
    return "Path" + std::to_string(index + 1);
}

// The list the user chose, or nothing when the profile keeps none.
std::optional<std::vector<std::string>> LoadTexturePaths(const base::Profile& profile) {
    const int count = profile.GetInt(kTexturePathsSection, kTexturePathCountKey, -1);
    if (count < 0) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        if (auto path = profile.GetString(kTexturePathsSection, TexturePathKey(i));
            path && !path->empty()) {
            paths.push_back(std::move(*path));
        }
    }
    return paths;
}

void SaveTexturePaths(base::Profile& profile, const std::vector<std::string>& paths) {
    profile.DeleteSection(kTexturePathsSection);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        profile.SetString(kTexturePathsSection, TexturePathKey(i), paths[i]);
    }
    profile.SetInt(kTexturePathsSection, kTexturePathCountKey, static_cast<int>(paths.size()));
}

// The conversion switches, beside the write settings.
struct SwitchKey {
    const char* key;
    bool CConversionSettings::Switches::*field;
};
constexpr SwitchKey kSwitchKeys[] = {
    {"openk4vPlayer", &CConversionSettings::Switches::openPlayer},
    {"OverwriteExistingFiles", &CConversionSettings::Switches::overwriteExisting},
    {"RecurseSubdirectories", &CConversionSettings::Switches::recurseSubdirectories},
};

void HandPathsToEngine(const std::vector<std::string>& paths) {
    std::string joined;
    for (const std::string& path : paths) {
        joined += (joined.empty() ? "" : ";") + path;
    }
    ZVSetTextureDirectory(joined.empty() ? nullptr : joined.c_str(), 0);
}

}  // namespace

std::optional<std::string> CConversionSettings::Initialize(
    std::uint32_t antialiasing, const std::filesystem::path& programFolder,
    base::Profile* profile) {
    auto failure = StartEngine(antialiasing);
    started_ = true;
    if (failure) {
        return failure;
    }
    profile_ = profile;
    if (profile_ != nullptr) {
        for (std::uint32_t kind = 0; kind < kConversionKindCount; ++kind) {
            LoadWriteParams(*profile_, static_cast<ConversionKind>(kind), params_[kind]);
        }
        LoadSwitches();
    }
    texturePaths_ = {(programFolder / "Texturen").string()};
    if (profile_ != nullptr) {
        if (auto stored = LoadTexturePaths(*profile_)) {
            texturePaths_ = std::move(*stored);
        }
    }
    HandPathsToEngine(texturePaths_);
    return std::nullopt;
}

void CConversionSettings::Shutdown() {
    if (profile_ != nullptr) {
        for (std::uint32_t kind = 0; kind < kConversionKindCount; ++kind) {
            SaveWriteParams(*profile_, static_cast<ConversionKind>(kind), params_[kind]);
        }
        SaveSwitches();
        profile_ = nullptr;
    }
    if (started_) {
        StopEngine();
        started_ = false;
    }
}

void CConversionSettings::LoadSwitches() {
    Switches switches{openPlayer_, directory_.overwriteExisting, directory_.recurseSubdirectories};
    for (const SwitchKey& entry : kSwitchKeys) {
        const bool current = switches.*entry.field;
        switches.*entry.field = profile_->GetInt(kWriteParamsSection, entry.key, current) != 0;
    }
    openPlayer_ = switches.openPlayer;
    directory_ = {switches.overwriteExisting, switches.recurseSubdirectories};
}

void CConversionSettings::SaveSwitches() {
    const Switches switches{openPlayer_, directory_.overwriteExisting,
                            directory_.recurseSubdirectories};
    for (const SwitchKey& entry : kSwitchKeys) {
        profile_->SetInt(kWriteParamsSection, entry.key, switches.*entry.field ? 1 : 0);
    }
}

void CConversionSettings::SetTexturePaths(const std::vector<std::string>& paths) {
    if (paths == texturePaths_) {
        return;
    }
    texturePaths_ = paths;
    HandPathsToEngine(texturePaths_);
    // Objects and textures read before were looked for in the old folders: they are read anew.
    ZVRemoveFromLoadCache(kKindObjectFile);
    ZVRemoveFromLoadCache(kKindTexture);
    if (profile_ != nullptr) {
        SaveTexturePaths(*profile_, texturePaths_);
    }
}

std::filesystem::path MakeE3DFileName(const std::filesystem::path& path) {
    std::filesystem::path result = path;
    result.replace_extension(".e3d");
    return result;
}

std::string GetE3DFileFilter() {
    std::string name = ui::LoadString(res::str::ConvContainerTypeName);
    if (name.empty()) {
        name = "E3D Object";
    }
    return name + " |*.e3d||";
}

}  // namespace converter
