#include "converter/view/statistics_nodes.h"

#include <cmath>

#include "persistence/image_codecs.h"
#include "platform/base/format.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

using database::p3d::ContainerStatistics;
using database::p3d::MaterialSetStatistics;
using database::p3d::ModelStatistics;
using database::p3d::TextureStatistics;
namespace chunk = chunk_codec;

using Node = Ck4vStatsHierNode;

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

std::string Rest(const std::string& text) {
    const std::size_t newline = text.find('\n');
    return newline == std::string::npos ? std::string() : text.substr(newline + 1);
}

std::string Label(std::uint32_t stringId) {
    return ui::LoadString(stringId);
}

std::uint32_t ToU32(std::uint64_t value) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, UINT32_MAX));
}

// Stored sizes are fractions of their block's bytes; a part of a byte is not a byte yet.
std::uint32_t StoredBytes(float stored) {
    return stored <= 0 ? 0 : ToU32(static_cast<std::uint64_t>(std::floor(stored)));
}

// The steps that make the tree: each appends the new node under the parent and returns it.
struct Builder {
    static Node* Folder(Node& parent, const std::string& name, bool counts) {
        return parent.Append(hierarchy::RefPtr<Node>(new Ck4vStatsHierNodeHier(name, counts)));
    }
    static Node* Text(Node& parent, const std::string& name, std::string text) {
        return parent.Append(
            hierarchy::RefPtr<Node>(new Ck4vStatsHierNodeString(name, std::move(text))));
    }
    static Node* Value(Node& parent, const std::string& name, std::uint32_t value, bool counts) {
        return parent.Append(
            hierarchy::RefPtr<Node>(new Ck4vStatsHierNodeParam(name, value, counts)));
    }
    static Node* Bits(Node& parent, const std::string& name, std::uint64_t bits, bool counts) {
        return Value(parent, name, ToU32(bits >> 3), counts);
    }
    // The stored bytes, with the plain bytes and the ratio below them; no ratio for a size of
    // nothing.
    static Node* SizePair(Node& parent, const std::string& name, std::uint32_t plainBytes,
                          std::uint32_t storedBytes, bool counts) {
        Node* pair = Value(parent, name, storedBytes, counts);
        Value(*pair, Label(res::str::ConvStatsPlainSize), plainBytes, false);
        if (plainBytes != 0) {
            const double ratio = static_cast<double>(storedBytes) * 100.0 / plainBytes;
            Value(*pair, Label(res::str::ConvStatsRatio), ToU32(static_cast<std::uint64_t>(ratio)),
                  false);
        }
        return pair;
    }
    static Node* SizeRecord(Node& parent, const std::string& name, const chunk::SizeRecord& size,
                            bool counts) {
        return SizePair(parent, name, size.fullBits >> 3, size.codedBits >> 3, counts);
    }
    // A coded kind: its coded size and the bits of its table; nothing when both are 0.
    static void SizeGroup(Node& parent, const std::string& name, const chunk::SizeRecord& size,
                          std::uint32_t tableBits, bool counts) {
        if (tableBits == 0 && size.codedBits == 0) {
            return;
        }
        Node* group = Folder(parent, name, counts);
        SizeRecord(*group, Label(res::str::ConvStatsCoded), size, true);
        Bits(*group, Label(res::str::ConvStatsTable), tableBits, true);
    }
};

// The labels of a mesh's eight counts, in the order of the statistics.
constexpr std::uint32_t kCountLabels[] = {
    res::str::ConvStatsVersion,  res::str::ConvStatsVertexFormat, res::str::ConvStatsSubsets,
    res::str::ConvStatsStrips,   res::str::ConvStatsCopiedStrips, res::str::ConvStatsTriangles,
    res::str::ConvStatsVertices, res::str::ConvStatsPredicted,
};
constexpr std::uint32_t kCodedLabels[chunk::kCodedKindCount] = {
    res::str::ConvStatsRestartRuns,  res::str::ConvStatsStripLengths,
    res::str::ConvStatsRingSlots,    res::str::ConvStatsPositions,
    res::str::ConvStatsBlendWeights, res::str::ConvStatsTextureCoords,
    res::str::ConvStatsDiffuse,      res::str::ConvStatsSpecular,
};
constexpr std::uint32_t kRawLabels[chunk::kRawKindCount] = {
    res::str::ConvStatsSubsetHeads,      res::str::ConvStatsValueRanges,
    res::str::ConvStatsPartValues,       res::str::ConvStatsCopiedNumbers,
    res::str::ConvStatsStripTransforms,  res::str::ConvStatsReuseFlags,
    res::str::ConvStatsReferenceKinds,   res::str::ConvStatsDuplicateMarks,
    res::str::ConvStatsBackwardDistance, res::str::ConvStatsAbsoluteVertices,
    res::str::ConvStatsSectionLengths,   res::str::ConvStatsPadding,
};

