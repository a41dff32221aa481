#include "platform/base/text_encoding.h"

#include <gtest/gtest.h>

namespace {

struct Cp1252Case {
    std::string bytes;
    std::string utf8;
};

TEST(TextEncoding, Cp1252ToUtf8AndBack) {
    const Cp1252Case cases[] = {
        {"plain", "plain"},
        {"\x80", "\xE2\x82\xAC"},                                              // euro sign
        {"\x9F", "\xC5\xB8"},                                                  // Y with diaeresis
        {"\x85", "\xE2\x80\xA6"},                                              // ellipsis
        {"\xA0\xE9\xFF", "\xC2\xA0\xC3\xA9\xC3\xBF"},                          // Latin-1 range
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // undefined bytes
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::Cp1252ToUtf8(c.bytes), c.utf8);
        EXPECT_EQ(base::Utf8ToCp1252(c.utf8), c.bytes);
    }
    std::string every;
    for (int byte = 0; byte < 256; ++byte) {
        every += static_cast<char>(byte);
    }
    EXPECT_EQ(base::Utf8ToCp1252(base::Cp1252ToUtf8(every)), every);
}

TEST(TextEncoding, UnmappableAndMalformedUtf8BecomeQuestionMarks) {
    const Cp1252Case cases[] = {
        {"?", "\xE4\xB8\xAD"},      // a CJK character
        {"?", "\xF0\x9F\x98\x80"},  // outside the basic plane
        {"?x", "\x80x"},            // stray continuation byte
        {"??",
         "\xC3"                   // truncated sequence, then
         "\xC0"},                 // a lead byte with nothing after it
        {"??", "\xC0\xAF"},       // overlong '/'
        {"???", "\xED\xA0\x80"},  // surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::Utf8ToCp1252(c.utf8), c.bytes);
    }
}

TEST(TextEncoding, CaseRulesTouchOnlyAscii) {
    EXPECT_EQ(base::AsciiUpper("tex\\wood.jpg \xC3\xA9"), "TEX\\WOOD.JPG \xC3\xA9");
    EXPECT_EQ(base::AsciiLower("TEX>WOOD"), "tex>wood");
    EXPECT_TRUE(base::AsciiEqualNoCase("Wood.JPG", "wOOD.jpg"));
    EXPECT_FALSE(base::AsciiEqualNoCase("wood", "woo"));
    EXPECT_FALSE(base::AsciiEqualNoCase("\xC3\xA9", "\xC3\x89"));
    EXPECT_EQ(base::AsciiCompareNoCase("abc", "ABD"), -1);
    EXPECT_EQ(base::AsciiCompareNoCase("ab", "A"), 1);
    EXPECT_EQ(base::AsciiCompareNoCase("_", "a"), 1);     // as if both were upper case
    EXPECT_EQ(base::AsciiCompareNoCase("\xE9", "z"), 1);  // bytes compare unsigned
}

}  // namespace
