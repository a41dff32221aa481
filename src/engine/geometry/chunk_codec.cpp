#include "engine/geometry/chunk_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/fpu_control.h"
#include "engine/loaders/huffman_coder.h"
#include "platform/base/bit_stream.h"
#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/base/first_equal.h"
#include "platform/mesh/strips.h"

namespace chunk_codec {
namespace {

// --- Vertex formats --------------------------------------------------------------------------

constexpr std::uint32_t kFvfPosition = 0x002;
constexpr std::uint32_t kFvfPositionW = 0x004;
constexpr std::uint32_t kFvfBlendBit = 0x008;
constexpr std::uint32_t kFvfDiffuse = 0x040;
constexpr std::uint32_t kFvfSpecular = 0x080;
constexpr std::uint32_t kFvfPointSize = 0x020;
constexpr std::uint32_t kFvfTexCountMask = 0xF00;
constexpr unsigned kFvfTexCountShift = 8;
constexpr unsigned kFvfTexSizeShift = 16;
constexpr unsigned kMaxTextureSets = 8;

constexpr unsigned kMaxComponents = 4 + 3 + 2 * kMaxTextureSets;

enum Group { kPositions = 0, kBlendWeights = 1, kTextures = 2, kGroupCount = 3 };

// Which attributes a vertex format carries, and where they sit in a vertex record.
struct FormatGroups {
    unsigned count[kGroupCount] = {0, 0, 0};
    bool diffuse = false;
    bool specular = false;
    std::vector<unsigned> textureSets;  // components per set

    unsigned First(Group group) const {
        unsigned first = 0;
        for (int g = 0; g < group; ++g) {
            first += count[g];
        }
        return first;
    }
    unsigned Total() const { return count[0] + count[1] + count[2]; }
    Group GroupOf(unsigned component) const {
        if (component < count[kPositions]) {
            return kPositions;
        }
        return component < First(kTextures) ? kBlendWeights : kTextures;
    }
};

std::optional<FormatGroups> DescribeVertexFormat(std::uint32_t fvf) {
    FormatGroups groups;
    if ((fvf & kFvfPosition) != 0) {
        groups.count[kPositions] = 3 + ((fvf & kFvfPositionW) != 0 ? 1 : 0);
    }
    groups.count[kBlendWeights] =
        ((fvf & 0x6) == 0x6 ? 1 : 0) + ((fvf & kFvfBlendBit) ? 1 : 0) + ((fvf & 0xA) > 0x9 ? 1 : 0);
    groups.diffuse = (fvf & kFvfDiffuse) != 0;
    groups.specular = (fvf & kFvfSpecular) != 0;
    const unsigned sets = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
    if (sets > kMaxTextureSets) {
        return std::nullopt;
    }
    for (unsigned i = 0; i < sets; ++i) {
        const unsigned size = (fvf >> (kFvfTexSizeShift + 2 * i)) & 0x3;
        groups.textureSets.push_back(size == 0x3 ? 1 : 2);
        groups.count[kTextures] += groups.textureSets.back();
    }
    return groups;
}

// One vertex as the decoder builds it, before it joins the chunk's records.
struct VertexRecord {
    std::array<float, kMaxComponents> values{};
    bool untextured = false;
};

// --- Quantisation: one set of expressions for both directions -------------------------------

struct GroupScale {
    unsigned bits = 0;
    float scale = 0;  // 2^bits - 1
    std::uint32_t mask = 0;
};

GroupScale ScaleFor(unsigned bits) {
    GroupScale s;
    s.bits = bits;
    s.mask = (1u << bits) - 1;
    s.scale = static_cast<float>(s.mask);
    return s;
}

float DequantiseAbsolute(float min, float max, std::uint32_t q, float scale) {
    return min + static_cast<float>(q) * (max - min) / scale;
}

float DequantisePredicted(float prediction, float min, float max, std::int32_t r, float scale) {
    return prediction + 2.0f * static_cast<float>(r) * (max - min) / scale;
}

std::int32_t SignExtend(std::uint32_t value, unsigned bits) {
    if (bits < 32 && (value & (1u << (bits - 1))) != 0) {
        value |= ~((1u << bits) - 1);
    }
    return static_cast<std::int32_t>(value);
}

float PredictComponent(const float* p0, const float* p1, const float* p2, unsigned component,
                       bool oddEntry) {
    const float a = p2[component];
    const float b = p1[component];
    const float c = p0[component];
    return oddEntry ? a + b - c : a - b + c;
}

struct Range {
    float min = 0;
    float max = 0;
};

// --- Stream layout ----------------------------------------------------------------------------

enum Table {
    kRestartTable = 0,
    kStripLengthTable,
    kRingTable,
    kPositionTable,
    kBlendWeightTable,
    kTextureTable,
    kDiffuseTable,
    kSpecularTable,
    kTableCount
};
constexpr std::uint32_t kUntexturedFlagsPresent = 0x1;
constexpr std::uint32_t TableFlag(int table) {
    return 0x2u << table;
}
Table ResidualTable(Group group) {
    return static_cast<Table>(static_cast<int>(kPositionTable) + static_cast<int>(group));
}

constexpr unsigned kRingWidth = 7;
constexpr std::uint32_t kRingSize = 1u << (kRingWidth - 1);
constexpr std::uint32_t kRingDuplicate = kRingSize;
constexpr std::uint16_t kRingEmpty = 0xFFFF;
constexpr unsigned kTransformBits = 14;
constexpr float kTransformScale = 8191.0f;

// The encoder's view of the ring of recent vertices: when each record was last pushed. A record
// is in the ring at the distance of its latest push, if that is among the last `kRingSize`.
class VertexRing {
  public:
    void Reset(std::size_t records) { lastPush_.assign(records, kNever); }
    void Push(std::uint32_t index) { lastPush_[index] = pushes_++; }
    std::optional<std::uint32_t> DistanceOf(std::uint32_t index) const {
        const std::uint64_t last = lastPush_[index];
        if (last == kNever || pushes_ - 1 - last >= kRingSize) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(pushes_ - 1 - last);
    }

  private:
    static constexpr std::uint64_t kNever = ~std::uint64_t{0};
    std::vector<std::uint64_t> lastPush_;  // by record
    std::uint64_t pushes_ = 0;
};

unsigned ClampWidth(unsigned bits, unsigned fallback) {
    if (bits == 0) {
        return fallback;
    }
    return std::min(bits, 16u);
}

// --- Encoding ---------------------------------------------------------------------------------

// One step of the stream, kept until the Huffman tables and the backward width are known: raw
// bits of a fixed width (at most 16), a symbol of a table, or a backward distance. A step is one
// word: the value in the low 24 bits, then the raw width or the table, then the kind.
enum class OpKind : std::uint32_t { Raw, Coded, Backward };

class Op {
  public:
    Op(OpKind kind, std::uint32_t value, std::uint32_t detail)
        : word_(value | detail << kDetailShift | static_cast<std::uint32_t>(kind) << kKindShift) {}
    OpKind kind() const { return static_cast<OpKind>(word_ >> kKindShift); }
    std::uint32_t value() const { return word_ & ((1u << kDetailShift) - 1); }
    std::uint32_t detail() const { return (word_ >> kDetailShift) & 0x1F; }