void FillMesh(Node& folder, const chunk::ChunkStatistics& mesh) {
    Builder::SizeRecord(folder, Label(res::str::ConvStatsSize), mesh.total, true);
    Node* counts = Builder::Folder(folder, Label(res::str::ConvStatsCounts), false);
    const std::uint32_t values[] = {mesh.version,       mesh.vertexFormat,     mesh.subsetCount,
                                    mesh.strips,        mesh.copiedStrips,     mesh.triangles,
                                    mesh.vertexRecords, mesh.predictedVertices};
    for (std::size_t i = 0; i < std::size(kCountLabels); ++i) {
        Builder::Value(*counts, Label(kCountLabels[i]), values[i], false);
    }
    Builder::SizeRecord(folder, Label(res::str::ConvStatsMeshHeader), mesh.header, false);
    for (std::size_t i = 0; i < chunk::kCodedKindCount; ++i) {
        Builder::SizeGroup(folder, Label(kCodedLabels[i]), mesh.coded[i], mesh.tableBits[i], false);
    }
    for (std::size_t i = 0; i < chunk::kRawKindCount; ++i) {
        Builder::Bits(folder, Label(kRawLabels[i]), mesh.rawBits[i], false);
    }
}

// The geometry of an object: a breakdown of its record's bytes, so nothing in it counts.
void FillMeshPart(Node& parent, const geometry_block::GeometryAnalysis& geometry) {
    std::uint64_t fullBits = geometry.headerBits + geometry.lightBits;
    for (const auto& chunk : geometry.chunks) {
        fullBits += chunk.statistics.total.fullBits;
    }
    Builder::SizePair(parent, Label(res::str::ConvStatsSize), ToU32(fullBits >> 3),
                      ToU32(geometry.totalBits >> 3), false);
    Builder::SizePair(parent, Label(res::str::ConvStatsGeometryHeader),
                      ToU32(geometry.headerBits >> 3), ToU32(geometry.headerBits >> 3), false);
    if (geometry.lightCount != 0) {
        Node* lights = Builder::Folder(parent, Label(res::str::ConvStatsLights), false);
        Builder::Value(*lights, Label(res::str::ConvStatsLightCount), geometry.lightCount, false);
        Builder::SizePair(*lights, Label(res::str::ConvStatsSize), ToU32(geometry.lightBits >> 3),
                          ToU32(geometry.lightBits >> 3), true);
    }
    const std::size_t meshes = geometry.chunks.size();
    for (std::size_t i = 0; i < meshes; ++i) {
        const std::string name = meshes == 1 ? std::string("XMesh") : base::Format("XMesh #%u", i);
        FillMesh(*Builder::Folder(parent, name, false), geometry.chunks[i].statistics);
    }
}

void FillDataEntries(Node& parent, const ModelStatistics& model) {
    const std::size_t count = model.entries.size();
    Node* list =
        count > 1 ? Builder::Folder(parent, Label(res::str::ConvStatsDataEntries), true) : &parent;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& entry = model.entries[i];
        const std::string name = count == 1
                                     ? Label(res::str::ConvStatsDataEntry)
                                     : base::Format(Label(res::str::ConvStatsDataEntryNumber),
                                                    static_cast<std::uint32_t>(i + 1));
        Node* folder = Builder::Folder(*list, name, true);
        Builder::Value(*folder, Label(res::str::ConvStatsEntryType), entry.type, false);
        Builder::SizePair(*folder, Label(res::str::ConvStatsSize), entry.size,
                          StoredBytes(entry.storedSize), true);
    }
}

void FillObject(Node& parent, const ModelStatistics& model) {
    if (model.recordSize != 0) {
        Builder::SizePair(parent, Label(res::str::ConvStatsRecord), model.recordSize,
                          StoredBytes(model.storedRecordSize), true);
    }
    // The geometry is a breakdown of the record's bytes, which count with the record.
    Node* geometry = &parent;
    if (model.recordSize != 0 || !model.entries.empty()) {
        geometry = Builder::Folder(parent, Label(res::str::ConvStatsGeometry), false);
    }
    FillMeshPart(*geometry, model.geometry);
    FillDataEntries(parent, model);
}

// A stored texture name may put its source before a ">"; neither is part of the file's name.
std::string FileTitle(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/>");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0) {
        name.resize(dot);
    }
    return name;
}

