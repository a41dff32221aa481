#pragma once
// The state that the material selector's dialog shares with its pages: what the description
// holds, put the way the pages show it (slot on/off flags, the packed diffuse colour, the
// placements of the texture transforms), and the template values, which stay out of the
// description while the dialog runs so that the preview shows the material without them.
//
// The selector numbers its texture slots 0 texture, 1 bump map, 2 reflection map, 3 object
// texture. Every page reaches the description's fields of a slot through SlotFieldsOf, never
// through another numbering.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/resources/material_desc.h"

namespace database {
class CZDBDatabase;
}
namespace zoruvis {
class zoru3DViewerImpl;
}
namespace ui {
class Window;
}

namespace matselector {

// The object texture's name is a model file or a reference to an object of the object library.
enum class TextureSlot : std::uint8_t {
    kTexture = 0,
    kBumpMap = 1,
    kReflectionMap = 2,
    kObjectTexture = 3
};
inline constexpr std::size_t kEditedSlotCount = 4;

// The description's fields of one texture slot.
struct SlotFields {
    std::optional<std::string> MaterialDesc::*name;
    TexTransformBlock MaterialDesc::*block;
    bool MaterialDesc::*stageSettings;  // the block is in use
};
const SlotFields& SlotFieldsOf(TextureSlot slot);

// Bits of the page mask.
enum PageMaskBit : std::uint32_t {
    kPageMirror = 0x1,
    kPageReflectionMap = 0x2,
    kPageBumpMap = 0x4,
    kPageObjectMode = 0x8,
    kPageExtraFlag = 0x100,
    kPageObjectTexture = 0x200,
};

// The start modes of the template flag.
enum StartMode : std::int32_t {
    kStartClearsTemplate = 0,
    kStartKeepsTemplate = 1,
    kStartSetsTemplate = 2,
};

// A texture transform as the transform page shows it.
struct TexturePlacement {
    float scaleX = 1;
    float scaleY = 1;
    float offsetX = 0;
    float offsetY = 0;
    float rotation = 0;  // radians
};

// The object texture's transform as its page shows it: placed in space.
struct ObjectTexturePlacement {
    float scaleX = 1;
    float scaleY = 1;
    float offsetX = 0;
    float offsetY = 0;
    float offsetZ = 0;
    float firstAngle = 0;  // radians
    float secondAngle = 0;
};

struct SlotEditState {
    bool present = false;
    bool effectsOn = false;
    std::int32_t effectKind = 0;
    std::string name;         // as it goes into the description
    std::string displayName;  // the database's text of a reference, else the name
    TexturePlacement placement;
};

// What the pages ask of the dialog after a change.
class SelectorHost {
  public:
    // Makes the bands of the slots that are on available; `changed` is repainted at once.
    virtual void UpdatePageAvailability(ui::Window* changed) = 0;
    // Shows the description on the preview (and the caller's objects).
    virtual void ApplyMaterialToPreview() = 0;
    // The bands again, after the object mode changed their labels.
    virtual void RebuildBands() = 0;
    // The preview scene again, after the mirror flag changed what it shows.
    virtual void RebuildPreviewScene() = 0;

  protected:
    ~SelectorHost() = default;
};

struct MatSelectorEditState {
    MaterialDesc* desc = nullptr;
    SelectorHost* host = nullptr;
    database::CZDBDatabase* database = nullptr;
    std::array<SlotEditState, kEditedSlotCount> slots{};
    ObjectTexturePlacement objectPlacement;
    // Set for a description with a name; pictures saved to the library are drawn on the
    // material's own preview model while it is set (a host's general page may switch it).
    bool namePresent = false;
    std::uint8_t ambientOn = 0;
    std::uint8_t emissiveOn = 0;
    std::uint8_t specularOn = 0;
    bool bumpFromTexture = false;
    std::uint32_t diffusePacked = 0;  // 0xAARRGGBB
    float opacity = 1;
    std::array<std::int32_t, kTemplateRuleCount> templateValues{};
    std::string materialName;
    std::uint32_t pageMask = 0;
    std::int32_t startMode = kStartKeepsTemplate;
    bool namedMode = false;

    SlotEditState& Slot(TextureSlot slot) { return slots[static_cast<std::size_t>(slot)]; }
};

// An ambient, emissive or specular colour counts as switched on unless it is black.
bool ColourIsOn(const ColourF& colour);
// The library's text for a reference to one of its objects; the name itself for a file or an
// unknown reference.
std::string SlotDisplayName(database::CZDBDatabase* database, const std::string& name);
// A colour channel as a byte: truncated toward zero, masked to 8 bits.
std::uint8_t ChannelByte(float value);
// The slot flags, colour switches, packed diffuse colour, opacity, names and placements from
// the description. Display names of references come from the database when one is given.
void LoadEditState(MatSelectorEditState& state);
// The edit state's packed diffuse colour from the description's diffuse colour.
void PackDiffuseColor(MatSelectorEditState& state);
// A slot's block is in use unless its effects are off, its point filter is off, its matrix is
// exactly the identity and both address modes wrap.
void ApplyStageSettingsRule(MatSelectorEditState& state, TextureSlot slot);
// Writes the names of the three image slots that are on into the description (and the
// bump-from-texture flag); slots that are off lose their names. The object texture's name is
// the object texture page's.
void WriteSlotNames(MatSelectorEditState& state);

}  // namespace matselector