  private:
    static constexpr unsigned kDetailShift = 24;
    static constexpr unsigned kKindShift = 29;
    std::uint32_t word_;
};
static_assert(sizeof(Op) == 4, "a chunk's step list stays small");

struct SubsetWork {
    const SubsetInput* input = nullptr;
    std::size_t firstStrip = 0;  // into the chunk's strip list
    std::size_t stripCount = 0;
    std::uint32_t entryCount = 0;
    std::vector<Range> ranges;  // per component
};

// Vertex records side by side: `stride` values each, zero where a record has no value.
class RecordTable {
  public:
    explicit RecordTable(unsigned stride = 0) : stride_(stride) {}

    std::size_t size() const { return untextured_.size(); }
    unsigned stride() const { return stride_; }
    void Reserve(std::size_t count) {
        values_.reserve(count * stride_);
        untextured_.reserve(count);
    }
    void Resize(std::size_t count) {
        values_.assign(count * stride_, 0.0f);
        untextured_.assign(count, 0);
    }
    // A new record of zeros.
    float* Add(bool untextured) {
        values_.resize(values_.size() + stride_, 0.0f);
        untextured_.push_back(untextured ? 1 : 0);
        return values_.data() + values_.size() - stride_;
    }
    // A new record with the first `stride` of `values`.
    void Append(const float* values, bool untextured) {
        values_.insert(values_.end(), values, values + stride_);
        untextured_.push_back(untextured ? 1 : 0);
    }
    // A new record with the values of record `r`.
    void AppendCopyOf(std::size_t r) {
        values_.resize(values_.size() + stride_);
        std::copy_n(values_.data() + r * stride_, stride_,
                    values_.data() + values_.size() - stride_);
        untextured_.push_back(untextured_[r]);
    }
    float* operator[](std::size_t r) { return values_.data() + r * stride_; }
    const float* operator[](std::size_t r) const { return values_.data() + r * stride_; }
    bool Untextured(std::size_t r) const { return untextured_[r] != 0; }
    bool SameAs(std::size_t a, std::size_t b) const {
        return untextured_[a] == untextured_[b] &&
               std::memcmp((*this)[a], (*this)[b], stride_ * sizeof(float)) == 0;
    }
    std::uint64_t Hash(std::size_t r) const {
        std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ untextured_[r];
        const float* values = (*this)[r];
        for (unsigned c = 0; c < stride_; ++c) {
            hash = (hash ^ std::bit_cast<std::uint32_t>(values[c])) * 0xFF51AFD7ED558CCDull;
            hash ^= hash >> 29;
        }
        return hash;
    }

  private:
    unsigned stride_;
    std::vector<float> values_;
    std::vector<std::uint8_t> untextured_;
};

class ChunkEncoder {
  public:
    ChunkEncoder(const mesh::Mesh& mesh, std::uint32_t fvf, FormatGroups groups, Widths widths)
        : mesh_(mesh),
          fvf_(fvf),
          groups_(std::move(groups)),
          total_(groups_.Total()),
          textureFirst_(groups_.First(kTextures)),
          records_(total_),
          reconstructed_(total_) {
        scales_[kPositions] = ScaleFor(ClampWidth(widths.position, 12));
        scales_[kBlendWeights] = ScaleFor(ClampWidth(widths.blendWeight, 10));
        scales_[kTextures] = ScaleFor(ClampWidth(widths.texture, 10));
        for (unsigned c = 0; c < total_; ++c) {
            groupOf_[c] = groups_.GroupOf(c);
        }
    }

    std::optional<EncodedChunk> Encode(std::span<const SubsetInput> subsets) {
        GatherStrips(subsets);
        if (records_.size() >= kRingEmpty) {
            return std::nullopt;
        }
        ComputeRanges();
        FindDuplicates();
        Walk();
        return Write();
    }

  private:
    std::uint32_t RecordOf(std::uint32_t vertex, bool untextured, bool& isNew) {
        // A subset without texture coordinates may share a textured record (its coordinates are
        // not used there), but a textured subset never shares one whose coordinates were dropped.
        isNew = false;
        if (recordOfVertex_[0][vertex] >= 0) {
            return static_cast<std::uint32_t>(recordOfVertex_[0][vertex]);
        }
        if (untextured && recordOfVertex_[1][vertex] >= 0) {
            return static_cast<std::uint32_t>(recordOfVertex_[1][vertex]);
        }
        float* record = records_.Add(untextured);
        const unsigned p = groups_.First(kPositions);
        const math::Vec3 position = mesh_.Position(vertex);
        const float xyz[3] = {position.x, position.y, position.z};
        for (unsigned c = 0; c < std::min(groups_.count[kPositions], 3u); ++c) {
            record[p + c] = xyz[c];
        }
        if (!untextured) {
            unsigned t = textureFirst_;
            for (std::size_t set = 0; set < groups_.textureSets.size(); ++set) {
                const math::Vec2 uv = mesh_.TexCoord(vertex, static_cast<int>(set));
                record[t++] = uv.x;
                if (groups_.textureSets[set] == 2) {
                    record[t++] = uv.y;
                }
            }
        }
        isNew = true;
        const auto number = static_cast<std::int32_t>(records_.size() - 1);
        recordOfVertex_[untextured ? 1 : 0][vertex] = number;
        return static_cast<std::uint32_t>(number);
    }

    void GatherStrips(std::span<const SubsetInput> subsets) {
        for (auto& map : recordOfVertex_) {
            map.assign(mesh_.VertexCount(), -1);
        }
        records_.Reserve(mesh_.VertexCount());
        entries_.reserve(mesh_.FaceCount() + 2 * subsets.size());
        firstSeen_.reserve(entries_.capacity());
        for (const SubsetInput& input : subsets) {
            SubsetWork work;
            work.input = &input;
            work.firstStrip = stripStarts_.size();
            const bool untextured = input.untextured && groups_.count[kTextures] > 0;
            for (const auto& strip : mesh::ConvertSubsetToStrips(mesh_, input.attributeId)) {
                if (strip.size() < 3) {
                    continue;
                }
                stripStarts_.push_back(entries_.size());
                for (std::uint16_t vertex : strip) {
                    bool isNew = false;
                    entries_.push_back(RecordOf(vertex, untextured, isNew));
                    firstSeen_.push_back(isNew ? 1 : 0);
                }
                work.entryCount += static_cast<std::uint32_t>(strip.size());
                longestStrip_ = std::max<std::uint32_t>(
                    longestStrip_, static_cast<std::uint32_t>(strip.size() - 2));
            }
            work.stripCount = stripStarts_.size() - work.firstStrip;
            mostStrips_ =
                std::max<std::uint32_t>(mostStrips_, static_cast<std::uint32_t>(work.stripCount));
            largestEntryCount_ = std::max(largestEntryCount_, work.entryCount);
            subsets_.push_back(std::move(work));
        }
        stripStarts_.push_back(entries_.size());
    }