void FillTexture(Node& parent, const TextureStatistics& texture,
                 const persistence::CzoImageCodecs& codecs) {
    const std::string title = FileTitle(texture.name);
    Node* folder =
        Builder::Folder(parent, title.empty() ? Label(res::str::ConvStatsNoName) : title, true);
    Builder::Text(*folder, Label(res::str::ConvStatsFileName), texture.name);
    Builder::Value(*folder, Label(res::str::ConvStatsWidth), texture.width, false);
    Builder::Value(*folder, Label(res::str::ConvStatsHeight), texture.height, false);
    Builder::SizePair(*folder, Label(res::str::ConvStatsSize), texture.recordSize,
                      StoredBytes(texture.storedRecordSize), true);
    if (texture.format == database::p3d::kJpeg2000FormatId) {
        Builder::Text(*folder, Label(res::str::ConvStatsFormat), "JPEG 2000");
    } else if (const persistence::ImageCodecInfo* codec = codecs.FindByFormatId(texture.format)) {
        Builder::Text(*folder, Label(res::str::ConvStatsFormat), codec->formatDescription);
    }
}

void FillMaterialSet(Node& folder, const MaterialSetStatistics& set) {
    Builder::Value(folder, Label(res::str::ConvStatsMaterialCount), set.materialCount, false);
    Builder::SizePair(folder, Label(res::str::ConvStatsSize), set.recordSize,
                      StoredBytes(set.storedRecordSize), true);
}

// Per item a numbered folder when there are several, else the items' nodes in the folder.
template <typename Items, typename Fill>
void FillList(Node& folder, const Items& items, std::uint32_t numberedLabel, const Fill& fill) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        Node* target = &folder;
        if (items.size() > 1) {
            target = Builder::Folder(
                folder, base::Format(Label(numberedLabel), static_cast<std::uint32_t>(i + 1)),
                true);
        }
        fill(*target, items[i]);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Nodes

Ck4vStatsHierNode::Ck4vStatsHierNode(Kind kind, const std::string& name, bool counts)
    : CHierNodeImpl(false, FirstLine(name), ""),
      kind_(kind),
      counts_(counts),
      description_(Rest(name)) {}

std::optional<std::string> Ck4vStatsHierNode::GetValueText() {
    const std::uint64_t value = GetValue(false);
    if (value == 0) {
        return std::nullopt;
    }
    return std::to_string(value);
}

std::string Ck4vStatsHierNode::GetSecondText() {
    if (auto text = GetValueText()) {
        return *text;
    }
    return CHierNodeImpl::GetSecondText();
}

Ck4vStatsHierNode* Ck4vStatsHierNode::Append(hierarchy::RefPtr<Ck4vStatsHierNode> child) {
    children_.push_back(std::move(child));
    return children_.back().get();
}

bool Ck4vStatsHierNode::CreateChildren(hierarchy::CHierNodeBase& node,
                                       hierarchy::CHierNodeConstructorInterface&) {
    for (const auto& child : children_) {
        node.CreateChildBase(child.get());
    }
    return true;
}

std::uint64_t Ck4vStatsHierNodeHier::GetValue(bool filter) {
    if (filter && !Counts()) {
        return 0;
    }
    std::uint64_t sum = 0;
    for (const auto& child : Children()) {
        sum += child->GetValue(true);
    }
    return sum;
}

// ---------------------------------------------------------------------------------------------
// The tree

std::string StatisticsRootName(const std::string& path) {
    return path.empty() ? std::string("Objektstatistik") : FileTitle(path);
}

void FillStatisticsTree(Node& root, const ContainerStatistics& stats) {
    Builder::Value(root, Label(res::str::ConvStatsFileSize), stats.totalSize, false);
    Builder::Value(root, Label(res::str::ConvStatsHeaders), stats.unattributedBytes, true);
    if (!stats.models.empty()) {
        Node* objects =
            Builder::Folder(root,
                            Label(stats.models.size() == 1 ? res::str::ConvStatsObject
                                                           : res::str::ConvStatsObjects),
                            true);
        FillList(*objects, stats.models, res::str::ConvStatsObjectNumber, FillObject);
    }
    if (!stats.textures.empty()) {
        Node* textures = Builder::Folder(root, Label(res::str::ConvStatsTextures), true);
        const persistence::CzoImageCodecs codecs(persistence::CodecDirection::Decoders, "", "", 1,
                                                 false);
        for (const TextureStatistics& texture : stats.textures) {
            FillTexture(*textures, texture, codecs);
        }
    }
    if (!stats.materialSets.empty()) {
        Node* sets = Builder::Folder(root, Label(res::str::ConvStatsMaterialSets), true);
        FillList(*sets, stats.materialSets, res::str::ConvStatsMaterialSetNumber, FillMaterialSet);
    }
}

}  // namespace converter
