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

struct StoredTextCase {
    std::string text;    // as the program holds it, UTF-8
    std::string stored;  // the bytes written
};

TEST(TextEncoding, StoredTextKeepsWindows1252WhereItCanAndUtf8Elsewhere) {
    const StoredTextCase cases[] = {
        {"TEX\\WOOD.JPG", "TEX\\WOOD.JPG"},
        {"Gr\xC3\xBCn \xE2\x82\xAC", "Gr\xFCn \x80"},  // umlaut and euro: Windows-1252
        // Cyrillic, CJK and a character beyond the basic plane stay UTF-8.
        {"/home/\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD/tex/wood.png",
         "/home/\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD/tex/wood.png"},
        {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        // Mixed text with one character outside Windows-1252 is written whole as UTF-8.
        {"\xC3\xA9\xD0\x96", "\xC3\xA9\xD0\x96"},
        // Windows-1252 bytes that would read as UTF-8 ("\xC3\xA9" is "Ã©") are written as UTF-8.
        {"\xC3\x83\xC2\xA9", "\xC3\x83\xC2\xA9"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::EncodeStoredText(c.text), c.stored) << c.text;
        EXPECT_EQ(base::DecodeStoredText(c.stored), c.text) << c.text;
    }
    // Two names of one length that Windows-1252 cannot hold stay apart.
    EXPECT_NE(base::EncodeStoredText("\xD0\xB0.png"), base::EncodeStoredText("\xD0\xB1.png"));
    // Older files: Windows-1252 bytes, also those that are no UTF-8, read as before.
    EXPECT_EQ(base::DecodeStoredText("Gr\xFCn\xE9"), "Gr\xC3\xBCn\xC3\xA9");
    EXPECT_EQ(base::DecodeStoredText("\xC3"), "\xC3\x83");
    // Malformed UTF-8 from the caller is written as Windows-1252, as it always was.
    EXPECT_EQ(base::EncodeStoredText("a\x80"), "a?");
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