    std::span<const std::uint32_t> Strip(std::size_t strip) const {
        return std::span(entries_).subspan(stripStarts_[strip],
                                           stripStarts_[strip + 1] - stripStarts_[strip]);
    }

    bool Textured(const SubsetWork& work) const {
        return !(work.input->untextured && groups_.count[kTextures] > 0);
    }
    unsigned Used(const SubsetWork& work) const { return Textured(work) ? total_ : textureFirst_; }

    void ComputeRanges() {
        for (SubsetWork& work : subsets_) {
            work.ranges.assign(total_, Range{});
            const unsigned used = Used(work);
            const std::size_t first = stripStarts_[work.firstStrip];
            const std::size_t end = stripStarts_[work.firstStrip + work.stripCount];
            if (first < end) {
                const float* values = records_[entries_[first]];
                for (unsigned c = 0; c < used; ++c) {
                    work.ranges[c] = {values[c], values[c]};
                }
            }
            for (std::size_t e = first; e < end; ++e) {
                const float* values = records_[entries_[e]];
                for (unsigned c = 0; c < used; ++c) {
                    work.ranges[c].min = std::min(work.ranges[c].min, values[c]);
                    work.ranges[c].max = std::max(work.ranges[c].max, values[c]);
                }
            }
            for (unsigned c = 0; c < used; ++c) {
                const float width = work.ranges[c].max - work.ranges[c].min;
                if (width > 0) {
                    work.ranges[c].min -= width * 0.0078125f;
                    work.ranges[c].max += width * 0.0078125f;
                }
            }
        }
    }

    // Marks each record whose values equal an earlier record's, bit for bit, with the first
    // such record.
    void FindDuplicates() {
        const std::size_t count = records_.size();
        const std::vector<std::uint32_t> first = base::FirstEqualItems(
            count, [&](std::uint32_t r) { return records_.Hash(r); },
            [&](std::uint32_t a, std::uint32_t b) { return records_.SameAs(a, b); });
        duplicateOf_.assign(count, -1);
        for (std::size_t r = 0; r < count; ++r) {
            if (first[r] != r) {
                duplicateOf_[r] = static_cast<std::int32_t>(first[r]);
            }
        }
    }

    void Raw(std::uint32_t value, unsigned bits) {
        if (bits > 16) {
            // Bits go out lowest first, so a wide field is its low half and then the rest.
            ops_.emplace_back(OpKind::Raw, value & 0xFFFF, 16);
            value >>= 16;
            bits -= 16;
        }
        ops_.emplace_back(OpKind::Raw, value, bits);
    }
    void Coded(Table table, std::uint32_t symbol) {
        ops_.emplace_back(OpKind::Coded, symbol, table);
        Count(table, symbol);
    }
    void Count(Table table, std::uint32_t symbol) {
        std::vector<std::uint64_t>& frequency = frequency_[table];
        if (symbol >= frequency.size()) {
            frequency.resize(std::size_t{symbol} + 1, 0);
        }
        ++frequency[symbol];
        ++symbolCount_[table];
    }

    void WriteRanges(const SubsetWork& work) {
        for (unsigned c = 0; c < Used(work); ++c) {
            Raw(std::bit_cast<std::uint32_t>(work.ranges[c].min), 32);
            Raw(std::bit_cast<std::uint32_t>(work.ranges[c].max), 32);
        }
        const SubsetValues& v = work.input->values;
        for (std::int32_t value : {v.first, v.second, v.third}) {
            Raw(static_cast<std::uint32_t>(value) & 0xFFFF, 16);
        }
    }

    void WriteNewVertex(const SubsetWork& work, std::uint32_t record, std::size_t entry,
                        const float* p0, const float* p1, const float* p2) {
        const float* input = records_[record];
        float* out = reconstructed_[record];
        const unsigned used = Used(work);
        bool predicted = entry > 0 && p2 != nullptr;
        std::array<float, kMaxComponents> prediction{};
        if (predicted) {
            if (p1 == nullptr) {
                p1 = p2;
            }
            if (p0 == nullptr) {
                p0 = p1;
            }
            for (unsigned c = 0; c < used; ++c) {
                prediction[c] = PredictComponent(p0, p1, p2, c, entry % 2 == 1);
                if (!(prediction[c] >= work.ranges[c].min && prediction[c] <= work.ranges[c].max)) {
                    predicted = false;
                }
            }
        }
        if (predicted) {
            ++run_;
            for (unsigned c = 0; c < used; ++c) {
                const GroupScale& s = scales_[groupOf_[c]];
                const Range& range = work.ranges[c];
                std::int32_t r = 0;
                if (range.max - range.min > 0) {
                    const float exact =
                        (input[c] - prediction[c]) * s.scale / (range.max - range.min) * 0.5f;
                    const auto limit = static_cast<float>(1 << (s.bits - 1));
                    r = static_cast<std::int32_t>(std::clamp(std::trunc(exact), -limit, limit - 1));
                }
                Coded(ResidualTable(groupOf_[c]), static_cast<std::uint32_t>(r) & s.mask);
                out[c] = DequantisePredicted(prediction[c], range.min, range.max, r, s.scale);
            }
        } else {
            if (entry > 0) {
                restartRuns_.push_back(run_);
                run_ = 0;
            }
            for (unsigned c = 0; c < used; ++c) {
                const GroupScale& s = scales_[groupOf_[c]];
                const Range& range = work.ranges[c];
                std::uint32_t q = 0;
                if (range.max - range.min > 0) {
                    const float exact = (input[c] - range.min) * s.scale / (range.max - range.min);
                    q = static_cast<std::uint32_t>(std::clamp(std::trunc(exact), 0.0f, s.scale));
                }
                Raw(q, s.bits);
                out[c] = DequantiseAbsolute(range.min, range.max, q, s.scale);
            }
        }
        // A mesh carries no colours: their bytes are coded as zeros.
        for (int byte = 0; byte < 4; ++byte) {
            if (groups_.diffuse) {
                Count(kDiffuseTable, 0);
            }
            if (groups_.specular) {
                Count(kSpecularTable, 0);
            }
        }
    }

