#pragma once
// The settings that steer writing a container: geometry precision, texture quality and size
// limits, texture-name hiding and the optional scene sections. A field whose bit in `valid` is
// clear counts as 0 (bit counts, crease angle) or takes its built-in value (quality 0.1).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/p3d/record_decoders.h"
#include "database/p3d/texture_exchange.h"
#include "database/p3d/texture_names.h"
#include "engine/resources/background_blob.h"

class Light_;
class Material_;

namespace database::p3d {

// One view of the scene that travels with model 0: twenty words after its name. The writer
// derives its floats from two points and two angles (f32 words at the places below); what the
// other words hold is the caller's and is copied as it stands.
struct ViewItem {
    std::string name;
    std::array<std::uint32_t, 21> words{};  // word 0 stands for the name and is not written
};
inline constexpr std::size_t kViewFirstPoint = 1;  // three words
inline constexpr std::size_t kViewSecondPoint = 4;
inline constexpr std::size_t kViewFirstAngle = 10;
inline constexpr std::size_t kViewSecondAngle = 11;
inline constexpr std::size_t kViewFullRecordWords = 15;  // words 1 to 15

// The same derived floats come from the caller's 40-byte extra block: two points and an angle.
inline constexpr std::size_t kExtraFirstPoint = 0;
inline constexpr std::size_t kExtraSecondPoint = 3;
inline constexpr std::size_t kExtraAngle = 9;
struct ViewItems {
    std::vector<ViewItem> items;
    bool fullRecords = false;  // 15 words per item instead of 8 derived floats
    bool plainNames = false;   // names zero-terminated instead of framed
};

// A value and eight texts that travel with model 0, tagged with the user's language.
struct Captions {
    float value = 0;
    std::array<std::string, 8> texts;
};

// An item of the 76-byte table: its material is written as a material set of its own.
struct Item76 {
    std::array<float, 4> head{};
    Material_* material = nullptr;  // not owned
    float value = 0;
    std::array<std::uint32_t, 12> words{};
    float tail = 0;
    std::array<std::uint8_t, 7> flags{};
};
// An item of the 36-byte table: nine words and a material.
struct Item36 {
    std::array<std::uint32_t, 9> words{};
    Material_* material = nullptr;  // not owned
};

namespace valid_bits {
inline constexpr std::uint32_t kPositionBits = 0x1;
inline constexpr std::uint32_t kBlendWeightBits = 0x2;
inline constexpr std::uint32_t kTextureBits = 0x4;
inline constexpr std::uint32_t kIgnoreUntexturedUvs = 0x8;
inline constexpr std::uint32_t kTextureQuality = 0x10;
inline constexpr std::uint32_t kNetworkPaths = 0x20;
inline constexpr std::uint32_t kGeometrySizeThreshold = 0x40;
inline constexpr std::uint32_t kCreaseAngle = 0x80;
inline constexpr std::uint32_t kExtraEntry = 0x100;
inline constexpr std::uint32_t kViewItems = 0x200;
inline constexpr std::uint32_t kBackground = 0x4000;
inline constexpr std::uint32_t kCaptions = 0x8000;
inline constexpr std::uint32_t kLightGroups = 0x10000;
inline constexpr std::uint32_t kLightBufferOptions = 0x20000;
inline constexpr std::uint32_t kValueList = 0x40000;
}  // namespace valid_bits

struct WriteParams {
    std::uint32_t positionBits = 12;
    std::uint32_t blendWeightBits = 10;
    std::uint32_t textureBits = 10;
    bool ignoreUntexturedUvs = false;
    bool nonLocalPathsAbsolute = false;
    bool favorSmallSize = false;
    float textureQuality = kDefaultTextureQuality;
    float geometrySizeThreshold = 3.0f;  // percent that compression must save
    float creaseAngle = 0.5235988f;
    std::uint32_t creaseAngleOn = 0;
    std::uint32_t valid = 0;
    TextureHiding textureHiding = TextureHiding::None;

    // Asked for a texture beyond the limits; empty writes every size. With `readTextureSource`
    // the source file of a texture whose bytes the engine did not keep is read.
    ConfirmOversizeTexture confirmOversize;
    ReadTextureSource readTextureSource;
    TextureSizeLimits limits;

    // Scene sections written when their bit is set. The background's images travel as texture
    // records under names made for the write.
    std::array<std::uint8_t, 40> extraEntry{};
    bool extraEntryOn = false;
    const ViewItems* viewItems = nullptr;
    const BackgroundSettings* background = nullptr;
    const Captions* captions = nullptr;
    std::vector<std::vector<Light_*>> lightGroups;  // not owned
    std::optional<LightBufferOptionsRecord> lightBufferOptions;
    std::vector<std::uint32_t> valueList;
    // The item tables, written whenever they hold items.
    std::uint32_t items76CallerValue = 0;  // carried in the table's head for the caller
    std::vector<Item76> items76;
    std::vector<Item36> items36;

    // After a successful write: the texture-name replacer of the last material set written,
    // with which the caller can map its own materials' names in the same way; and the texture
    // files on network shares, one per share (appended to the list). A network path is made
    // relative to its share, and so left out, when bit kNetworkPaths is set and
    // `nonLocalPathsAbsolute` is not. Null asks for neither.
    std::unique_ptr<MaterialNameReplacer>* replacerOut = nullptr;
    std::vector<std::string>* networkTexturePaths = nullptr;

    // The geometry settings as the encoder takes them.
    std::uint32_t EffectivePositionBits() const;
    std::uint32_t EffectiveBlendWeightBits() const;
    std::uint32_t EffectiveTextureBits() const;
    float EffectiveCreaseAngle() const;
    float EffectiveTextureQuality() const;
};

// The lower and upper limits of the geometry and texture option dialogs.
struct WriteParamLimits {
    WriteParams lowest;
    WriteParams highest;
};
WriteParamLimits MakeWriteParamLimits();

// The progress of a write, 0 to 1; false cancels it.
using WriteProgress = std::function<bool(float)>;

}  // namespace database::p3d
