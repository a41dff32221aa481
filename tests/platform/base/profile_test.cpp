#include "platform/base/profile.h"
#include "platform/base/file.h"
#include "platform/base/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kText =
    "; settings of the renderer\r\n"
    "[Language]\r\n"
    "Current = 1031\r\n"
    "\r\n"
    "[dlgPosDflt]\r\n"
    "  dblClkX=  12 \r\n"
    "Paths=C:\\a, C:\\b ,\"quoted\"\r\n"
    "# not a key=1\r\n"
    "\r\n"
    "[language]\r\n"
    "Current=9\r\n";

TEST(Profile, ReadsSectionsAndKeysIgnoringCase) {
    const auto profile = base::Profile::FromText(kText);
    EXPECT_EQ(profile.GetInt("LANGUAGE", "current", 0), 1031);  // the first section wins
    EXPECT_EQ(profile.GetInt("dlgposdflt", "DBLCLKX", -1), 12);
    EXPECT_EQ(profile.GetInt("dlgPosDflt", "dblClkY", -1), -1);
    EXPECT_EQ(profile.GetString("dlgPosDflt", "Paths"), "C:\\a, C:\\b ,\"quoted\"");
    EXPECT_FALSE(profile.GetString("dlgPosDflt", "# not a key"));
    EXPECT_EQ(profile.Text(), kText);
}

TEST(Profile, AnyTextReadsBackByteForByte) {
    for (const std::string_view text :
         {"", "[S]\nk=v", "[S]\r\nk=v\r", "\n\n\n\r", "\r", "k=v\r\r\n"}) {
        EXPECT_EQ(base::Profile::FromText(text).Text(), text) << testing::PrintToString(text);
    }
}

TEST(Profile, ASetKeepsCommentsSpacingAndLineEnds) {
    auto profile = base::Profile::FromText(kText);
    ASSERT_TRUE(profile.SetInt("dlgPosDflt", "dblClkX", 300));
    ASSERT_TRUE(profile.SetInt("dlgPosDflt", "dblClkY", 40));
    ASSERT_TRUE(profile.SetString("New", "Key", "a, b"));
    ASSERT_TRUE(profile.DeleteKey("language", "CURRENT"));
    EXPECT_EQ(profile.Text(),
              "; settings of the renderer\r\n"
              "[Language]\r\n"
              "\r\n"
              "[dlgPosDflt]\r\n"
              "  dblClkX=  300\r\n"
              "Paths=C:\\a, C:\\b ,\"quoted\"\r\n"
              "# not a key=1\r\n"
              "dblClkY=40\r\n"
              "\r\n"
              "[language]\r\n"
              "Current=9\r\n"
              "\r\n"
              "[New]\r\n"
              "Key=a, b\r\n");
}

TEST(Profile, IntegersBinaryAndRefusedNames) {
    auto profile = base::Profile::FromText("[S]\nneg=-12px\nbig=99999999999\nword=abc\n");
    EXPECT_EQ(profile.GetInt("S", "neg", 0), -12);
    EXPECT_EQ(profile.GetInt("S", "big", 0), INT_MAX);
    EXPECT_EQ(profile.GetInt("S", "word", 7), 7);

    const std::uint8_t bytes[] = {0x00, 0x1F, 0xA5};
    ASSERT_TRUE(profile.SetBinary("MaterialSelector", "Data", bytes));
    EXPECT_EQ(profile.GetString("MaterialSelector", "Data"), "AAPBFK");
    EXPECT_EQ(profile.GetBinary("MaterialSelector", "Data"),
              std::vector<std::uint8_t>(std::begin(bytes), std::end(bytes)));
    ASSERT_TRUE(profile.SetString("S", "odd", "ABC"));
    EXPECT_FALSE(profile.GetBinary("S", "odd"));

    const std::string before = profile.Text();
    EXPECT_FALSE(profile.SetString("S", "key", "two\nlines"));
    EXPECT_FALSE(profile.SetString("S", "a=b", "1"));
    EXPECT_FALSE(profile.SetString("S]", "key", "1"));
    EXPECT_FALSE(profile.SetString("S", ";key", "1"));
    EXPECT_FALSE(profile.SetString("S", " key", "1"));
    EXPECT_FALSE(profile.SetString("", "key", "1"));
    EXPECT_EQ(profile.Text(), before);
}

TEST(Profile, ChangesGoStraightToTheFile) {
    testing_support::TempFolder folder;
    const auto path = folder.path() / "zenor.ini";
    base::Profile profile;
    ASSERT_TRUE(profile.Open(path));  // missing: empty
    ASSERT_TRUE(profile.SetString("Language", "Current", "1033"));
    base::Profile reread;
    ASSERT_TRUE(reread.Open(path));
    EXPECT_EQ(reread.GetInt("Language", "Current", 0), 1033);

    {
        base::ScopedAtomicWriteFault fault(
            [](base::AtomicWriteStep step) { return step == base::AtomicWriteStep::Rename; });
        EXPECT_FALSE(profile.SetString("Language", "Current", "1036"));
    }
    ASSERT_TRUE(reread.Open(path));
    EXPECT_EQ(reread.GetInt("Language", "Current", 0), 1033);
}

}  // namespace
