#include "platform/base/memory_stream.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryStream, BlobStreamReadsAndSeeksButNeverWrites) {
    const std::uint8_t bytes[] = {10, 20, 30, 40, 50};
    base::BlobStream stream(bytes, sizeof bytes);
    std::uint8_t out[8] = {};
    EXPECT_EQ(stream.Read(out, 2), 2u);
    EXPECT_EQ(out[1], 20);
    EXPECT_EQ(stream.Seek(-1, base::SeekOrigin::End), 4u);
    EXPECT_EQ(stream.Read(out, 8), 1u);  // only what is left
    EXPECT_EQ(out[0], 50);
    EXPECT_EQ(stream.Read(out, 8), 0u);
    EXPECT_EQ(stream.Seek(10, base::SeekOrigin::Current), 15u);  // past the end is allowed
    EXPECT_EQ(stream.Read(out, 1), 0u);
    EXPECT_FALSE(stream.Seek(-16, base::SeekOrigin::Current));
    EXPECT_EQ(stream.Position(), 15u);
    EXPECT_FALSE(stream.Write(out, 1));
    EXPECT_EQ(stream.Size(), 5u);
}

TEST(MemoryStream, GrowingStreamFillsGapsWithZeros) {
    base::GrowingStream stream;
    const std::uint8_t data[] = {1, 2, 3};
    ASSERT_TRUE(stream.Write(data, 3));
    ASSERT_TRUE(stream.Seek(5, base::SeekOrigin::Begin));
    ASSERT_TRUE(stream.Write(data, 2));
    ASSERT_TRUE(stream.Seek(1, base::SeekOrigin::Begin));
    ASSERT_TRUE(stream.Write(data + 2, 1));
    EXPECT_EQ(stream.bytes(), (std::vector<std::uint8_t>{1, 3, 3, 0, 0, 1, 2}));
    EXPECT_EQ(stream.Seek(0, base::SeekOrigin::End), 7u);

    ASSERT_TRUE(stream.Seek(INT64_MAX - 1, base::SeekOrigin::Begin));
    EXPECT_FALSE(stream.Write(data, 3));  // no memory for that: refused, nothing changes
    EXPECT_EQ(stream.Size(), 7u);
    EXPECT_FALSE(stream.Seek(2, base::SeekOrigin::Current));  // would overflow
}

}  // namespace
