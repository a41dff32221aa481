#include "platform/base/stored_name.h"
#include "platform/base/temp_folder.h"
#include "platform/base/text_encoding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class StoredName : public ::testing::Test {
  protected:
    void SetUp() override {
        Touch("tex/wood.jpg");
        Touch("tex/Stone.PNG");
        Touch("Models/car/Body.x");
        Touch("same/A.txt");
        Touch("same/a.txt");
    }
    void Touch(const fs::path& relative) {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << "x";
    }

    testing_support::TempFolder folder_;
    const fs::path& root_ = folder_.path();
};

TEST_F(StoredName, ResolvesRelativeNamesIgnoringCase) {
    struct Case {
        const char* stored;
        const char* found;  // relative to the base folder; null when nothing is found
    };
    const Case cases[] = {
        {"TEX\\WOOD.JPG", "tex/wood.jpg"},
        {"tex\\wood.jpg", "tex/wood.jpg"},
        {"tex/STONE.png", "tex/Stone.PNG"},
        {"MODELS>CAR\\BODY.X", "Models/car/Body.x"},
        {"models\\\\car\\.\\body.x", "Models/car/./Body.x"},
        {"TEX", "tex"},
        {"same\\a.txt", "same/a.txt"},  // the exact entry wins
        {"SAME\\A.TXT", "same/A.txt"},  // else the first in byte order
        {"TEX\\WOOD.PNG", nullptr},
        {"NOWHERE\\WOOD.JPG", nullptr},
        {"", nullptr},
        {"\\\\", nullptr},
    };
    for (const auto& c : cases) {
        const auto resolved = base::ResolveStoredName(c.stored, root_);
        if (c.found == nullptr) {
            EXPECT_FALSE(resolved) << c.stored;
        } else {
            EXPECT_EQ(resolved, root_ / c.found) << c.stored;
        }
    }
}

TEST_F(StoredName, AbsoluteNamesStartAtTheRoot) {
    const std::string relativeToRoot = root_.relative_path().string();
    std::string backslashed = relativeToRoot;
    for (char& c : backslashed) {
        if (c == '/') {
            c = '\\';
        }
    }
    const fs::path elsewhere = "/nonexistent-base";
    EXPECT_EQ(base::ResolveStoredName("C:\\" + backslashed + "\\TEX\\WOOD.JPG", elsewhere),
              root_ / "tex/wood.jpg");
    EXPECT_EQ(base::ResolveStoredName("\\" + backslashed + ">tex\\Stone.png", elsewhere),
              root_ / "tex/Stone.PNG");
    EXPECT_FALSE(base::ResolveStoredName("D:\\TEX\\WOOD.JPG", root_));
}

// The user is shown the real path of a name from the root, as the engine hands it back in
// capitals; other names stay as they are stored.
TEST_F(StoredName, ShownNamesAreRealPathsFromTheRoot) {
    const std::string real = (root_ / "tex/Stone.PNG").string();
    EXPECT_EQ(base::ShownStoredName(base::AsciiUpper(real)), real);
    for (const char* kept :
         {"TEX\\WOOD.JPG", "/NOWHERE/WOOD.JPG", "*0;12;3;{00000000-0000};", ""}) {
        EXPECT_EQ(base::ShownStoredName(kept), kept);
    }
}

}  // namespace
