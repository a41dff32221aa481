#include "platform/base/guid.h"
#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// {01234567-89AB-CDEF-0123-456789ABCDEF} as it lies in a file, assembled by hand.
const std::vector<std::uint8_t> kKnownBytes = {0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD,
                                               0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

TEST(Guid, TextAndBytesOfAKnownValue) {
    const auto guid = base::Guid::Parse("{01234567-89ab-CDEF-0123-456789abcdef}");
    ASSERT_TRUE(guid);
    EXPECT_EQ(guid->data1, 0x01234567u);
    EXPECT_EQ(guid->data2, 0x89ABu);
    EXPECT_EQ(guid->data3, 0xCDEFu);
    EXPECT_EQ(guid->ToString(), "{01234567-89AB-CDEF-0123-456789ABCDEF}");

    base::ByteWriter writer;
    guid->Write(writer);
    EXPECT_EQ(writer.bytes(), kKnownBytes);

    base::ByteReader reader(kKnownBytes);
    EXPECT_EQ(base::Guid::Read(reader), *guid);
    EXPECT_TRUE(reader.AtEnd());
}

TEST(Guid, RejectsMalformedTextAndShortBytes) {
    for (const char* text :
         {"", "01234567-89AB-CDEF-0123-456789ABCDEF", "{01234567-89AB-CDEF-0123-456789ABCDE}",
          "{01234567-89AB-CDEF-0123-456789ABCDEG}", "{01234567-89AB-CDEF+0123-456789ABCDEF}",
          "{01234567-89AB-CDEF-0123-456789ABCDEF}x"}) {
        EXPECT_FALSE(base::Guid::Parse(text)) << text;
    }
    base::ByteReader reader(kKnownBytes.data(), 15);
    EXPECT_TRUE(base::Guid::Read(reader).IsNull());
    EXPECT_FALSE(reader.ok());
}

TEST(Guid, CreatedGuidsAreVersion4AndDistinct) {
    std::set<base::Guid> seen;
    for (int i = 0; i < 64; ++i) {
        const auto guid = base::Guid::Create();
        EXPECT_EQ(guid.data3 >> 12, 4);
        EXPECT_EQ(guid.data4[0] >> 6, 2);
        EXPECT_EQ(base::Guid::Parse(guid.ToString()), guid);
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
