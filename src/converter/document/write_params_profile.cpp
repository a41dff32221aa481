#include "converter/document/write_params_profile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/profile.h"

namespace converter {

namespace {

using database::p3d::TextureHiding;
using database::p3d::WriteParams;

constexpr float kLowestGeometryThreshold = 0.0f;
constexpr float kHighestGeometryThreshold = 100.0f;
constexpr float kLowestCreaseAngle = 0.17453292f;  // 10 degrees
constexpr float kHighestCreaseAngle = 2.0943952f;  // 120 degrees
constexpr std::uint32_t kHighestCreaseOption = 2;

std::string KeyOf(ConversionKind kind, const char* name) {
    switch (kind) {
        case ConversionKind::SingleObject:
            return std::string("SingleObject.") + name;
        case ConversionKind::Directory:
            return std::string("Directory.") + name;
        case ConversionKind::Default:
            break;
    }
    return name;
}

// One stored field: how it is read from text into the record and written back.
struct FloatField {
    const char* key;
    float WriteParams::*field;
    float lowest;
    float highest;
};
struct CountField {
    const char* key;
    std::uint32_t WriteParams::*field;
    std::uint32_t lowest;
    std::uint32_t highest;
};
struct SwitchField {
    const char* key;
    bool WriteParams::*field;
};

// Numbers never pass through the locale: the shortest text that reads back the same float.
std::string FloatText(float value) {
    char text[32];
    const auto [end, error] = std::to_chars(std::begin(text), std::end(text), value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

std::optional<float> ParseFloat(const std::string& text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::uint32_t ReadCount(const base::Profile& profile, const std::string& key, std::uint32_t current,
                        std::uint32_t lowest, std::uint32_t highest) {
    const int stored = profile.GetInt(kWriteParamsSection, key, static_cast<int>(current));
    const auto clamped = std::clamp<long long>(stored, lowest, highest);
    return static_cast<std::uint32_t>(clamped);
}

struct StoredFields {
    std::vector<CountField> counts;
    std::vector<SwitchField> switches;
    std::vector<FloatField> floats;
};

// Every kept field with its range; the limits are those of the option dialogs.
const StoredFields& Fields() {
    static const StoredFields fields = [] {
        const database::p3d::WriteParamLimits limits = database::p3d::MakeWriteParamLimits();
        const WriteParams& low = limits.lowest;
        const WriteParams& high = limits.highest;
        StoredFields made;
        made.counts = {
            {"XYZBitCnt", &WriteParams::positionBits, low.positionBits, high.positionBits},
            {"BlendWBitCnt", &WriteParams::blendWeightBits, low.blendWeightBits,
             high.blendWeightBits},
            {"UVBitCnt", &WriteParams::textureBits, low.textureBits, high.textureBits},
            {"SharpEdgeOpt", &WriteParams::creaseAngleOn, 0, kHighestCreaseOption},
        };
        made.switches = {
            {"IgnoreUntexturedUVs", &WriteParams::ignoreUntexturedUvs},
            {"NonLocalDrivePathsAbs", &WriteParams::nonLocalPathsAbsolute},
            {"FavorSmallSize", &WriteParams::favorSmallSize},
        };
        made.floats = {
            {"jpegCompression", &WriteParams::textureQuality, low.textureQuality,
             high.textureQuality},
            {"geoSizeIncThreshold", &WriteParams::geometrySizeThreshold, kLowestGeometryThreshold,
             kHighestGeometryThreshold},
            {"SharpEdgeThreshold", &WriteParams::creaseAngle, kLowestCreaseAngle,
             kHighestCreaseAngle},
        };
        return made;
    }();
    return fields;
}

constexpr char kValidKey[] = "valid";
constexpr char kTextureHidingKey[] = "TextureHideOpts";

}  // namespace

void LoadWriteParams(const base::Profile& profile, ConversionKind kind, WriteParams& params) {
    for (const CountField& count : Fields().counts) {
        params.*count.field = ReadCount(profile, KeyOf(kind, count.key), params.*count.field,
                                        count.lowest, count.highest);
    }
    for (const SwitchField& item : Fields().switches) {
        const int current = params.*item.field ? 1 : 0;
        params.*item.field =
            profile.GetInt(kWriteParamsSection, KeyOf(kind, item.key), current) != 0;
    }
    for (const FloatField& item : Fields().floats) {
        const auto text = profile.GetString(kWriteParamsSection, KeyOf(kind, item.key));
        const auto value = text ? ParseFloat(*text) : std::nullopt;
        if (value && !std::isnan(*value)) {
            params.*item.field = std::clamp(*value, item.lowest, item.highest);
        }
    }
    const auto hiding = ReadCount(profile, KeyOf(kind, kTextureHidingKey),
                                  static_cast<std::uint32_t>(params.textureHiding),
                                  static_cast<std::uint32_t>(TextureHiding::None),
                                  static_cast<std::uint32_t>(TextureHiding::WholePaths));
    params.textureHiding = static_cast<TextureHiding>(hiding);
    const int currentValid = static_cast<int>(params.valid & kStoredValidBits);
    const auto storedValid = static_cast<std::uint32_t>(
        profile.GetInt(kWriteParamsSection, KeyOf(kind, kValidKey), currentValid));
    params.valid = (params.valid & ~kStoredValidBits) | (storedValid & kStoredValidBits);
}

bool SaveWriteParams(base::Profile& profile, ConversionKind kind, const WriteParams& params) {
    const auto setInt = [&](const char* key, std::uint32_t value) {
        return profile.SetInt(kWriteParamsSection, KeyOf(kind, key), static_cast<int>(value));
    };
    bool ok = true;
    for (const CountField& count : Fields().counts) {
        ok &= setInt(count.key, params.*count.field);
    }
    for (const SwitchField& item : Fields().switches) {
        ok &= setInt(item.key, params.*item.field ? 1 : 0);
    }
    for (const FloatField& item : Fields().floats) {
        ok &= profile.SetString(kWriteParamsSection, KeyOf(kind, item.key),
                                FloatText(params.*item.field));
    }
    ok &= setInt(kTextureHidingKey, static_cast<std::uint32_t>(params.textureHiding));
    ok &= setInt(kValidKey, params.valid & kStoredValidBits);
    return ok;
}

}  // namespace converter
