#include "engine/resources/material_blob.h"

#include <algorithm>
#include <map>

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/base/text_encoding.h"

namespace flag = material_blob_flag;

namespace {

constexpr std::uint32_t kVersion1HeaderSize = 38;
constexpr std::uint32_t kVersion2HeaderSize = 44;
constexpr std::size_t kVersion1RuleCount = 17;
constexpr std::size_t kRulesRecordSize = 24;
constexpr float kVersion1Transparency = 0.5f;

// The flags of the blob that only the blob and the description carry.
constexpr DescFlagBit kBlobOnlyFlagBits[] = {
    {flag::kTemplateRules, &MaterialDesc::hasTemplateRules},
    {flag::kBaseTransform, &MaterialDesc::hasBaseTransform},
    {flag::kBumpTransform, &MaterialDesc::hasBumpTransform},
    {flag::kReflectionTransform, &MaterialDesc::hasReflectionTransform},
    {flag::kEnvironmentMode, &MaterialDesc::environmentMode},
    {flag::kOptionByte, &MaterialDesc::optionByte},
    {flag::kObjectTransform, &MaterialDesc::hasObjectTransform},
};

template <typename Visit>
void ForEachFlagBit(Visit visit) {
    for (const DescFlagBit& entry : kSharedFlagBits) {
        visit(entry);
    }
    for (const DescFlagBit& entry : kBlobOnlyFlagBits) {
        visit(entry);
    }
}

// The six matrix elements that a transform record and the header's extra slots carry, as
// (row, column) from 0. Elements 31, 32, 14, 24, 34 and 44 in the header's order.
constexpr int kExtraElements[6][2] = {{2, 0}, {2, 1}, {0, 3}, {1, 3}, {2, 3}, {3, 3}};
// Elements 13, 23, 33 and 43 of the object texture transform.
constexpr int kObjectColumn3[4][2] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}};
// Elements 11, 12, 21, 22, 41 and 42 of a transform record.
constexpr int kRecordElements[6][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {3, 0}, {3, 1}};

std::string Stored(const std::string& text) {
    return base::EncodeStoredText(text);
}

void WriteTransformRecord(base::ByteWriter& out, const TexTransformBlock& block) {
    for (const auto& [row, column] : kRecordElements) {
        out.F32(block.matrix.m[row][column]);
    }
    out.U8(static_cast<std::uint8_t>(block.addressU));
    out.U8(static_cast<std::uint8_t>(block.addressV));
    out.U32(block.borderColour);
    out.U8(static_cast<std::uint8_t>((block.animated ? 1 : 0) | (block.pointFilter ? 2 : 0)));
    out.I32(static_cast<std::int32_t>(block.effectIndex));
    for (float parameter : block.effectParams) {
        out.F32(parameter);
    }
    for (std::uint8_t option : block.effectOptions) {
        out.U8(option);
    }
    out.F32(block.speed);
    out.U8(block.pingPong ? 1 : 0);
}

TexTransformBlock ReadTransformRecord(base::ByteReader& in) {
    TexTransformBlock block;
    for (auto& row : block.matrix.m) {
        for (float& element : row) {
            element = 0;
        }
    }
    for (const auto& [row, column] : kRecordElements) {
        block.matrix.m[row][column] = in.F32();
    }
    block.matrix.m[2][2] = 1.0f;
    block.matrix.m[3][3] = 1.0f;
    block.addressU = in.U8();
    block.addressV = in.U8();
    block.borderColour = in.U32();
    const std::uint8_t bits = in.U8();
    block.animated = (bits & 1) != 0;
    block.pointFilter = (bits & 2) != 0;
    const std::int32_t effect = in.I32();
    block.effectIndex = effect < 0 ? 0 : static_cast<std::uint32_t>(effect);
    for (float& parameter : block.effectParams) {
        parameter = in.F32();
    }
    for (std::uint8_t& option : block.effectOptions) {
        option = in.U8();
    }
    block.speed = in.F32();
    block.pingPong = in.U8() != 0;
    return block;
}

