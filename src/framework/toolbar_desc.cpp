#include "framework/toolbar_desc.h"

#include <QApplication>
#include <QPalette>
#include <array>
#include <optional>

#include "framework/app.h"
#include "platform/base/byte_reader.h"
#include "platform/ui/resources.h"

namespace framework {

namespace {

constexpr std::size_t kHeaderWords = 16;
constexpr std::uint16_t kLongListMark = 0xFFFF;
constexpr std::uint16_t kLongListVersion = 1;
constexpr std::string_view kResourceType = "ZFTOOLBAR";

// Record types and their lengths in words, the type word included.
enum RecordType : std::uint16_t {
    kSimpleButton = 0,
    kControl = 1,
    kImageItem = 2,
    kFixedImageItem = 3,
    kStateButton = 4,
    kColourEntry = 5,
    kImageSet = 6,
    kImageTripleSet = 7,
};

struct RecordShape {
    std::uint16_t type;
    std::size_t words;
    std::uint8_t checkKind;
};
constexpr std::array<RecordShape, 14> kRecordShapes{{
    {kSimpleButton, 23, 0},
    {60000, 23, 2},
    {60001, 23, 1},
    {kStateButton, 38, 0},
    {60002, 38, 2},
    {60003, 38, 1},
    {60004, 38, 8},
    {60005, 38, 4},
    {kControl, 11, 0},
    {kImageItem, 11, 0},
    {kFixedImageItem, 11, 0},
    {kColourEntry, 13, 0},
    {kImageSet, 10, 0},
    {kImageTripleSet, 18, 0},
}};

// The window system's colours by their classic index, as the palette gives them.
QColor SystemColour(std::uint32_t index) {
    struct Row {
        std::uint32_t index;
        QPalette::ColorRole role;
        QPalette::ColorGroup group;
    };
    static constexpr std::array<Row, 16> kRows{{
        {0, QPalette::Mid, QPalette::Active},               // scroll bar
        {1, QPalette::Window, QPalette::Active},            // desktop
        {2, QPalette::Highlight, QPalette::Active},         // active caption
        {3, QPalette::Mid, QPalette::Inactive},             // inactive caption
        {4, QPalette::Window, QPalette::Active},            // menu
        {5, QPalette::Base, QPalette::Active},              // window
        {6, QPalette::Shadow, QPalette::Active},            // window frame
        {7, QPalette::WindowText, QPalette::Active},        // menu text
        {8, QPalette::Text, QPalette::Active},              // window text
        {9, QPalette::HighlightedText, QPalette::Active},   // caption text
        {13, QPalette::Highlight, QPalette::Active},        // highlight
        {14, QPalette::HighlightedText, QPalette::Active},  // highlighted text
        {15, QPalette::Button, QPalette::Active},           // face
        {16, QPalette::Dark, QPalette::Active},             // shadow
        {17, QPalette::WindowText, QPalette::Disabled},     // grey text
        {18, QPalette::ButtonText, QPalette::Active},       // button text
    }};
    const QPalette palette = QApplication::palette();
    for (const Row& row : kRows) {
        if (row.index == index) {
            return palette.color(row.group, row.role);
        }
    }
    return palette.color(QPalette::Light);
}

std::uint32_t Argb(const QColor& c) {
    return 0xFF000000u | (static_cast<std::uint32_t>(c.red()) << 16) |
           (static_cast<std::uint32_t>(c.green()) << 8) | static_cast<std::uint32_t>(c.blue());
}

// A cursor over the words of the resource.
class WordReader {
  public:
    explicit WordReader(std::span<const std::uint8_t> bytes)
        : reader_(bytes.first(bytes.size() / 2 * 2)) {}
    std::size_t Left() const { return reader_.remaining() / 2; }
    std::uint16_t Word() { return reader_.U16(); }
    std::uint16_t PeekWord() const {
        base::ByteReader copy = reader_;
        return copy.U16();
    }
    std::uint32_t Double() {
        const std::uint32_t high = Word();
        return (high << 16) | Word();
    }
    std::int32_t Signed() { return static_cast<std::int16_t>(Word()); }
    ToolRect Rect() {
        const std::int32_t x = Signed(), y = Signed(), w = Signed(), h = Signed();
        return {x, y, x + w, y + h};
    }
    std::array<std::int32_t, 2> SignedBytes() {
        const std::uint16_t w = Word();
        return {static_cast<std::int8_t>(w & 0xFF), static_cast<std::int8_t>(w >> 8)};
    }
    std::uint32_t Colour() {
        const std::uint16_t r = Word(), g = Word(), b = Word();
        return 0xFF000000u | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
    }