    void WriteReuse(std::uint32_t target, bool duplicate) {
        Raw(1, 1);
        if (auto distance = ring_.DistanceOf(target)) {
            Raw(0, 1);
            Coded(kRingTable, *distance | (duplicate ? kRingDuplicate : 0));
        } else {
            Raw(1, 1);
            Raw(duplicate ? 1 : 0, 1);
            const std::uint32_t count = created_ + (duplicate ? 1 : 0);
            const std::uint32_t back = count - target;
            largestBackward_ = std::max(largestBackward_, back);
            ops_.emplace_back(OpKind::Backward, back, 0);
        }
    }

    void Walk() {
        reconstructed_.Resize(records_.size());
        ring_.Reset(records_.size());
        // Each entry takes at most one step per component and its flag, or four for a
        // reference; each strip its length; each subset its ranges (two steps a value) and its
        // three values.
        ops_.reserve(entries_.size() * (1 + std::max(total_, 3u)) + stripStarts_.size() +
                     subsets_.size() * (4 * total_ + 3));
        frequency_[kStripLengthTable].assign(std::size_t{1} << BitLength(longestStrip_), 0);
        frequency_[kRingTable].assign(std::size_t{1} << kRingWidth, 0);
        for (int g = 0; g < kGroupCount; ++g) {
            frequency_[ResidualTable(static_cast<Group>(g))].assign(
                std::size_t{1} << scales_[g].bits, 0);
        }
        for (const SubsetWork& work : subsets_) {
            WriteRanges(work);
            for (std::size_t s = work.firstStrip; s < work.firstStrip + work.stripCount; ++s) {
                const auto strip = Strip(s);
                const std::uint8_t* firstSeen = firstSeen_.data() + stripStarts_[s];
                Coded(kStripLengthTable, static_cast<std::uint32_t>(strip.size() - 2));
                const float* p0 = nullptr;
                const float* p1 = nullptr;
                const float* p2 = nullptr;
                const float* previous = nullptr;
                for (std::size_t e = 0; e < strip.size(); ++e) {
                    p0 = p1;
                    p1 = p2;
                    p2 = previous;
                    const std::uint32_t record = strip[e];
                    if (firstSeen[e] != 0 && duplicateOf_[record] < 0) {
                        Raw(0, 1);
                        WriteNewVertex(work, record, e, p0, p1, p2);
                        ring_.Push(record);
                        ++created_;
                    } else if (firstSeen[e] != 0) {
                        const auto head = static_cast<std::uint32_t>(duplicateOf_[record]);
                        WriteReuse(head, true);
                        std::copy_n(reconstructed_[head], total_, reconstructed_[record]);
                        ++created_;
                        ring_.Push(head);
                    } else {
                        WriteReuse(record, false);
                        ring_.Push(record);
                    }
                    previous = reconstructed_[record];
                }
                if (firstStripOp_ == 0) {
                    firstStripOp_ = ops_.size();
                }
            }
        }
    }

    std::optional<EncodedChunk> Write() {
        std::uint32_t longestRun = 0;
        for (std::uint32_t run : restartRuns_) {
            longestRun = std::max(longestRun, run);
        }
        const unsigned restartWidth =
            restartRuns_.empty() ? 0 : std::max(1u, BitLength(longestRun));
        const unsigned tableWidths[kTableCount] = {restartWidth,
                                                   BitLength(longestStrip_),
                                                   kRingWidth,
                                                   scales_[kPositions].bits,
                                                   scales_[kBlendWeights].bits,
                                                   scales_[kTextures].bits,
                                                   8,
                                                   8};
        for (std::uint32_t run : restartRuns_) {
            Count(kRestartTable, run);
        }
        std::uint32_t flags = 0;
        for (const SubsetWork& work : subsets_) {
            if (!Textured(work)) {
                flags |= kUntexturedFlagsPresent;
            }
        }
        std::array<std::optional<HuffmanEncoder>, kTableCount> tables;
        base::ByteWriter sections;
        for (int t = 0; t < kTableCount; ++t) {
            if (symbolCount_[t] == 0 || tableWidths[t] == 0) {
                continue;
            }
            tables[t] = HuffmanEncoder::FromFrequencies(frequency_[t], tableWidths[t]);
            if (!tables[t]) {
                return std::nullopt;
            }
            const auto block = tables[t]->Table();
            sections.U32(static_cast<std::uint32_t>(block.size()));
            sections.Bytes(block);
            flags |= TableFlag(t);
        }
        const unsigned stripCountWidth = BitLength(mostStrips_);
        const unsigned entryCountWidth = BitLength(largestEntryCount_);
        const unsigned backwardWidth = BitLength(largestBackward_);

        base::BitWriter bits;
        for (std::uint32_t run : restartRuns_) {
            tables[kRestartTable]->Write(run, bits);
        }
        for (const SubsetWork& work : subsets_) {
            bits.Bits(static_cast<std::uint32_t>(work.stripCount), stripCountWidth);
            bits.Bits(work.entryCount, entryCountWidth);
            if ((flags & kUntexturedFlagsPresent) != 0) {
                bits.Bit(!Textured(work));
            }
        }
        std::size_t firstStripBits = 0;
        for (std::size_t i = 0; i < ops_.size(); ++i) {
            const Op& op = ops_[i];
            switch (op.kind()) {
                case OpKind::Coded:
                    if (!tables[op.detail()] || !tables[op.detail()]->Write(op.value(), bits)) {
                        return std::nullopt;
                    }
                    break;
                case OpKind::Backward:
                    bits.Bits(op.value(), backwardWidth);
                    break;
                case OpKind::Raw:
                    bits.Bits(op.value(), op.detail());
                    break;
            }
            if (i + 1 == firstStripOp_) {
                firstStripBits = bits.bitCount();
            }
        }
        const std::size_t bitTotal = sections.size() * 8 + bits.bitCount();

        base::ByteWriter out;
        out.U32(kStreamVersion);
        out.U32(flags);
        out.U32(fvf_);
        out.U32(longestStrip_);
        out.U32(static_cast<std::uint32_t>(restartRuns_.size()));
        out.U32(static_cast<std::uint32_t>(bitTotal));
        out.U16(static_cast<std::uint16_t>(subsets_.size()));
        out.U16(static_cast<std::uint16_t>(records_.size()));
        out.U8(static_cast<std::uint8_t>(restartWidth));
        out.U8(static_cast<std::uint8_t>(stripCountWidth));
        out.U8(static_cast<std::uint8_t>(entryCountWidth));
        out.U8(static_cast<std::uint8_t>(backwardWidth));
        out.U8(static_cast<std::uint8_t>(scales_[kPositions].bits));
        out.U8(static_cast<std::uint8_t>(scales_[kBlendWeights].bits));
        out.U8(static_cast<std::uint8_t>(scales_[kTextures].bits));
        out.U8(kRingWidth);
        out.U16(0);
        const std::size_t bitsStart = out.size() + sections.size();
        out.Bytes(sections.bytes());
        out.Bytes(bits.bytes());
        EncodedChunk result;
        result.stream = out.Take();
        result.stream.resize(kStreamHeaderSize + (bitTotal + 7) / 8, 0);
        result.firstStripEnd =
            firstStripOp_ == 0 ? result.stream.size() : bitsStart + (firstStripBits + 7) / 8;
        return result;
    }

