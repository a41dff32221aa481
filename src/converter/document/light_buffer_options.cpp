#include "converter/document/light_buffer_options.h"

#include <algorithm>

#include "platform/base/profile.h"

namespace converter {

namespace {

constexpr const char* kSection = "Light Buf Options";
constexpr float kThousandths = 1000.0f;

// A value of 0 to 1 stored in thousandths. The stored integer counts as unsigned, so a damaged
// -1 would read as four million: it is held to the range.
float ReadThousandths(const base::Profile& profile, const char* key, float current) {
    const int fallback = static_cast<int>(current * kThousandths);
    const auto stored = static_cast<std::uint32_t>(profile.GetInt(kSection, key, fallback));
    return std::clamp(static_cast<float>(stored) / kThousandths, 0.0f, 1.0f);
}

}  // namespace

void LoadLightBufferOptions(const base::Profile* profile, ZVLightBufferOptions& options,
                            std::uint32_t& flags) {
    ZVInitLightBufferOptions(&options);
    flags = 0;
    if (profile == nullptr) {
        return;
    }
    const auto read = [&](const char* key, std::uint32_t current) {
        return static_cast<std::uint32_t>(
            profile->GetInt(kSection, key, static_cast<int>(current)));
    };
    flags = read("Flags", flags);
    options.onWhat = read("OnWhat", options.onWhat);
    options.resolution = read("Resolution", options.resolution);
    options.ambientOcclusion = read("Ambient Occlusion", options.ambientOcclusion) != 0 ? 1 : 0;
    options.intensity = ReadThousandths(*profile, "Intensity", options.intensity);
    options.ambientIntensity =
        ReadThousandths(*profile, "Ambient Intensity", options.ambientIntensity);
}

}  // namespace converter
