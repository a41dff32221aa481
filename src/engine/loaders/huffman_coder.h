#pragma once
// The Huffman coder of the geometry streams. Values are symbols of a fixed width B (1 to 16
// bits). Symbols that occur only once get no code of their own: they are sent as one escape
// code followed by their B raw bits. Bits are packed least significant bit first.
//
// The code table travels as a table block: "ZOHF" {u8 version 1, u8 B, u16 low bits of the
// coded size, u32 node count, u32 escape symbol (0xFFFFFFFF for none)} and the tree in
// pre-order (1 then both subtrees for an inner node, 0 then B bits for a leaf; the escape leaf
// is written as the escape symbol), or "ZOHN" {u16 B} when no symbol occurs twice, in which
// case the values are copied raw.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/bit_stream.h"

class HuffmanEncoder {
  public:
    // Empty for a width outside 1..16 or a symbol that does not fit it.
    static std::optional<HuffmanEncoder> Build(std::span<const std::uint32_t> symbols,
                                               unsigned width);
    // The same code from how often each symbol occurs (indexed by symbol); empty for a width
    // outside 1..16 or a symbol that occurs but does not fit it.
    static std::optional<HuffmanEncoder> FromFrequencies(std::span<const std::uint64_t> frequency,
                                                         unsigned width);

    std::vector<std::uint8_t> Table() const;
    // Writes one symbol; false for a symbol the code was not built for.
    bool Write(std::uint32_t symbol, base::BitWriter& out) const;
    // The bits that writing every symbol given to Build takes.
    std::uint64_t codedBits() const { return codedBits_; }
    unsigned width() const { return width_; }

  private:
    struct Code {
        std::uint32_t bits = 0;  // the path, first step in bit 0
        unsigned length = 0;
        bool present = false;
    };
    unsigned width_ = 0;
    bool raw_ = true;
    std::uint32_t escapeSymbol_ = 0xFFFFFFFFu;
    Code escape_;
    std::vector<Code> codes_;  // by symbol
    std::vector<std::uint8_t> tree_;
    std::size_t treeBits_ = 0;
    std::uint32_t nodeCount_ = 0;
    std::uint64_t codedBits_ = 0;
};

class HuffmanDecoder {
  public:
    // Reads a table block; empty (with a reason) for a short block, an unknown magic, a
    // version other than 1 or a tree that does not fit its header.
    static std::optional<HuffmanDecoder> FromTable(std::span<const std::uint8_t> table,
                                                   std::string* error = nullptr);

    // One symbol; empty when the coded data ends first.
    std::optional<std::uint32_t> Read(base::BitReader& in) const;
    unsigned width() const { return width_; }

  private:
    struct Node {
        std::int32_t children[2] = {-1, -1};  // -1 for a leaf
        std::uint32_t symbol = 0;
        bool escape = false;
    };
    // Where the first `lookupBits_` bits of a code lead: a leaf, or the inner node reached
    // after all of them.
    struct Lookup {
        std::int32_t node = 0;
        std::uint32_t length = 0;  // bits taken
    };
    bool ReadTree(base::BitReader& bits, std::uint32_t escapeSymbol, unsigned depth);
    void BuildLookup();
    unsigned width_ = 0;
    bool raw_ = true;
    std::vector<Node> nodes_;  // node 0 is the root
    unsigned lookupBits_ = 0;
    std::vector<Lookup> lookup_;  // by the next `lookupBits_` bits
};