    const mesh::Mesh& mesh_;
    std::uint32_t fvf_;
    FormatGroups groups_;
    unsigned total_;
    unsigned textureFirst_;
    std::array<Group, kMaxComponents> groupOf_{};
    GroupScale scales_[kGroupCount];
    std::vector<SubsetWork> subsets_;
    std::vector<std::uint32_t> entries_;    // record numbers, strip after strip
    std::vector<std::uint8_t> firstSeen_;   // per entry: the record's first use
    std::vector<std::size_t> stripStarts_;  // per strip its first entry, then the end
    RecordTable records_;
    RecordTable reconstructed_;
    std::vector<std::int32_t> recordOfVertex_[2];  // by textured (0) and untextured (1) use
    std::vector<std::int32_t> duplicateOf_;
    std::uint32_t longestStrip_ = 0;
    std::uint32_t mostStrips_ = 0;
    std::uint32_t largestEntryCount_ = 0;
    std::uint32_t largestBackward_ = 0;
    std::vector<Op> ops_;
    std::size_t firstStripOp_ = 0;
    std::array<std::vector<std::uint64_t>, kTableCount> frequency_;  // by symbol
    std::array<std::size_t, kTableCount> symbolCount_{};
    std::vector<std::uint32_t> restartRuns_;
    std::uint32_t run_ = 0;
    VertexRing ring_;
    std::uint32_t created_ = 0;
};

// --- Decoding ---------------------------------------------------------------------------------

struct StreamHeader {
    std::uint32_t version = 0;
    std::uint32_t flags = 0;
    std::uint32_t fvf = 0;
    std::uint32_t longestStrip = 0;
    std::uint32_t restartCount = 0;
    std::uint32_t bitCount = 0;
    std::uint16_t subsets = 0;
    std::uint16_t records = 0;
    std::uint8_t restartWidth = 0;
    std::uint8_t stripCountWidth = 0;
    std::uint8_t entryCountWidth = 0;
    std::uint8_t backwardWidth = 0;
    std::uint8_t widths[kGroupCount] = {0, 0, 0};
    std::uint8_t ringWidth = 0;
};

class ChunkDecoder {
  public:
    ChunkDecoder(std::span<const std::uint8_t> stream, ChunkStatistics* statistics,
                 std::string* error)
        : stream_(stream), statistics_(statistics), error_(error) {}

    std::optional<DecodedChunk> Decode(std::uint32_t maxVersion, std::uint32_t& partCounter) {
        if (!ReadHeader(maxVersion) || !ReadSections()) {
            return std::nullopt;
        }
        DecodedChunk result;
        result.vertexFormat = header_.fvf;
        if (!ReadStripData(result)) {
            return std::nullopt;
        }
        if (statistics_ != nullptr) {
            FillStatistics();
            partCounter += header_.subsets;
            return result;
        }
        if (triangles_ == 0) {
            return Fail("the stream holds no triangle");
        }
        if (groups_.count[kPositions] < 3) {
            return Fail("the stream's vertices have no position");
        }
        result.mesh = BuildMesh(MeshLayout(), partCounter);
        partCounter += header_.subsets;
        return result;
    }

  private:
    std::nullopt_t Fail(const char* reason) {
        Refuse(reason);
        return std::nullopt;
    }
    bool Refuse(const char* reason) {
        if (error_ != nullptr && error_->empty()) {
            *error_ = reason;
        }
        return false;
    }

    bool ReadHeader(std::uint32_t maxVersion) {
        base::ByteReader in(stream_);
        if (stream_.size() < kStreamHeaderSize) {
            return Refuse("the stream is shorter than its header");
        }
        header_.version = in.U32();
        if (header_.version > maxVersion || header_.version >= 3) {
            return Refuse("the stream's version is not readable");
        }
        header_.flags = in.U32();
        header_.fvf = in.U32();
        header_.longestStrip = in.U32();
        header_.restartCount = in.U32();
        header_.bitCount = in.U32();
        header_.subsets = in.U16();
        header_.records = in.U16();
        header_.restartWidth = in.U8();
        header_.stripCountWidth = in.U8();
        header_.entryCountWidth = in.U8();
        header_.backwardWidth = in.U8();
        for (auto& width : header_.widths) {
            width = in.U8();
        }
        header_.ringWidth = in.U8();
        auto groups = DescribeVertexFormat(header_.fvf);
        if (!groups) {
            return Refuse("the stream's vertex format has too many texture sets");
        }
        groups_ = std::move(*groups);
        for (int g = 0; g < kGroupCount; ++g) {
            if (header_.widths[g] < 1 || header_.widths[g] > 16) {
                return Refuse("a component width is outside 1 to 16");
            }
            scales_[g] = ScaleFor(header_.widths[g]);
        }
        if (header_.ringWidth < 2 || header_.ringWidth > 16 || header_.stripCountWidth > 32 ||
            header_.entryCountWidth > 32 || header_.backwardWidth > 32 ||
            header_.restartWidth > 16 || BitLength(header_.longestStrip) > 32) {
            return Refuse("a field width is out of range");
        }
        ringMask_ = (1u << (header_.ringWidth - 1)) - 1;
        ring_.assign(std::size_t{ringMask_} + 1, kRingEmpty);
        records_ = RecordTable(groups_.Total());
        // Every vertex takes at least one bit, so a damaged count reserves no more than that.
        records_.Reserve(std::min<std::size_t>(header_.records, stream_.size() * 8));
        return true;
    }

