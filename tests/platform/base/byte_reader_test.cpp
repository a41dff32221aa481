#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteReader, ReadsLittleEndianAndFailsPastTheEnd) {
    const std::uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    base::ByteReader reader(data, sizeof data);
    EXPECT_EQ(reader.U32(), 0x04030201u);
    EXPECT_TRUE(reader.ok());
    EXPECT_EQ(reader.U32(), 0u);  // only two bytes left
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.U8(), 0u);  // the failure is sticky
    EXPECT_EQ(reader.position(), 4u);
}

TEST(ByteReader, CountsAreCheckedWithoutOverflow) {
    const std::uint8_t data[16] = {};
    base::ByteReader reader(data, sizeof data);
    EXPECT_TRUE(reader.CanRead(4, 4));
    EXPECT_FALSE(reader.CanRead(UINT64_MAX / 2, 4));
    EXPECT_FALSE(reader.ok());
}

TEST(ByteReader, StringsStopAtTheirLimits) {
    const std::uint8_t data[] = {'a', 'b', 0, 'c', 'd'};
    base::ByteReader reader(data, sizeof data);
    EXPECT_EQ(reader.CString(), "ab");
    EXPECT_EQ(reader.CString(), "");  // "cd" has no terminator
    EXPECT_FALSE(reader.ok());
}

TEST(ByteWriter, RoundTripsThroughTheReader) {
    base::ByteWriter writer;
    writer.U16(0xBEEF);
    writer.F32(1.5f);
    writer.FixedString("name", 8);
    writer.PatchAt<std::uint16_t>(0, 0x1234);
    base::ByteReader reader(writer.bytes());
    EXPECT_EQ(reader.U16(), 0x1234);
    EXPECT_EQ(reader.F32(), 1.5f);
    EXPECT_EQ(reader.FixedString(8), "name");
    EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
