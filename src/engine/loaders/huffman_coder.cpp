#include "engine/loaders/huffman_coder.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

namespace {

constexpr char kTableMagic[] = "ZOHF";
constexpr char kRawMagic[] = "ZOHN";
constexpr std::size_t kTableHeaderSize = 16;
constexpr std::size_t kRawHeaderSize = 6;
constexpr std::uint8_t kTableVersion = 1;
// Deeper than any code a 32-bit frequency can give; a deeper tree is damaged.
constexpr unsigned kMaxDepth = 64;
// Codes are looked up this many bits at a time; longer ones go on bit by bit.
constexpr unsigned kLookupBits = 10;

struct BuildNode {
    std::uint64_t frequency = 0;
    std::uint32_t symbol = 0;
    bool escape = false;
    std::int32_t children[2] = {-1, -1};
};

}  // namespace

std::optional<HuffmanEncoder> HuffmanEncoder::Build(std::span<const std::uint32_t> symbols,
                                                    unsigned width) {
    if (width < 1 || width > 16) {
        return std::nullopt;
    }
    const std::uint32_t symbolCount = 1u << width;
    std::vector<std::uint64_t> frequency(symbolCount, 0);
    for (std::uint32_t symbol : symbols) {
        if (symbol >= symbolCount) {
            return std::nullopt;
        }
        ++frequency[symbol];
    }
    return FromFrequencies(frequency, width);
}

std::optional<HuffmanEncoder> HuffmanEncoder::FromFrequencies(
    std::span<const std::uint64_t> frequencies, unsigned width) {
    if (width < 1 || width > 16) {
        return std::nullopt;
    }
    const std::uint32_t symbolCount = 1u << width;
    std::uint64_t total = 0;
    for (std::size_t symbol = 0; symbol < frequencies.size(); ++symbol) {
        if (symbol >= symbolCount && frequencies[symbol] != 0) {
            return std::nullopt;
        }
        total += frequencies[symbol];
    }
    const auto frequency = [&](std::uint32_t symbol) {
        return symbol < frequencies.size() ? frequencies[symbol] : std::uint64_t{0};
    };
    HuffmanEncoder encoder;
    encoder.width_ = width;
    encoder.codes_.resize(symbolCount);

    std::vector<BuildNode> nodes;
    std::uint64_t escapes = 0;
    for (std::uint32_t symbol = 0; symbol < symbolCount; ++symbol) {
        if (frequency(symbol) == 1) {
            ++escapes;
            encoder.escapeSymbol_ = symbol;
        } else if (frequency(symbol) > 1) {
            nodes.push_back({frequency(symbol), symbol, false, {-1, -1}});
        }
    }
    if (nodes.empty()) {
        // No symbol occurs twice: the values are copied raw.
        encoder.codedBits_ = total * width;
        return encoder;
    }
    encoder.raw_ = false;
    if (escapes != 0) {
        nodes.push_back({escapes, encoder.escapeSymbol_, true, {-1, -1}});
    }
    // Join the two least frequent nodes until one is left; equal frequencies keep the order in
    // which they came.
    std::multimap<std::uint64_t, std::int32_t> queue;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        queue.emplace(nodes[i].frequency, static_cast<std::int32_t>(i));
    }
    while (queue.size() > 1) {
        const auto first = queue.begin()->second;
        queue.erase(queue.begin());
        const auto second = queue.begin()->second;
        queue.erase(queue.begin());
        BuildNode joined;
        joined.frequency = nodes[first].frequency + nodes[second].frequency;
        joined.children[0] = first;
        joined.children[1] = second;
        nodes.push_back(joined);
        queue.emplace(joined.frequency, static_cast<std::int32_t>(nodes.size() - 1));
    }
    encoder.nodeCount_ = static_cast<std::uint32_t>(nodes.size());

    // Codes and the tree description, in pre-order.
    base::BitWriter tree;
    struct Visit {
        std::int32_t node;
        std::uint32_t path;
        unsigned depth;
    };
    std::vector<Visit> stack{{queue.begin()->second, 0, 0}};
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        const BuildNode& node = nodes[visit.node];
        if (node.children[0] < 0) {
            tree.Bit(false);
            tree.Bits(node.symbol, width);
            Code& code = node.escape ? encoder.escape_ : encoder.codes_[node.symbol];
            code = {visit.path, visit.depth, true};
            const std::uint64_t occurrences = node.escape ? escapes : node.frequency;
            encoder.codedBits_ += occurrences * visit.depth;
            continue;
        }
        tree.Bit(true);
        // The first subtree is described first, so it goes on the stack last.
        stack.push_back({node.children[1], visit.path | (1u << visit.depth), visit.depth + 1});
        stack.push_back({node.children[0], visit.path, visit.depth + 1});
    }
    encoder.codedBits_ += escapes * width;
    encoder.treeBits_ = tree.bitCount();
    encoder.tree_ = tree.Take();
    return encoder;
}

std::vector<std::uint8_t> HuffmanEncoder::Table() const {
    base::ByteWriter out;
    if (raw_) {
        out.Bytes(kRawMagic, 4);
        out.U16(static_cast<std::uint16_t>(width_));
        return out.Take();
    }
    out.Bytes(kTableMagic, 4);
    out.U8(kTableVersion);
    out.U8(static_cast<std::uint8_t>(width_));
    out.U16(static_cast<std::uint16_t>(codedBits_ & 0xFFFF));
    out.U32(nodeCount_);
    out.U32(escapeSymbol_);
    out.Bytes(tree_.data(), (treeBits_ + 7) / 8);
    return out.Take();
}