    bool ReadSections() {
        base::ByteReader in(stream_.subspan(kStreamHeaderSize));
        const unsigned widths[kTableCount] = {header_.restartWidth,
                                              BitLength(header_.longestStrip),
                                              header_.ringWidth,
                                              header_.widths[kPositions],
                                              header_.widths[kBlendWeights],
                                              header_.widths[kTextures],
                                              8,
                                              8};
        for (int t = 0; t < kTableCount; ++t) {
            if ((header_.flags & TableFlag(t)) == 0) {
                continue;
            }
            const std::uint32_t length = in.U32();
            if (!in.ok() || length > in.remaining()) {
                return Refuse("a table section runs past the stream");
            }
            const auto block = in.Bytes(length);
            auto table = HuffmanDecoder::FromTable(block);
            if (!table || table->width() != widths[t]) {
                return Refuse("a table section is refused");
            }
            tableBytes_ += 4 + length;
            stats_.tableBits[t] = length * 8;
            stats_.rawBits[kSectionLengths] += 32;
            if (t < kDiffuseTable) {
                tables_[t] = std::move(table);
            }
        }
        bits_ = base::BitReader(stream_.subspan(kStreamHeaderSize + tableBytes_));
        return true;
    }

    std::optional<std::uint32_t> Symbol(Table table) {
        if (!tables_[table]) {
            return std::nullopt;
        }
        const std::size_t mark = bits_.bitPosition();
        auto symbol = tables_[table]->Read(bits_);
        SizeRecord& size = stats_.coded[table];
        size.codedBits += static_cast<std::uint32_t>(bits_.bitPosition() - mark);
        size.fullBits += tables_[table]->width();
        return symbol;
    }

    std::uint32_t Raw(unsigned count, RawKind kind) {
        const std::size_t mark = bits_.bitPosition();
        const std::uint32_t value = bits_.Bits(count);
        stats_.rawBits[kind] += static_cast<std::uint32_t>(bits_.bitPosition() - mark);
        return value;
    }

    struct StripSpan {
        std::size_t first = 0;
        std::size_t count = 0;
    };
    struct Subset {
        std::uint32_t strips = 0;
        std::uint32_t entries = 0;
        bool untextured = false;
        std::vector<Range> ranges;
        std::vector<StripSpan> spans;  // into the chunk's entry list
    };

    bool ReadStripData(DecodedChunk& result) {
        if (header_.restartCount > 0 && tables_[kRestartTable]) {
            if (header_.restartCount > bits_.bitsLeft()) {
                return Refuse("the restart list runs past the stream");
            }
            for (std::uint32_t i = 0; i < header_.restartCount; ++i) {
                auto value = Symbol(kRestartTable);
                if (!value) {
                    return Refuse("the restart list runs past the stream");
                }
                restarts_.push_back(*value);
            }
        }
        std::vector<Subset> subsets(header_.subsets);
        for (Subset& subset : subsets) {
            subset.strips = Raw(header_.stripCountWidth, kSubsetHeads);
            subset.entries = Raw(header_.entryCountWidth, kSubsetHeads);
            if ((header_.flags & kUntexturedFlagsPresent) != 0) {
                subset.untextured = Raw(1, kSubsetHeads) != 0;
            }
            // Every strip takes at least three bits; more strips than that are damage.
            if (subset.strips > bits_.bitsLeft()) {
                return Refuse("a strip count runs past the stream");
            }
        }
        if (!bits_.ok()) {
            return Refuse("the subset heads run past the stream");
        }
        for (Subset& subset : subsets) {
            if (!ReadSubset(subset, result)) {
                return false;
            }
        }
        subsets_ = std::move(subsets);
        return true;
    }

    bool ReadSubset(Subset& subset, DecodedChunk& result) {
        const unsigned total = groups_.Total();
        const unsigned used = subset.untextured ? groups_.First(kTextures) : total;
        subset.ranges.assign(total, Range{});
        for (unsigned c = 0; c < used; ++c) {
            subset.ranges[c].min = std::bit_cast<float>(Raw(32, kValueRanges));
            subset.ranges[c].max = std::bit_cast<float>(Raw(32, kValueRanges));
        }
        SubsetValues values;
        if (header_.version == 2) {
            const auto read = [&] {
                const std::uint32_t v = Raw(16, kPartValues);
                return v == 0xFFFF ? -1 : static_cast<std::int32_t>(v);
            };
            values.first = read();
            values.second = read();
            values.third = read();
        }
        result.values.push_back(values);
        if (!bits_.ok()) {
            return Refuse("the value ranges run past the stream");
        }
        std::uint32_t entriesLeft = subset.entries;
        for (std::uint32_t s = 0; s < subset.strips; ++s) {
            if (!ReadStrip(subset, entriesLeft)) {
                return false;
            }
        }
        return true;
    }

    struct StripTransform {
        std::array<float, 9> rows{};  // row vectors of the 3x3 part
        std::array<float, 3> translation{};
    };

    std::optional<StripTransform> ReadStripTransform(const Subset& subset, const float* first) {
        const auto unit = [&] {
            return static_cast<float>(
                       SignExtend(Raw(kTransformBits, kStripTransforms), kTransformBits)) /
                   kTransformScale;
        };
        const float a = unit();
        const float b = unit();
        const float c = unit();
        const float d = unit();
        std::int32_t t[3];
        for (auto& v : t) {
            v = SignExtend(Raw(header_.widths[kPositions], kStripTransforms),
                           header_.widths[kPositions]);
        }
        const bool negate1 = Raw(1, kStripTransforms) != 0;
        const bool negate2 = Raw(1, kStripTransforms) != 0;
        const bool hasScale = Raw(1, kStripTransforms) != 0;
        const float scale = hasScale ? std::bit_cast<float>(Raw(32, kStripTransforms)) : 1.0f;
        if (!bits_.ok()) {
            return std::nullopt;
        }
        const auto depth = [](float x, float y, bool negate) {
            const float squared = 1.0f - x * x - y * y;
            const float z = squared < 0 ? 0.0f : std::sqrt(squared);
            return negate ? -z : z;
        };
        const std::array<float, 3> r1 = {a, b, depth(a, b, negate1)};
        const std::array<float, 3> r2 = {c, d, depth(c, d, negate2)};
        const std::array<float, 3> r3 = {r1[1] * r2[2] - r1[2] * r2[1],
                                         r1[2] * r2[0] - r1[0] * r2[2],
                                         r1[0] * r2[1] - r1[1] * r2[0]};
        StripTransform transform;
        for (int i = 0; i < 3; ++i) {
            transform.rows[i] = r1[i] * scale;
            transform.rows[3 + i] = r2[i] * scale;
            transform.rows[6 + i] = r3[i] * scale;
        }
        // The first vertex of the source strip lands at itself plus the coded offset.
        const std::array<float, 3> moved = Transform3(transform, first);
        for (int i = 0; i < 3; ++i) {
            const Range& range = subset.ranges[i];
            const float target = DequantisePredicted(first[i], range.min, range.max, t[i],
                                                     scales_[kPositions].scale);
            transform.translation[i] = target - moved[i];
        }
        return transform;
    }