std::uint32_t FlagWord(const MaterialDesc& desc) {
    std::uint32_t flags = 0;
    ForEachFlagBit([&](const DescFlagBit& entry) {
        if (desc.*entry.field) {
            flags |= entry.bit;
        }
    });
    if (desc.name) {
        flags |= flag::kDisplayName;
    }
    if (desc.baseTextureName) {
        flags |= flag::kBaseTextureName;
    }
    if (desc.bumpSourceName) {
        flags |= flag::kBumpSourceName;
    }
    if (desc.reflectionMapName) {
        flags |= flag::kReflectionMapName;
    }
    if (desc.modelName) {
        flags |= flag::kModelName;
    }
    return flags;
}

}  // namespace

std::vector<std::uint8_t> WriteMaterialDescBlob(const MaterialDesc& desc,
                                                const NameIndexFn* nameIndex) {
    std::uint32_t flags = FlagWord(desc);
    if (nameIndex != nullptr) {
        flags |= flag::kIndexedNames;
    }
    const bool bumpFromBase = desc.bumpFromBaseTexture;
    const MaterialColours& c = desc.colours;

    base::ByteWriter out;
    out.U32(kMaterialBlobVersion);
    out.U32(0);  // total size, patched below
    out.U32(ColorToArgb(c.ambient));
    out.U32(ColorToArgb(c.diffuse));
    out.U32(ColorToArgb(c.specular));
    out.U32(ColorToArgb(c.emissive));
    out.F32(c.power);
    out.F32(desc.reflectionStrength);
    out.F32(desc.bumpStrength);
    out.U32(flags);
    out.F32(desc.transparency);
    out.U32(kMaterialBlobHeaderSize);

    std::array<float, 6> extras{};
    const bool baseProjected = desc.hasBaseTransform && desc.baseTransform.IsProjected();
    if (baseProjected) {
        for (std::size_t i = 0; i < 6; ++i) {
            extras[i] = desc.baseTransform.matrix.m[kExtraElements[i][0]][kExtraElements[i][1]];
        }
    }
    std::array<float, 4> objectColumn3{};
    if (desc.hasObjectTransform) {
        const math::Mat4& m = desc.objectTransform.matrix;
        for (std::size_t i = 0; i < 6; ++i) {
            extras[i] = m.m[kExtraElements[i][0]][kExtraElements[i][1]];
        }
        for (std::size_t i = 0; i < 4; ++i) {
            objectColumn3[i] = m.m[kObjectColumn3[i][0]][kObjectColumn3[i][1]];
        }
    }
    out.U8(baseProjected ? 1 : 0);
    out.Zeros(3);
    for (float extra : extras) {
        out.F32(extra);
    }
    out.F32(desc.tileReliefHeight);
    for (float element : objectColumn3) {
        out.F32(element);
    }

    if (desc.name) {
        out.CString(Stored(*desc.name));
    }
    const auto writeName = [&](const std::optional<std::string>& name) {
        if (!name) {
            return;
        }
        if (nameIndex != nullptr) {
            out.U16((*nameIndex)(Stored(*name)));
        } else {
            out.CString(Stored(*name));
        }
    };
    writeName(desc.baseTextureName);
    if (!bumpFromBase) {
        writeName(desc.bumpSourceName);
    }
    writeName(desc.reflectionMapName);
    writeName(desc.modelName);
    if (desc.hasTemplateRules) {
        for (std::int32_t rule : desc.templateRules) {
            out.I8(static_cast<std::int8_t>(rule));
        }
        out.Zeros(kRulesRecordSize - kTemplateRuleCount);
    }
    if (desc.hasBaseTransform) {
        WriteTransformRecord(out, desc.baseTransform);
    }
    if (desc.hasBumpTransform && !bumpFromBase) {
        WriteTransformRecord(out, desc.bumpTransform);
    }
    if (desc.hasReflectionTransform) {
        WriteTransformRecord(out, desc.reflectionTransform);
    }
    if (desc.hasObjectTransform) {
        WriteTransformRecord(out, desc.objectTransform);
    }
    out.PatchAt<std::uint32_t>(4, static_cast<std::uint32_t>(out.size()));
    return out.Take();
}

