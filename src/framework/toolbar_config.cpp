#include "framework/toolbar_config.h"

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

namespace framework {

namespace {

constexpr std::size_t kPlacementEntryBytes = 8;
constexpr std::size_t kPlacementHeadBytes = 2 + 4 + 2 + 8 + 6;
constexpr std::size_t kChunkHeadBytes = 12;
constexpr std::size_t kMenuNodeBytes = 8;
constexpr std::size_t kMaxMenuDepth = 32;

bool IsBlockTag(std::uint32_t tag) {
    return tag == kTbcBarVisibility || tag == kTbcUserBlock || tag == kTbcMenuBlock ||
           tag == kTbcUserChunks;
}

bool ReadEntries(base::ByteReader& in, std::uint16_t count, std::vector<ToolPlacement>& out) {
    if (!in.CanRead(count, kPlacementEntryBytes)) {
        return false;
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        ToolPlacement p;
        p.sourceToolbar = in.U16();
        p.itemId = in.U16();
        p.x = static_cast<std::int16_t>(in.U16());
        p.y = static_cast<std::int16_t>(in.U16());
        out.push_back(p);
    }
    return in.ok();
}

// One record; false when it is cut off by the end.
bool ReadRecord(base::ByteReader& in, TbcPlacementRecord& r) {
    if (!in.CanRead(kPlacementHeadBytes - 2)) {
        return false;
    }
    r.checksum = in.U32();
    r.dockBarId = in.U16();
    r.left = static_cast<std::int16_t>(in.U16());
    r.top = static_cast<std::int16_t>(in.U16());
    r.right = static_cast<std::int16_t>(in.U16());
    r.bottom = static_cast<std::int16_t>(in.U16());
    const std::uint16_t buttons = in.U16(), controls = in.U16(), images = in.U16();
    return ReadEntries(in, buttons, r.buttons) && ReadEntries(in, controls, r.controls) &&
           ReadEntries(in, images, r.imageItems);
}

void WriteEntries(base::ByteWriter& out, const std::vector<ToolPlacement>& entries) {
    for (const ToolPlacement& p : entries) {
        out.U16(static_cast<std::uint16_t>(p.sourceToolbar));
        out.U16(static_cast<std::uint16_t>(p.itemId));
        out.U16(static_cast<std::uint16_t>(p.x));
        out.U16(static_cast<std::uint16_t>(p.y));
    }
}

// A node and its children, depth first. Every child count is checked against the bytes left
// (each node takes eight), and menus nest only so deep.
bool ReadNode(base::ByteReader& in, MenuNode& node, std::size_t depth) {
    if (depth > kMaxMenuDepth || !in.CanRead(kMenuNodeBytes)) {
        return false;
    }
    node.itemKey = in.U32();
    const std::uint32_t children = in.U32();
    if (!in.CanRead(children, kMenuNodeBytes)) {
        return false;
    }
    node.children.resize(children);
    for (MenuNode& child : node.children) {
        if (!ReadNode(in, child, depth + 1)) {
            return false;
        }
    }
    return true;
}

void WriteNode(base::ByteWriter& out, const MenuNode& node) {
    out.U32(node.itemKey);
    out.U32(static_cast<std::uint32_t>(node.children.size()));
    for (const MenuNode& child : node.children) {
        WriteNode(out, child);
    }
}

}  // namespace

TbcFile ParseTbc(std::span<const std::uint8_t> bytes) {
    TbcFile file;
    base::ByteReader in(bytes);
    const std::uint32_t magic = in.U32();
    const std::uint32_t version = in.U32();
    if (!in.ok() || magic != kTbcMagic || version != kTbcVersion) {
        return file;
    }
    file.recognised = true;
    std::uint32_t tag = in.U32();
    while (in.ok() && IsBlockTag(tag)) {
        const std::uint32_t length = in.U32();
        if (!in.CanRead(length)) {
            return file;  // a damaged length: nothing after it is trusted
        }
        const auto block = in.Bytes(length);
        file.blocks.emplace_back(tag, std::vector<std::uint8_t>(block.begin(), block.end()));
        tag = in.U32();
    }
    if (!in.ok() || tag != kTbcPlacements) {
        return file;
    }
    file.hasPlacementSection = true;
    if (in.U32() != kTbcPlacementVersion) {
        file.placementVersionOk = false;
        return file;
    }
    while (in.remaining() >= 2) {
        TbcPlacementRecord record;
        record.toolbarId = in.U16();
        if (record.toolbarId == 0 || !ReadRecord(in, record)) {
            break;
        }
        file.records.push_back(std::move(record));
    }
    return file;
}

std::vector<std::uint8_t> WriteTbc(const TbcFile& file) {
    base::ByteWriter out;
    out.U32(kTbcMagic);
    out.U32(kTbcVersion);
    for (const auto& [tag, bytes] : file.blocks) {
        out.U32(tag);
        out.U32(static_cast<std::uint32_t>(bytes.size()));
        out.Bytes(bytes.data(), bytes.size());
    }
    if (!file.records.empty()) {
        out.U32(kTbcPlacements);
        out.U32(kTbcPlacementVersion);
        for (const TbcPlacementRecord& r : file.records) {
            out.U16(r.toolbarId);
            out.U32(r.checksum);
            out.U16(r.dockBarId);
            for (std::int16_t v : {r.left, r.top, r.right, r.bottom}) {
                out.U16(static_cast<std::uint16_t>(v));
            }
            out.U16(static_cast<std::uint16_t>(r.buttons.size()));
            out.U16(static_cast<std::uint16_t>(r.controls.size()));
            out.U16(static_cast<std::uint16_t>(r.imageItems.size()));
            WriteEntries(out, r.buttons);
            WriteEntries(out, r.controls);
            WriteEntries(out, r.imageItems);
        }
    }
    return out.Take();
}

std::optional<MenuBlock> ParseMenuBlock(std::span<const std::uint8_t> bytes) {
    base::ByteReader in(bytes);
    if (bytes.size() < 12 || in.U32() != kMenuBlockMagic) {
        return std::nullopt;
    }
    MenuBlock block;
    const std::uint32_t textCount = in.U32();
    const std::uint32_t areaSize = in.U32();
    if (!in.CanRead(areaSize) || textCount > areaSize) {
        return std::nullopt;
    }
    const auto area = in.Bytes(areaSize);
    for (std::size_t at = 0; block.texts.size() < textCount && at < area.size();) {
        std::size_t end = at;
        while (end < area.size() && area[end] != 0) {
            ++end;
        }
        block.texts.emplace_back(reinterpret_cast<const char*>(area.data() + at), end - at);
        at = end + 1;
    }
    const std::uint32_t layouts = in.U32();
    for (std::uint32_t l = 0; in.ok() && l < layouts && in.remaining() >= 16; ++l) {
        MenuLayoutRecord record;
        record.layoutId = in.U32();
        record.checksum = in.U32();
        const std::uint32_t renames = in.U32();
        if (!in.CanRead(renames, 12)) {
            break;
        }
        bool textsInRange = true;
        for (std::uint32_t r = 0; r < renames; ++r) {
            MenuRename rename;
            rename.itemKey = in.U32();
            rename.textNumber = in.U32();
            rename.removed = in.U32() != 0;
            if (!rename.removed &&
                (rename.textNumber < 1 || rename.textNumber > block.texts.size())) {
                textsInRange = false;
            }
            record.renames.push_back(rename);
        }
        const std::uint32_t nodes = in.U32();
        if (!in.CanRead(nodes, kMenuNodeBytes)) {
            break;
        }
        record.tree.resize(nodes);
        bool treeRead = true;
        for (MenuNode& node : record.tree) {
            if (!ReadNode(in, node, 1)) {
                treeRead = false;
                break;
            }
        }
        if (!treeRead) {
            break;
        }
        if (textsInRange) {
            block.layouts.push_back(std::move(record));
        }
    }
    return block;
}

std::vector<std::uint8_t> WriteMenuBlock(const MenuBlock& block) {
    base::ByteWriter out;
    out.U32(kMenuBlockMagic);
    out.U32(static_cast<std::uint32_t>(block.texts.size()));
    std::size_t area = 0;
    for (const std::string& text : block.texts) {
        area += text.size() + 1;
    }
    const std::size_t padded = (area + 3) / 4 * 4;
    out.U32(static_cast<std::uint32_t>(padded));
    for (const std::string& text : block.texts) {
        out.Bytes(text.data(), text.size());
        out.U8(0);
    }
    for (std::size_t i = area; i < padded; ++i) {
        out.U8(0);
    }
    out.U32(static_cast<std::uint32_t>(block.layouts.size()));
    for (const MenuLayoutRecord& layout : block.layouts) {
        out.U32(layout.layoutId);
        out.U32(layout.checksum);
        out.U32(static_cast<std::uint32_t>(layout.renames.size()));
        for (const MenuRename& r : layout.renames) {
            out.U32(r.itemKey);
            out.U32(r.textNumber);
            out.U32(r.removed ? 1 : 0);
        }
        out.U32(static_cast<std::uint32_t>(layout.tree.size()));
        for (const MenuNode& node : layout.tree) {
            WriteNode(out, node);
        }
    }
    return out.Take();
}

std::vector<UserChunk> ParseUserChunks(std::span<const std::uint8_t> bytes) {
    std::vector<UserChunk> chunks;
    base::ByteReader in(bytes);
    while (in.remaining() > kChunkHeadBytes) {
        UserChunk chunk;
        chunk.firstKey = in.U32();
        chunk.secondKey = in.U32();
        const std::uint32_t length = in.U32();
        if (!in.CanRead(length)) {
            break;
        }
        chunk.bytes = in.Bytes(length);
        chunks.push_back(chunk);
    }
    return chunks;
}

}  // namespace framework
