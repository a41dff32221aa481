#pragma once
// A toolbar's description, as its "ZFTOOLBAR" resource gives it, and the parser of that resource.
//
// The resource is a run of little-endian 16-bit words; a double word is two words, high word
// first. A 16-word header, a list of header entries and then typed records until the end:
//
//   header  words 0-1 flags, 2 direction, 3-5 text colour (low bytes r g b), 6 font face string,
//           7 normal font weight, 8-10 checked text colour, 11 checked font weight,
//           12-13 layout mask, 14-15 reserved
//   list    short form: {id, value(2)} until id 0
//           long form (word 16 = 0xFFFF, word 17 = 1, word 18 the grid step):
//           {id, a, b, value(2)} until id 0
//   records type word first:
//           0, 60000, 60001     simple button (23 words: images of the states 7, 0 and 4)
//           4, 60002..60005     button with eight states (38 words)
//           1                   child control (11 words)
//           2, 3                image item (11 words; 3 keeps its given place)
//           5                   gradient fill (13 words)
//           6                   image set: id and eight images (10 words)
//           7                   image set of eight {image, x, y} (18 words)
//
// What each field becomes on the bar (docs/toolbar-resources.md tells the same in prose):
//
//   resource field                   description field        toolbar (CZFToolbar)
//   flags                            flags                    bar flags (0x1 wraps, 0x2 every
//                                                             item in every mode, 0x8, 0x10, 0x40)
//   header value 1                   headerValues[0]          layout direction (0, 1, 2)
//   colour 1                         headerValues[1]          normal text brush (disabled: c/2+128)
//   header value 2                   headerValues[2]          font face string id (0: 2124)
//   header value 3                   headerValues[3]          normal font weight (0: 400)
//   colour 2                         headerValues[4]          checked text brush
//   header value 4                   headerValues[5]          checked font weight (0: 700)
//   layout mask                      layoutMask               manager: layouts that show the bar
//   reserved                         reserved                 nothing
//   long-form word 18                extendedValue            grid step (0: no grid)
//   header entry {id, a, b, value}   headerEntries            background set {tile image id,
//                                                             first-tile id, end id, mode mask}
//   button double word 1             buttons[].style          style (ZFTBS_...)
//   button double word 2             buttons[].modeMask       mode mask
//   button double word 3             buttons[].parameter      parameter
//   button flag byte                 buttons[].bracket        bracket (runs, drop-down sub-menus)
//   button rectangle 1               buttons[].textRect       text rectangle
//   button signed bytes              buttons[].pressedOffset  pressed text offset (dx, dy)
//   button rectangle 2               buttons[].hitRect        hit rectangle (empty: alpha mask)
//   button two values                buttons[].imageSets      background set, overlay set
//   button default x, y              buttons[].defaultX/Y     position along the strip
//   button states {image, a, b}      buttons[].states         state images and their offsets
//   check kind (from the type)       buttons[].checkKind      kept; the bar does not read it
//   manager's check-group number     (AddToolBar)             radio group
//   control {id, rect, dw1, dw2, v}  controls                 id, rectangle, mode mask,
//                                                             parameter; v is kept
//   image item {id, rect, dw1, dw2}  imageItems               image id, rectangle, mode mask,
//                                                             parameter; type 3: flag bit 0
//   colour entry {id, flags, four    colours                  gradient fill {direction, margins
//     values, colour 1, 2, value}                             l t r b, colour 1, 2, mode mask}
//   image set / image triple set     imageSets, tripleSets    backgrounds and overlays of the
//                                                             buttons' state images

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace framework {

struct ToolRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ToolRect&) const = default;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// One drawing state's picture: an image id and its offset (the small values a and b).
struct ToolStateImage {
    std::uint32_t imageId = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const ToolStateImage&) const = default;
};

inline constexpr int kToolStateCount = 8;
using ToolStateImages = std::array<ToolStateImage, kToolStateCount>;

