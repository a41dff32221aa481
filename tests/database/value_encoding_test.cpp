#include "database/value_encoding.h"

#include <gtest/gtest.h>

namespace database {
namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) {
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

TEST(LongBinary, StoresOrDeflatesAsTheHeaderSays) {
    // Short data does not shrink: kind 2, the size, the bytes.
    EXPECT_EQ(EncodeLongBinary(Bytes({'a', 'b', 'c'})),
              Bytes({2, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'}));
    EXPECT_EQ(EncodeLongBinary({}), Bytes({2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(DecodeLongBinary(Bytes({2, 0, 0, 0, 0, 0, 0, 0})), std::vector<std::uint8_t>{});

    const std::vector<std::uint8_t> repetitive(4000, 'x');
    const auto packed = EncodeLongBinary(repetitive);
    ASSERT_LT(packed.size(), 100u);
    EXPECT_EQ(packed[0], 1);
    EXPECT_EQ(packed[4] | (packed[5] << 8), 4000);
    EXPECT_EQ(packed[8], 0x78);  // a zlib stream
    EXPECT_EQ(DecodeLongBinary(packed), repetitive);
}

TEST(LongBinary, DisagreeingHeaderPayloadAndSizeIsRefused) {
    auto packed = EncodeLongBinary(std::vector<std::uint8_t>(4000, 'x'));
    auto claimsMore = packed;
    claimsMore[4] = 0xA1;  // inflates to fewer bytes than it claims
    ASSERT_GT(packed.size(), 12u);
    const std::vector<std::uint8_t> truncated(packed.begin(), packed.end() - 4);
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        Bytes({2, 0, 0, 0}),
        Bytes({3, 0, 0, 0, 0, 0, 0, 0}),
        Bytes({2, 0, 0, 0, 5, 0, 0, 0, 'a'}),
        Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x78, 0x9C}),
        claimsMore,
        truncated,
    };
    for (const auto& value : bad) {
        EXPECT_FALSE(DecodeLongBinary(value).has_value()) << value.size();
    }
}

TEST(ObjectReference, ParsesAsWrittenAndRejectsWhatIsNot) {
    HierObjInfoItem item;
    item.DBID = 7001;
    item.ID = 42;
    item.Guid = *base::Guid::Parse("{11111111-0000-4000-8000-000000000002}");
    const std::string text = FormatDBObjectReference(item);
    EXPECT_EQ(text, "*0;7001;42;{11111111-0000-4000-8000-000000000002};");

    struct Case {
        const char* text;
        bool parses;
        std::uint32_t dbid;
        std::uint32_t id;
        bool hasGuid;
    };
    const Case cases[] = {
        {"*0;7001;42;{11111111-0000-4000-8000-000000000002};", true, 7001, 42, true},
        {"*0;7001;42;{11111111-0000-4000-8000-000000000002};tail", true, 7001, 42, true},
        {"*0;7001;42;", true, 7001, 42, false},
        {"*0;7001;42;{11111111-0000-4000-8000-000000000002}", true, 7001, 42, false},
        {"*0;7001;42", false, 0, 0, false},
        {"*0;7001;42;{not-a-guid};", false, 0, 0, false},
        {"*1;7001;42;", false, 0, 0, false},
        {"", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        HierObjInfoItem out;
        out.Name = "kept";
        EXPECT_EQ(ParseObjectReference(c.text, out), c.parses) << c.text;
        if (c.parses) {
            EXPECT_EQ(out.DBID, c.dbid);
            EXPECT_EQ(out.ID, c.id);
            EXPECT_EQ(out.Kind, kObjectKind);
            EXPECT_EQ(!out.Guid.IsNull(), c.hasGuid) << c.text;
            EXPECT_EQ(out.Name, "kept");
        }
    }
}

TEST(StoredImages, RoundTripAndTransparency) {
    image::Bitmap bitmap(4, 3, image::MakeArgb(255, 10, 200, 30));
    EXPECT_FALSE(BitmapHasTransparency(bitmap));
    bitmap.at(2, 1) = image::MakeArgb(253, 0, 0, 0);
    EXPECT_TRUE(BitmapHasTransparency(bitmap));
    const auto png = EncodeStoredImage(bitmap, StoredImageFormat::Png);
    ASSERT_TRUE(png);
    const Preview back = DecodeStoredImage(*png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, bitmap.pixels);
    EXPECT_EQ(DecodeStoredImage(std::vector<std::uint8_t>{1, 2, 3}), nullptr);
    EXPECT_EQ(JoinStringList({"a", "bc"}).size(), 2u + 3u + 10u);
}

}  // namespace
}  // namespace database