  private:
    base::ByteReader reader_;
};

void ReadHeader(WordReader& in, CZFToolBarDesc& desc) {
    auto& values = desc.headerValues;
    desc.flags = in.Double();
    values[kHeaderDirection] = in.Word();
    values[kHeaderTextColour] = in.Colour();
    values[kHeaderFontFace] = in.Word();
    values[kHeaderNormalWeight] = in.Word();
    values[kHeaderCheckedTextColour] = in.Colour();
    values[kHeaderCheckedWeight] = in.Word();
    desc.layoutMask = in.Double();
    desc.reserved = in.Double();
}

bool ReadHeaderList(WordReader& in, CZFToolBarDesc& desc) {
    if (in.Left() == 0) {
        return true;
    }
    const bool longForm = in.PeekWord() == kLongListMark;
    if (longForm) {
        if (in.Left() < 3) {
            return false;
        }
        in.Word();
        if (in.Word() != kLongListVersion) {
            return false;
        }
        desc.extendedValue = in.Word();
    }
    const std::size_t entryWords = longForm ? 5 : 3;
    while (in.Left() > 0) {
        if (in.PeekWord() == 0) {
            in.Word();
            return true;
        }
        if (in.Left() < entryWords) {
            return false;
        }
        ToolDescHeaderEntry entry;
        entry.tileImage = in.Word();
        if (longForm) {
            entry.firstTileImage = in.Word();
            entry.endImage = in.Word();
        }
        entry.modeMask = in.Double();
        desc.headerEntries.push_back(entry);
    }
    return true;
}

void ReadButtonTail(WordReader& in, ToolDescButton& b) {
    b.defaultX = in.Signed();
    b.defaultY = in.Signed();
    b.textRect = in.Rect();
    b.pressedOffset = in.SignedBytes();
    b.hitRect = in.Rect();
    b.style = in.Double();
    b.modeMask = in.Double();
    b.parameter = in.Double();
    b.bracket = static_cast<std::uint8_t>(in.Word() & 0xFF);
}

void ReadSimpleButton(WordReader& in, ToolDescButton& b) {
    b.command = in.Word();
    b.states[7].imageId = in.Word();
    b.states[0].imageId = in.Word();
    b.states[4].imageId = in.Word();
    ReadButtonTail(in, b);
}

void ReadStateButton(WordReader& in, ToolDescButton& b) {
    b.command = in.Word();
    b.imageSets[0] = in.Word();
    b.imageSets[1] = in.Word();
    for (ToolStateImage& s : b.states) {
        const std::uint16_t offsets = in.Word();
        s.x = offsets & 0xFF;
        s.y = offsets >> 8;
    }
    for (ToolStateImage& s : b.states) {
        s.imageId = in.Word();
    }
    ReadButtonTail(in, b);
}

ToolDescImageItem ReadItem(WordReader& in) {
    ToolDescImageItem item;
    item.id = in.Word();
    item.rect = in.Rect();
    item.modeMask = in.Double();
    item.parameter = in.Double();
    item.value = in.Word();
    return item;
}

std::uint32_t ReadEntryColour(WordReader& in, bool system) {
    const std::uint16_t first = in.Word(), second = in.Word();
    if (system) {
        return Argb(SystemColour((static_cast<std::uint32_t>(first) << 16) | second));
    }
    return (static_cast<std::uint32_t>(first >> 8) << 24) | ((first & 0xFFu) << 16) |
           (static_cast<std::uint32_t>(second >> 8) << 8) | (second & 0xFFu);
}

void ReadColourEntry(WordReader& in, CZFToolBarDesc& desc) {
    ToolDescColourEntry entry;
    entry.direction = in.Word();
    entry.flags = in.Word();
    for (std::int32_t& m : entry.margins) {
        m = in.Signed();
    }
    entry.colour1 = ReadEntryColour(in, (entry.flags & 1) != 0);
    entry.colour2 = ReadEntryColour(in, (entry.flags & 2) != 0);
    entry.modeMask = in.Double();
    desc.colours.push_back(entry);
}

void ReadImageSet(WordReader& in, CZFToolBarDesc& desc, bool triples) {
    const std::uint16_t id = in.Word();
    if (!triples) {
        ToolDescImageSet set{id, {}};
        for (std::uint32_t& image : set.images) {
            image = in.Word();
        }
        desc.imageSets.push_back(set);
        return;
    }
    ToolDescImageTripleSet set{id, {}};
    for (ToolStateImage& s : set.images) {
        const std::uint16_t offsets = in.Word();
        s.x = offsets & 0xFF;
        s.y = offsets >> 8;
    }
    for (ToolStateImage& s : set.images) {
        s.imageId = in.Word();
    }
    desc.tripleSets.push_back(set);
}

void ReadRecord(WordReader& in, const RecordShape& shape, CZFToolBarDesc& desc) {
    switch (shape.type) {
        case kControl: {
            const ToolDescImageItem item = ReadItem(in);
            desc.controls.push_back(
                {item.id, item.rect, item.modeMask, item.parameter, item.value});
            return;
        }
        case kImageItem:
        case kFixedImageItem: {
            ToolDescImageItem item = ReadItem(in);
            item.keepsPlace = shape.type == kFixedImageItem;
            desc.imageItems.push_back(item);
            return;
        }
        case kColourEntry:
            ReadColourEntry(in, desc);
            return;
        case kImageSet:
        case kImageTripleSet:
            ReadImageSet(in, desc, shape.type == kImageTripleSet);
            return;
        default:
            break;
    }
    ToolDescButton button;
    button.checkKind = shape.checkKind;
    if (shape.words == 23) {
        ReadSimpleButton(in, button);
    } else {
        ReadStateButton(in, button);
    }
    desc.buttons.push_back(button);
}

const RecordShape* ShapeOf(std::uint16_t type) {
    for (const RecordShape& shape : kRecordShapes) {
        if (shape.type == type) {
            return &shape;
        }
    }
    return nullptr;
}

std::optional<std::vector<std::uint8_t>> FindResourceBytes(std::uint32_t id) {
    if (CZFWinAppImpl* app = ZFGetApp()) {
        if (auto found = app->FindAppResource(id, kResourceType)) {
            return std::vector<std::uint8_t>(found->bytes.begin(), found->bytes.end());
        }
    }
    return ui::Resources::Get().Toolbar(id);
}

}  // namespace

bool ParseToolBarResource(std::span<const std::uint8_t> bytes, CZFToolBarDesc& desc) {
    WordReader in(bytes);
    if (in.Left() < kHeaderWords) {
        return false;
    }
    ReadHeader(in, desc);
    if (!ReadHeaderList(in, desc)) {
        return false;
    }
    while (in.Left() > 0) {
        const RecordShape* shape = ShapeOf(in.PeekWord());
        if (shape == nullptr || in.Left() < shape->words) {
            return false;
        }
        in.Word();
        ReadRecord(in, *shape, desc);
    }
    return true;
}

bool ZFLoadToolBarResource(std::uint32_t id, CZFToolBarDesc& desc) {
    const auto bytes = FindResourceBytes(id);
    return bytes && !bytes->empty() && ParseToolBarResource(*bytes, desc);
}

bool ZFToolBarResourceExists(std::uint32_t id) {
    const auto bytes = FindResourceBytes(id);
    return bytes && !bytes->empty();
}

}  // namespace framework