bool HuffmanEncoder::Write(std::uint32_t symbol, base::BitWriter& out) const {
    if (symbol >= codes_.size()) {
        return false;
    }
    if (raw_) {
        out.Bits(symbol, width_);
        return true;
    }
    const Code& code = codes_[symbol];
    if (code.present) {
        out.Bits(code.bits, code.length);
        return true;
    }
    if (!escape_.present) {
        return false;
    }
    out.Bits(escape_.bits, escape_.length);
    out.Bits(symbol, width_);
    return true;
}

bool HuffmanDecoder::ReadTree(base::BitReader& bits, std::uint32_t escapeSymbol, unsigned depth) {
    if (depth > kMaxDepth) {
        return false;
    }
    const std::size_t index = nodes_.size();
    nodes_.emplace_back();
    const bool inner = bits.Bit();
    if (!bits.ok()) {
        return false;
    }
    if (!inner) {
        const std::uint32_t symbol = bits.Bits(width_);
        nodes_[index].symbol = symbol;
        nodes_[index].escape = symbol == escapeSymbol;
        return bits.ok();
    }
    for (int child = 0; child < 2; ++child) {
        nodes_[index].children[child] = static_cast<std::int32_t>(nodes_.size());
        if (!ReadTree(bits, escapeSymbol, depth + 1)) {
            return false;
        }
    }
    return true;
}

std::optional<HuffmanDecoder> HuffmanDecoder::FromTable(std::span<const std::uint8_t> table,
                                                        std::string* error) {
    auto fail = [error](const char* why) -> std::optional<HuffmanDecoder> {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    };
    if (table.size() < kRawHeaderSize) {
        return fail("a code table is shorter than its header");
    }
    base::ByteReader r(table);
    const auto magic = r.Bytes(4);
    HuffmanDecoder decoder;
    if (std::memcmp(magic.data(), kRawMagic, 4) == 0) {
        decoder.width_ = r.U16();
        if (decoder.width_ < 1 || decoder.width_ > 32) {
            return fail("a raw code table has no usable width");
        }
        return decoder;
    }
    if (std::memcmp(magic.data(), kTableMagic, 4) != 0) {
        return fail("a code table has an unknown magic");
    }
    if (table.size() < kTableHeaderSize) {
        return fail("a code table is shorter than its header");
    }
    const std::uint8_t version = r.U8();
    decoder.width_ = r.U8();
    r.U16();
    const std::uint32_t nodeCount = r.U32();
    const std::uint32_t escapeSymbol = r.U32();
    if (version != kTableVersion) {
        return fail("a code table has an unknown version");
    }
    if (decoder.width_ < 1 || decoder.width_ > 16 || nodeCount > (2u << decoder.width_) + 1 ||
        nodeCount == 0) {
        return fail("a code table's header does not fit a tree");
    }
    decoder.raw_ = false;
    base::BitReader bits(table.subspan(kTableHeaderSize));
    if (!decoder.ReadTree(bits, escapeSymbol, 0) || decoder.nodes_.size() != nodeCount) {
        return fail("a code table's tree is damaged");
    }
    decoder.BuildLookup();
    return decoder;
}

void HuffmanDecoder::BuildLookup() {
    struct Visit {
        std::int32_t node;
        std::uint32_t path;
        unsigned depth;
    };
    unsigned deepest = 0;
    std::vector<Visit> stack{{0, 0, 0}};
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, visit.depth);
        const Node& node = nodes_[static_cast<std::size_t>(visit.node)];
        if (node.children[0] >= 0 && visit.depth < kLookupBits) {
            stack.push_back({node.children[0], visit.path, visit.depth + 1});
            stack.push_back({node.children[1], visit.path | (1u << visit.depth), visit.depth + 1});
        }
    }
    lookupBits_ = deepest;
    lookup_.assign(std::size_t{1} << lookupBits_, Lookup{});
    stack.push_back({0, 0, 0});
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        const Node& node = nodes_[static_cast<std::size_t>(visit.node)];
        if (node.children[0] >= 0 && visit.depth < lookupBits_) {
            stack.push_back({node.children[0], visit.path, visit.depth + 1});
            stack.push_back({node.children[1], visit.path | (1u << visit.depth), visit.depth + 1});
            continue;
        }
        // Every window whose first bits are this node's path leads here.
        for (std::uint32_t rest = 0; rest < (1u << (lookupBits_ - visit.depth)); ++rest) {
            lookup_[visit.path | (rest << visit.depth)] = {visit.node, visit.depth};
        }
    }
}

std::optional<std::uint32_t> HuffmanDecoder::Read(base::BitReader& in) const {
    if (raw_) {
        const std::uint32_t value = in.Bits(width_);
        return in.ok() ? std::optional(value) : std::nullopt;
    }
    const Lookup& first = lookup_[in.Peek(lookupBits_)];
    if (first.length != 0 && !in.SkipBits(first.length)) {
        return std::nullopt;
    }
    auto at = static_cast<std::size_t>(first.node);
    while (nodes_[at].children[0] >= 0) {
        const bool second = in.Bit();
        if (!in.ok()) {
            return std::nullopt;
        }
        at = static_cast<std::size_t>(nodes_[at].children[second ? 1 : 0]);
    }
    if (!nodes_[at].escape) {
        return nodes_[at].symbol;
    }
    const std::uint32_t value = in.Bits(width_);
    return in.ok() ? std::optional(value) : std::nullopt;
}