std::optional<MaterialDesc> ReadMaterialDescBlob(std::span<const std::uint8_t> blob,
                                                 const std::vector<std::string>* table,
                                                 std::uint32_t* totalSize) {
    if (totalSize != nullptr) {
        *totalSize = 0;
    }
    if (blob.size() < kMaterialBlobMinimumSize) {
        return std::nullopt;
    }
    base::ByteReader header(blob);
    const std::uint32_t version = header.U32();
    const std::uint32_t total = header.U32();
    // The size is reported even for a version this reader does not know, so that a list can
    // step over that description.
    if (totalSize != nullptr) {
        *totalSize = total;
    }
    if (version < 1 || version > 3) {
        return std::nullopt;
    }
    const std::uint32_t minimumHeader = version == 1   ? kVersion1HeaderSize
                                        : version == 2 ? kVersion2HeaderSize
                                                       : kMaterialBlobHeaderSize;
    if (total > blob.size() || total < minimumHeader) {
        return std::nullopt;
    }
    base::ByteReader in(blob.first(total));
    in.Skip(8);

    MaterialDesc desc = ZeroedMaterialDesc();
    MaterialColours& c = desc.colours;
    c.ambient = ColorToFloat4(in.U32());
    c.diffuse = ColorToFloat4(in.U32());
    c.specular = ColorToFloat4(in.U32());
    c.emissive = ColorToFloat4(in.U32());
    c.power = in.F32();
    desc.reflectionStrength = in.F32();
    desc.bumpStrength = in.F32();

    std::uint32_t flags = 0;
    std::size_t dataOffset = 0;
    std::size_t ruleCount = kTemplateRuleCount;
    bool baseTakesExtras = false;
    std::array<float, 6> extras{};
    std::array<float, 4> objectColumn3{};
    if (version == 1) {
        flags = in.U16();
        desc.transparency = kVersion1Transparency;
        dataOffset = kVersion1HeaderSize;
        ruleCount = kVersion1RuleCount;
    } else {
        flags = in.U32();
        desc.transparency = in.F32();
        dataOffset = kVersion2HeaderSize;
    }
    if (version == 3) {
        const std::uint32_t headerSize = in.U32();
        if (headerSize < kMaterialBlobHeaderSize || headerSize > total) {
            return std::nullopt;
        }
        baseTakesExtras = in.U8() == 1;
        in.Skip(3);
        for (float& extra : extras) {
            extra = in.F32();
        }
        desc.tileReliefHeight = in.F32();
        for (float& element : objectColumn3) {
            element = in.F32();
        }
        dataOffset = headerSize;
    }
    if (!in.ok() || !in.Seek(dataOffset)) {
        return std::nullopt;
    }
    ForEachFlagBit([&](const DescFlagBit& entry) { desc.*entry.field = (flags & entry.bit) != 0; });

    if (flags & flag::kDisplayName) {
        desc.name = base::DecodeStoredText(in.CString());
    }
    const bool indexed = (flags & flag::kIndexedNames) != 0;
    const auto readName = [&](std::optional<std::string>& name) {
        if (!indexed) {
            name = base::DecodeStoredText(in.CString());
            return;
        }
        const std::uint16_t index = in.U16();
        if (table != nullptr && index < table->size()) {
            name = base::DecodeStoredText((*table)[index]);
        }
    };
    const bool bumpFromBase = desc.bumpFromBaseTexture;
    if (flags & flag::kBaseTextureName) {
        readName(desc.baseTextureName);
    }
    if ((flags & flag::kBumpSourceName) && !bumpFromBase) {
        readName(desc.bumpSourceName);
    }
    if (flags & flag::kReflectionMapName) {
        readName(desc.reflectionMapName);
    }
    if (flags & flag::kModelName) {
        readName(desc.modelName);
    }
    if (flags & flag::kTemplateRules) {
        for (std::size_t i = 0; i < kRulesRecordSize; ++i) {
            const std::int8_t rule = in.I8();
            if (i < ruleCount) {
                desc.templateRules[i] = rule;
            }
        }
    }
    const auto readBlock = [&](bool present, TexTransformBlock& block) {
        block = present ? ReadTransformRecord(in) : InitialisedTransformBlock();
    };
    readBlock(desc.hasBaseTransform, desc.baseTransform);
    readBlock(desc.hasBumpTransform && !bumpFromBase, desc.bumpTransform);
    readBlock(desc.hasReflectionTransform, desc.reflectionTransform);
    readBlock(desc.hasObjectTransform, desc.objectTransform);
    if (!in.ok()) {
        return std::nullopt;
    }

    if (desc.hasObjectTransform) {
        math::Mat4& m = desc.objectTransform.matrix;
        for (std::size_t i = 0; i < 6; ++i) {
            m.m[kExtraElements[i][0]][kExtraElements[i][1]] = extras[i];
        }
        for (std::size_t i = 0; i < 4; ++i) {
            m.m[kObjectColumn3[i][0]][kObjectColumn3[i][1]] = objectColumn3[i];
        }
    }
    if (baseTakesExtras) {
        for (std::size_t i = 0; i < 6; ++i) {
            desc.baseTransform.matrix.m[kExtraElements[i][0]][kExtraElements[i][1]] = extras[i];
        }
    }
    return desc;
}

