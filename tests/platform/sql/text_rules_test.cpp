#include "platform/sql/text_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(TextRules, PatternsUseJetWildcardsAndIgnoreCase) {
    struct Case {
        const char* text;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"oak", "Oa*", true},
        {"Oak tree", "*TREE", true},
        {"Eiche", "e?che", true},
        {"Eiche", "e?he", false},
        {"Hölzer", "HÖLZER", true},
        {"ÄPFEL", "äpf*", true},
        {"A1", "a#", true},
        {"AB", "a#", false},
        {"cat", "[bc]at", true},
        {"rat", "[!bc]at", true},
        {"bat", "[!bc]at", false},
        {"m", "[a-z]", true},
        {"[x", "[x", true},
        {"50%", "50%", true},
        {"a_b", "a_b", true},
        {"axb", "a_b", false},
        {"", "*", true},
        {"", "?", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sql::MatchesPattern(c.text, c.pattern), c.matches)
            << c.text << " LIKE " << c.pattern;
    }
}

TEST(TextRules, ComparisonFoldsUmlautsAndKeepsOrder) {
    EXPECT_EQ(sql::CompareNoCase("Hölzer", "HÖLZER"), 0);
    EXPECT_EQ(sql::CompareNoCase("straße", "STRASSE") == 0, false);
    EXPECT_LT(sql::CompareNoCase("apple", "Banana"), 0);
    EXPECT_GT(sql::CompareNoCase("abc", "AB"), 0);
    // A malformed byte compares as itself instead of swallowing what follows.
    EXPECT_LT(sql::CompareNoCase("\xC3", "\xC3x"), 0);
}

}  // namespace
