#include "platform/base/bit_stream.h"

#include <gtest/gtest.h>

namespace {

TEST(BitStream, ReadsLeastSignificantBitFirst) {
    // 0xB5 = 1011'0101, 0xC0 = 1100'0000: fields of 3, 7 and 6 bits, lowest bits first.
    const std::uint8_t bytes[] = {0xB5, 0xC0};
    base::BitReader reader(bytes);
    EXPECT_EQ(reader.Bits(3), 0b101u);
    EXPECT_EQ(reader.Bits(7), 0b0010110u);  // five bits of 0xB5, then two of 0xC0
    EXPECT_EQ(reader.SignedBits(6), -16);   // 110000
    EXPECT_TRUE(reader.ok());
    EXPECT_EQ(reader.bitsLeft(), 0u);
}

TEST(BitStream, AReadPastTheEndFailsForGood) {
    const std::uint8_t bytes[] = {0xFF, 0xFF};
    base::BitReader reader(bytes);
    EXPECT_EQ(reader.Bits(12), 0xFFFu);
    EXPECT_EQ(reader.Bits(5), 0u);
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.Bits(1), 0u);  // four bits were left, but the failure sticks
    EXPECT_EQ(reader.bitPosition(), 12u);

    base::BitReader tooWide(bytes);
    EXPECT_EQ(tooWide.Bits(33), 0u);
    EXPECT_FALSE(tooWide.ok());
}

TEST(BitStream, WriterRoundTripsThroughTheReader) {
    base::BitWriter writer;
    writer.Bits(0b101, 3);
    writer.Bits(0xFFFFFFFF, 32);
    writer.Bit(false);
    writer.Bits(0xABCD, 9);  // only the low nine bits count
    writer.AlignToByte();
    writer.Bits(0x5A, 8);
    EXPECT_EQ(writer.bytes().size(), 7u);

    base::BitReader reader(writer.bytes());
    EXPECT_EQ(reader.Bits(3), 0b101u);
    EXPECT_EQ(reader.Bits(32), 0xFFFFFFFFu);
    EXPECT_FALSE(reader.Bit());
    EXPECT_EQ(reader.Bits(9), 0xABCDu & 0x1FF);
    reader.AlignToByte();
    EXPECT_EQ(reader.Bits(8), 0x5Au);
    EXPECT_TRUE(reader.ok());
}

}  // namespace