    static std::array<float, 3> Transform3(const StripTransform& m, const float* v) {
        std::array<float, 3> out{};
        for (int i = 0; i < 3; ++i) {
            out[i] = v[0] * m.rows[i] + v[1] * m.rows[3 + i] + v[2] * m.rows[6 + i];
        }
        return out;
    }

    bool ReadStrip(Subset& subset, std::uint32_t& entriesLeft) {
        auto length = Symbol(kStripLengthTable);
        if (!length) {
            return Refuse("a strip length cannot be read");
        }
        std::optional<StripSpan> source;
        std::optional<StripTransform> transform;
        std::uint32_t triangles = *length;
        if (triangles == 0) {
            const std::uint32_t number = Raw(header_.stripCountWidth, kCopiedStripNumbers);
            if (!bits_.ok() || number >= subset.spans.size()) {
                return Refuse("a copied strip names no earlier strip");
            }
            source = subset.spans[number];
            triangles = static_cast<std::uint32_t>(source->count - 2);
            if (groups_.count[kPositions] >= 3) {
                transform = ReadStripTransform(subset, records_[entries_[source->first]]);
                if (!transform) {
                    return Refuse("a strip transform runs past the stream");
                }
            }
            ++stats_.copiedStrips;
        }
        const std::uint64_t entries = std::uint64_t{triangles} + 2;
        if (entries > entriesLeft) {
            return Refuse("the strips exceed their subset's entry count");
        }
        entriesLeft -= static_cast<std::uint32_t>(entries);
        ++stats_.strips;
        const std::size_t start = entries_.size();
        std::optional<std::uint32_t> p0, p1, p2, previous;
        for (std::uint32_t e = 0; e < entries; ++e) {
            p0 = p1;
            p1 = p2;
            p2 = previous;
            const bool reuse = Raw(1, kReuseFlags) != 0;
            if (!bits_.ok()) {
                return Refuse("a strip runs past the stream");
            }
            std::uint32_t index = 0;
            if (reuse) {
                auto referenced = ReadReference(index);
                if (!referenced) {
                    return false;
                }
            } else {
                if (records_.size() >= header_.records) {
                    return Refuse("the stream makes more vertices than its header announces");
                }
                VertexRecord record;
                if (source) {
                    std::copy_n(records_[entries_[source->first + e]], records_.stride(),
                                record.values.begin());
                    if (transform) {
                        const auto moved = Transform3(*transform, record.values.data());
                        for (int i = 0; i < 3; ++i) {
                            record.values[i] = moved[i] + transform->translation[i];
                        }
                    }
                    record.untextured = subset.untextured;
                } else if (!ReadNewVertex(subset, e, p0, p1, p2, record)) {
                    return Refuse("a vertex runs past the stream");
                }
                index = static_cast<std::uint32_t>(records_.size());
                records_.Append(record.values.data(), record.untextured);
                Push(index);
            }
            if (e >= 2) {
                const std::uint32_t before = entries_[start + e - 1];
                const std::uint32_t twoBefore = entries_[start + e - 2];
                if (index != before && index != twoBefore && before != twoBefore) {
                    ++triangles_;
                }
            }
            entries_.push_back(index);
            previous = index;
        }
        subset.spans.push_back({start, entries_.size() - start});
        return true;
    }

    void Push(std::uint32_t index) {
        ringPosition_ = (ringPosition_ + 1) & ringMask_;
        ring_[ringPosition_] = static_cast<std::uint16_t>(index);
    }

    // The record an entry uses for a reference; a duplicate becomes a new copy.
    std::optional<std::uint32_t> ReadReference(std::uint32_t& index) {
        const bool viaRing = Raw(1, kReferenceKinds) == 0;
        bool duplicate = false;
        std::uint64_t referenced = 0;
        const std::size_t createdBefore = records_.size();
        if (viaRing) {
            auto slot = Symbol(kRingTable);
            if (!slot) {
                return Fail("a ring slot cannot be read");
            }
            const std::uint32_t duplicateBit = 1u << (header_.ringWidth - 1);
            duplicate = (*slot & duplicateBit) != 0;
            const std::uint32_t distance = *slot & (duplicateBit - 1);
            const std::uint16_t held = ring_[(ringPosition_ - distance) & ringMask_];
            if (held == kRingEmpty) {
                return Fail("a ring slot holds no vertex");
            }
            referenced = held;
        } else {
            duplicate = Raw(1, kDuplicateMarks) != 0;
            const std::uint64_t back = Raw(header_.backwardWidth, kBackwardDistances);
            const std::uint64_t count = createdBefore + (duplicate ? 1 : 0);
            if (!bits_.ok() || back > count) {
                return Fail("a backward distance reaches before the first vertex");
            }
            referenced = count - back;
        }
        if (!bits_.ok() || referenced >= createdBefore) {
            return Fail("a reference names a vertex not yet decoded");
        }
        const auto target = static_cast<std::uint32_t>(referenced);
        index = target;
        if (duplicate) {
            if (records_.size() >= header_.records) {
                return Fail("the stream makes more vertices than its header announces");
            }
            records_.AppendCopyOf(target);
            index = static_cast<std::uint32_t>(records_.size() - 1);
        }
        // The ring keeps the referenced vertex, not its copy.
        Push(target);
        return target;
    }

    bool ReadNewVertex(const Subset& subset, std::uint32_t entry, std::optional<std::uint32_t> p0,
                       std::optional<std::uint32_t> p1, std::optional<std::uint32_t> p2,
                       VertexRecord& record) {
        record.untextured = subset.untextured;
        const unsigned used = subset.untextured ? groups_.First(kTextures) : groups_.Total();
        bool absolute = entry == 0 || !tables_[kPositionTable] || !p2.has_value();
        if (!absolute && !restarts_.empty() && restartIndex_ < restarts_.size() &&
            restarts_[restartIndex_] == run_) {
            ++restartIndex_;
            run_ = 0;
            absolute = true;
        } else if (!absolute) {
            ++run_;
        }
        if (absolute) {
            for (unsigned c = 0; c < used; ++c) {
                const GroupScale& s = scales_[groups_.GroupOf(c)];
                const Range& range = subset.ranges[c];
                record.values[c] = DequantiseAbsolute(range.min, range.max,
                                                      Raw(s.bits, kAbsoluteVertices), s.scale);
            }
            return bits_.ok();
        }
        ++stats_.predictedVertices;
        if (!p1) {
            p1 = p2;
        }
        if (!p0) {
            p0 = p1;
        }
        const float* a = records_[*p0];
        const float* b = records_[*p1];
        const float* c2 = records_[*p2];
        for (unsigned c = 0; c < used; ++c) {
            const Group group = groups_.GroupOf(c);
            const GroupScale& s = scales_[group];
            auto symbol = Symbol(ResidualTable(group));
            if (!symbol) {
                return false;
            }
            const Range& range = subset.ranges[c];
            const float prediction = PredictComponent(a, b, c2, c, entry % 2 == 1);
            record.values[c] = DequantisePredicted(prediction, range.min, range.max,
                                                   SignExtend(*symbol, s.bits), s.scale);
        }
        return true;
    }

