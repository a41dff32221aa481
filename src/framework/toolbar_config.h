#pragma once
// The toolbar configuration file (".tbc"): the user's arrangement of toolbars, the visibility of
// the frame's bars, customised menus and small chunks of other windows, kept per user, language
// and mode. Little-endian throughout:
//
//   magic F1 04 91 F7, version 3
//   blocks {u32 tag, u32 length, bytes}: 40 bar visibility, 50 user block, 70 menu block,
//           100 user chunks, in that order, each only with content (70 always)
//   placement section: u32 90, u32 version 2, then records up to the end:
//           u16 toolbar id (0 ends), u32 checksum, u16 dock bar id (0xFFFF floating),
//           4 x i16 rectangle, 3 x u16 entry counts, entries {u16 source bar, u16 item,
//           i16 x, i16 y}
//
// The parsers take bytes from outside: every length and count is checked against the bytes
// left. A block longer than the rest of the file ends the reading; a menu layout whose text
// number is outside 1..count is skipped; the menu tree's node counts are bounded by the bytes
// left and its depth by 32 levels.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/toolbar_manager.h"

namespace framework {

inline constexpr std::uint32_t kTbcMagic = 0xF79104F1;
inline constexpr std::uint32_t kTbcVersion = 3;
inline constexpr std::uint32_t kTbcBarVisibility = 40;
inline constexpr std::uint32_t kTbcUserBlock = 50;
inline constexpr std::uint32_t kTbcMenuBlock = 70;
inline constexpr std::uint32_t kTbcUserChunks = 100;
inline constexpr std::uint32_t kTbcPlacements = 90;
inline constexpr std::uint32_t kTbcPlacementVersion = 2;
inline constexpr std::uint32_t kMenuBlockMagic = 0x69123188;
// The selector-bar layout mask's key in the bar visibility block.
inline constexpr std::uint32_t kSelectorLayoutMaskKey = 2091;

struct TbcPlacementRecord {
    std::uint16_t toolbarId = 0;
    std::uint32_t checksum = 0;
    std::uint16_t dockBarId = 0;
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
    std::vector<ToolPlacement> buttons, controls, imageItems;
};

struct TbcFile {
    bool recognised = false;  // magic and version matched
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> blocks;
    bool hasPlacementSection = false;
    bool placementVersionOk = true;
    // Records as read; a record whose bar is unknown ends the list when applied.
    std::vector<TbcPlacementRecord> records;
};

// Reads the bytes of a configuration file. Reading stops at a block longer than what is left,
// at an unknown tag and at a cut-off record; what was read before stays.
TbcFile ParseTbc(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> WriteTbc(const TbcFile& file);

// The menu block.
struct MenuRename {
    std::uint32_t itemKey = 0;
    std::uint32_t textNumber = 0;  // 1.. into the texts; 0 for a removal
    bool removed = false;
};
struct MenuNode {
    std::uint32_t itemKey = 0;
    std::vector<MenuNode> children;
};
struct MenuLayoutRecord {
    std::uint32_t layoutId = 0;
    std::uint32_t checksum = 0;
    std::vector<MenuRename> renames;
    std::vector<MenuNode> tree;  // empty: the structure is unchanged
};
struct MenuBlock {
    std::vector<std::string> texts;
    std::vector<MenuLayoutRecord> layouts;  // layouts whose text numbers were all in range
};
std::optional<MenuBlock> ParseMenuBlock(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> WriteMenuBlock(const MenuBlock& block);

// User chunks {u32 first key, u32 second key, u32 length, bytes}; a chunk longer than the
// rest ends the list.
struct UserChunk {
    std::uint32_t firstKey = 0, secondKey = 0;
    std::span<const std::uint8_t> bytes;
};
std::vector<UserChunk> ParseUserChunks(std::span<const std::uint8_t> bytes);

}  // namespace framework
