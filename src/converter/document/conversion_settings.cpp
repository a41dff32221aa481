#include "converter/document/conversion_settings.h"

#include "converter/application/engine_start.h"
#include "engine/zv_api.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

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
    }
    texturePaths_ = {(programFolder / "Texturen").string()};
    HandPathsToEngine(texturePaths_);
    return std::nullopt;
}

void CConversionSettings::Shutdown() {
    if (profile_ != nullptr) {
        for (std::uint32_t kind = 0; kind < kConversionKindCount; ++kind) {
            SaveWriteParams(*profile_, static_cast<ConversionKind>(kind), params_[kind]);
        }
        profile_ = nullptr;
    }
    if (started_) {
        StopEngine();
        started_ = false;
    }
}

void CConversionSettings::SetTexturePaths(const std::vector<std::string>& paths) {
    if (paths == texturePaths_) {
        return;
    }
    texturePaths_ = paths;
    HandPathsToEngine(texturePaths_);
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