    // What the mesh keeps of a decoded vertex: the position, room for the normal when the
    // stored format has one, and every texture set as two floats (a one-component set gets a
    // second coordinate of 0). Blend weights and the colour words, which the stream never
    // codes, have no place in the mesh; the model draws without them.
    mesh::VertexLayout MeshLayout() const {
        std::uint32_t flags = mesh::kPositionFlag;
        if ((header_.fvf & mesh::kNormalFlag) != 0) {
            flags |= mesh::kNormalFlag;
        }
        flags |= static_cast<std::uint32_t>(groups_.textureSets.size()) << mesh::kTexCountShift;
        return mesh::VertexLayout{flags};
    }

    mesh::Mesh BuildMesh(mesh::VertexLayout layout, std::uint32_t firstAttribute) {
        mesh::Mesh out(layout, records_.size(), triangles_);
        for (std::size_t v = 0; v < records_.size(); ++v) {
            const float* record = records_[v];
            out.SetPosition(v, {record[0], record[1], record[2]});
            unsigned t = groups_.First(kTextures);
            for (std::size_t set = 0; set < groups_.textureSets.size(); ++set) {
                const float second = groups_.textureSets[set] == 2 ? record[t + 1] : 0.0f;
                out.SetTexCoord(v, static_cast<int>(set), {record[t], second});
                t += groups_.textureSets[set];
            }
        }
        std::size_t face = 0;
        for (std::size_t s = 0; s < subsets_.size(); ++s) {
            const auto attribute = static_cast<std::uint32_t>(firstAttribute + s);
            for (const StripSpan& span : subsets_[s].spans) {
                const std::uint32_t* strip = entries_.data() + span.first;
                for (std::size_t e = 2; e < span.count && face < triangles_; ++e) {
                    const std::uint32_t a = strip[e - 2];
                    const std::uint32_t b = strip[e - 1];
                    const std::uint32_t c = strip[e];
                    if (a == b || b == c || a == c) {
                        continue;
                    }
                    const bool even = e % 2 == 0;
                    out.indices[face * 3 + 0] = static_cast<std::uint16_t>(even ? a : b);
                    out.indices[face * 3 + 1] = static_cast<std::uint16_t>(even ? b : a);
                    out.indices[face * 3 + 2] = static_cast<std::uint16_t>(c);
                    out.attributes[face] = attribute;
                    ++face;
                }
            }
        }
        return out;
    }

    // The bits of one vertex in the stored format: its components, the colour words, and the
    // normal and point size that the stream does not carry.
    std::uint64_t FullVertexBits() const {
        std::uint64_t bits = std::uint64_t{groups_.Total()} * 32;
        bits += (groups_.diffuse ? 32 : 0) + (groups_.specular ? 32 : 0);
        bits += (header_.fvf & mesh::kNormalFlag) != 0 ? 96 : 0;
        bits += (header_.fvf & kFvfPointSize) != 0 ? 32 : 0;
        return bits;
    }

    void FillStatistics() {
        ChunkStatistics& s = *statistics_;
        s = stats_;
        const auto streamBits = static_cast<std::uint32_t>(stream_.size() * 8);
        const std::uint64_t meshBits =
            records_.size() * FullVertexBits() + std::uint64_t{triangles_} * 3 * 16;
        s.total = {0, static_cast<std::uint32_t>(meshBits), streamBits};
        s.version = header_.version;
        s.vertexFormat = header_.fvf;
        s.subsetCount = header_.subsets;
        s.triangles = triangles_;
        s.vertexRecords = static_cast<std::uint32_t>(records_.size());
        constexpr auto kHeaderBits = static_cast<std::uint32_t>(kStreamHeaderSize * 8);
        s.header = {0, kHeaderBits, kHeaderBits};
        s.rawBits[kPadding] = static_cast<std::uint32_t>(
            (stream_.size() - kStreamHeaderSize - tableBytes_) * 8 - bits_.bitPosition());
    }

    std::span<const std::uint8_t> stream_;
    ChunkStatistics* statistics_;
    std::string* error_;
    StreamHeader header_;
    FormatGroups groups_;
    GroupScale scales_[kGroupCount];
    std::array<std::optional<HuffmanDecoder>, kDiffuseTable> tables_;
    std::size_t tableBytes_ = 0;
    base::BitReader bits_;
    std::vector<std::uint32_t> restarts_;
    std::size_t restartIndex_ = 0;
    std::uint32_t run_ = 0;
    std::vector<std::uint16_t> ring_;
    std::uint32_t ringMask_ = 0;  // the ring holds a power of two
    std::uint32_t ringPosition_ = 0;
    RecordTable records_;
    std::vector<Subset> subsets_;
    std::vector<std::uint32_t> entries_;  // record numbers, strip after strip
    std::uint32_t triangles_ = 0;
    ChunkStatistics stats_;
};

}  // namespace

unsigned BitLength(std::uint32_t value) {
    return value == 0 ? 0u : static_cast<unsigned>(std::bit_width(value));
}

std::optional<EncodedChunk> EncodeMeshChunk(const mesh::Mesh& mesh,
                                            std::span<const SubsetInput> subsets, Widths widths,
                                            bool keepOneTextureSet) {
    // Quantisation must not depend on the caller's rounding mode or exception masks.
    const FpuControlGuard fpu;
    if (!mesh::IsValid(mesh)) {
        return std::nullopt;
    }
    std::uint32_t fvf = mesh.layout.flags;
    if (keepOneTextureSet && ((fvf & kFvfTexCountMask) >> kFvfTexCountShift) >= 2) {
        fvf = (fvf & ~kFvfTexCountMask) | (1u << kFvfTexCountShift);
    }
    auto groups = DescribeVertexFormat(fvf);
    if (!groups) {
        return std::nullopt;
    }
    ChunkEncoder encoder(mesh, fvf, std::move(*groups), widths);
    return encoder.Encode(subsets);
}

std::optional<DecodedChunk> DecodeMeshChunk(std::span<const std::uint8_t> stream,
                                            std::uint32_t maxVersion, std::uint32_t& partCounter,
                                            ChunkStatistics* statistics, std::string* error) {
    const FpuControlGuard fpu;
    ChunkDecoder decoder(stream, statistics, error);
    return decoder.Decode(maxVersion, partCounter);
}

}  // namespace chunk_codec