std::optional<MaterialListLayout> ReadMaterialListLayout(std::span<const std::uint8_t> blob) {
    base::ByteReader in(blob);
    const auto magic = in.Bytes(4);
    if (magic.size() != 4 || std::memcmp(magic.data(), "ZOMA", 4) != 0) {
        return std::nullopt;
    }
    const std::uint32_t version = in.U32();
    in.U32();
    const std::uint32_t entryCount = in.U32();
    const std::uint32_t descriptionCount = in.U32();
    const std::uint32_t nameCount = in.U32();
    const std::uint32_t tableSize = in.U32();
    if (!in.ok() || version > kMaterialListVersion || !in.CanRead(entryCount, 4)) {
        return std::nullopt;
    }
    MaterialListLayout layout;
    layout.descriptionCount = descriptionCount;
    layout.positions.resize(entryCount);
    for (std::uint32_t& position : layout.positions) {
        position = in.U32();
    }
    const std::size_t tableOffset = in.position();
    base::ByteReader names = in.Sub(tableSize);
    if (!in.ok() || !names.CanRead(nameCount, 1)) {
        return std::nullopt;
    }
    for (std::uint32_t i = 0; i < nameCount; ++i) {
        layout.nameOffsets.push_back(tableOffset + names.position());
        layout.names.push_back(names.CString());
    }
    if (!names.ok()) {
        return std::nullopt;
    }
    layout.descriptionsOffset = in.position();
    return layout;
}

std::vector<std::uint8_t> WriteMaterialListBlob(const std::vector<std::uint32_t>& entries,
                                                const std::vector<MaterialDesc>& descriptions) {
    std::vector<std::string> names;
    for (const MaterialDesc& desc : descriptions) {
        for (const auto* name : {&desc.baseTextureName, &desc.bumpSourceName,
                                 &desc.reflectionMapName, &desc.modelName}) {
            if (*name && !(name == &desc.bumpSourceName && desc.bumpFromBaseTexture)) {
                names.push_back(Stored(**name));
            }
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::map<std::string, std::uint16_t> rank;
    for (std::size_t i = 0; i < names.size(); ++i) {
        rank[names[i]] = static_cast<std::uint16_t>(i);
    }
    std::size_t tableSize = 0;
    for (const std::string& name : names) {
        tableSize += name.size() + 1;
    }

    base::ByteWriter out;
    out.Bytes("ZOMA", 4);
    out.U32(kMaterialListVersion);
    out.U32(0);
    out.U32(static_cast<std::uint32_t>(entries.size()));
    out.U32(static_cast<std::uint32_t>(descriptions.size()));
    out.U32(static_cast<std::uint32_t>(names.size()));
    out.U32(static_cast<std::uint32_t>(tableSize));
    for (std::uint32_t entry : entries) {
        out.U32(entry);
    }
    for (const std::string& name : names) {
        out.CString(name);
    }
    const NameIndexFn index = [&rank](const std::string& name) { return rank[name]; };
    for (const MaterialDesc& desc : descriptions) {
        out.Bytes(WriteMaterialDescBlob(desc, &index));
    }
    return out.Take();
}