// Check kinds of button records, by record type.
inline constexpr std::uint8_t kCheckKindNone = 0;

struct ToolDescButton {
    std::uint32_t command = 0;
    ToolStateImages states{};
    std::array<std::uint32_t, 2> imageSets{};
    std::int32_t defaultX = 0, defaultY = 0;
    ToolRect textRect;
    std::array<std::int32_t, 2> pressedOffset{};
    ToolRect hitRect;
    std::uint32_t style = 0;
    std::uint32_t modeMask = 0;
    std::uint32_t parameter = 0;
    std::uint8_t bracket = 0;
    std::uint8_t checkKind = kCheckKindNone;
};

struct ToolDescControl {
    std::uint32_t id = 0;
    ToolRect rect;
    std::uint32_t modeMask = 0;
    std::uint32_t parameter = 0;
    std::uint32_t value = 0;
};

struct ToolDescImageItem {
    std::uint32_t id = 0;
    ToolRect rect;
    std::uint32_t modeMask = 0;
    std::uint32_t parameter = 0;
    std::uint32_t value = 0;
    bool keepsPlace = false;  // type 3
};

// A background set of the bar (a header entry).
struct ToolDescHeaderEntry {
    std::uint32_t tileImage = 0;
    std::uint32_t firstTileImage = 0;
    std::uint32_t endImage = 0;
    std::uint32_t modeMask = 0;
};

// A gradient fill (a colour entry). Colours are 0xAARRGGBB.
struct ToolDescColourEntry {
    std::uint32_t direction = 0;
    std::uint32_t flags = 0;
    std::array<std::int32_t, 4> margins{};  // left, top, right, bottom
    std::uint32_t colour1 = 0;
    std::uint32_t colour2 = 0;
    std::uint32_t modeMask = 0;
};

struct ToolDescImageSet {
    std::uint16_t id = 0;
    std::array<std::uint32_t, kToolStateCount> images{};
};

struct ToolDescImageTripleSet {
    std::uint16_t id = 0;
    ToolStateImages images{};
};

// Indexes into CZFToolBarDesc::headerValues.
enum ToolHeaderValue : int {
    kHeaderDirection = 0,
    kHeaderTextColour = 1,
    kHeaderFontFace = 2,
    kHeaderNormalWeight = 3,
    kHeaderCheckedTextColour = 4,
    kHeaderCheckedWeight = 5,
};

struct CZFToolBarDesc {
    std::uint32_t flags = 0;
    std::uint32_t layoutMask = 0;
    std::uint32_t reserved = 0;
    // Direction, colour 1 (0xFFRRGGBB), face, weight, colour 2, weight: see ToolHeaderValue.
    std::array<std::uint32_t, 6> headerValues{};
    std::uint32_t extendedValue = 0;
    std::vector<ToolDescHeaderEntry> headerEntries;
    std::vector<ToolDescColourEntry> colours;
    std::vector<ToolDescImageSet> imageSets;
    std::vector<ToolDescImageTripleSet> tripleSets;
    std::vector<ToolDescButton> buttons;
    std::vector<ToolDescControl> controls;
    std::vector<ToolDescImageItem> imageItems;
};

// Parses a resource into the description. False for fewer than 16 words, a long-form list whose
// second word is not 1, an entry or record cut off by the end, or an unknown record type; what
// was read before stays in the description, which the caller then discards. A colour entry's
// system colours are the window system's palette colours, fully opaque.
bool ParseToolBarResource(std::span<const std::uint8_t> bytes, CZFToolBarDesc& desc);

// The "ZFTOOLBAR" resource with the id, from the application's resources (the resource pack
// first) or the program's built-in ones; nothing is read without it.
bool ZFLoadToolBarResource(std::uint32_t id, CZFToolBarDesc& desc);
bool ZFToolBarResourceExists(std::uint32_t id);

}  // namespace framework
