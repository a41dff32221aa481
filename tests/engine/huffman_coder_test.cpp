// The Huffman coder: tables assembled by hand, round trips with escapes, and damaged input.

#include <gtest/gtest.h>

#include "engine/loaders/huffman_coder.h"

namespace {

// "ZOHF", version 1, B = 2, node count 5, escape symbol 3, then the tree
// 1 (0 s=1) (1 (0 s=2) (0 s=3 as the escape)), least significant bit first.
std::vector<std::uint8_t> HandTable(std::uint8_t version = 1) {
    base::BitWriter tree;
    tree.Bit(true);
    tree.Bit(false);
    tree.Bits(1, 2);
    tree.Bit(true);
    tree.Bit(false);
    tree.Bits(2, 2);
    tree.Bit(false);
    tree.Bits(3, 2);
    std::vector<std::uint8_t> table = {'Z', 'O', 'H', 'F', version, 2, 0, 0,
                                       5,   0,   0,   0,   3,       0, 0, 0};
    for (std::uint8_t byte : tree.Take()) {
        table.push_back(byte);
    }
    return table;
}

TEST(HuffmanCoder, HandMadeTableDecodesCodesAndEscapes) {
    auto decoder = HuffmanDecoder::FromTable(HandTable());
    ASSERT_TRUE(decoder);
    // 0 -> 1; 10 -> 2; 11 then two raw bits -> the escaped 0.
    base::BitWriter coded;
    coded.Bit(false);
    coded.Bit(true);
    coded.Bit(false);
    coded.Bit(true);
    coded.Bit(true);
    coded.Bits(0, 2);
    const auto bytes = coded.Take();
    base::BitReader in(bytes);
    EXPECT_EQ(decoder->Read(in), 1u);
    EXPECT_EQ(decoder->Read(in), 2u);
    EXPECT_EQ(decoder->Read(in), 0u);
    // The rest of the byte is zero bits: symbol 1 again, then the data ends.
    while (in.bitsLeft() > 0) {
        EXPECT_EQ(decoder->Read(in), 1u);
    }
    EXPECT_FALSE(decoder->Read(in));
}

TEST(HuffmanCoder, RoundTripsAndCostsWhatItSays) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> symbols;
        unsigned width;
        const char* magic;
    };
    std::vector<std::uint32_t> skewed;
    for (std::uint32_t i = 0; i < 500; ++i) {
        skewed.push_back(i % 7 == 0 ? 2000 + i : (i * i) % 5);  // many singletons among repeats
    }
    const Case cases[] = {
        {"skewed with escapes", skewed, 12, "ZOHF"},
        {"all distinct", {0, 1, 2, 3, 4, 5, 6, 7}, 3, "ZOHN"},
        {"one repeated symbol", {9, 9, 9, 9}, 4, "ZOHF"},
        {"two symbols and one escape", {1, 1, 2, 2, 2, 3}, 16, "ZOHF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto encoder = HuffmanEncoder::Build(c.symbols, c.width);
        ASSERT_TRUE(encoder);
        const auto table = encoder->Table();
        EXPECT_EQ(std::string(table.begin(), table.begin() + 4), c.magic);
        base::BitWriter out;
        for (std::uint32_t s : c.symbols) {
            ASSERT_TRUE(encoder->Write(s, out));
        }
        EXPECT_EQ(out.bitCount(), encoder->codedBits());
        auto decoder = HuffmanDecoder::FromTable(table);
        ASSERT_TRUE(decoder);
        const auto bytes = out.Take();
        base::BitReader in(bytes);
        for (std::uint32_t s : c.symbols) {
            ASSERT_EQ(decoder->Read(in), s);
        }
    }
    EXPECT_FALSE(HuffmanEncoder::Build(std::vector<std::uint32_t>{8}, 3));  // does not fit
}

TEST(HuffmanCoder, DamagedTablesAreRefused) {
    auto cut = HandTable();
    cut.resize(17);
    auto wrongCount = HandTable();
    wrongCount[8] = 7;
    const std::vector<std::vector<std::uint8_t>> tables = {
        HandTable(2),
        cut,
        wrongCount,
        {'Z', 'O', 'H'},
        {'Z', 'O', 'H', 'X', 1, 0},
        {'Z', 'O', 'H', 'F', 1, 2},
    };
    for (const auto& table : tables) {
        std::string error;
        EXPECT_FALSE(HuffmanDecoder::FromTable(table, &error));
        EXPECT_FALSE(error.empty());
    }
    auto raw = HuffmanDecoder::FromTable(std::vector<std::uint8_t>{'Z', 'O', 'H', 'N', 5, 0});
    ASSERT_TRUE(raw);
    const std::vector<std::uint8_t> bytes = {0x3F};
    base::BitReader in(bytes);
    EXPECT_EQ(raw->Read(in), 0x1Fu);  // raw copy of five bits
    EXPECT_FALSE(raw->Read(in));
}

}  // namespace
