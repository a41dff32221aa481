#include <gtest/gtest.h>

#include <string>

#include "database/p3d/texture_names.h"

namespace database::p3d {
namespace {

TEST(TextureNames, FoldersShareOneGuidPerWrite) {
    TextureNameHider hider(TextureHiding::Folders);
    const std::string wood = hider.StoredName("C:\\maps\\wood.png");
    const std::string stone = hider.StoredName("C:\\maps\\stone.png");
    const std::string other = hider.StoredName("C:/other/wood.png");
    ASSERT_EQ(wood.size(), 38u + 1 + 8);
    EXPECT_EQ(wood.substr(0, 39), stone.substr(0, 39));
    EXPECT_NE(wood.substr(0, 39), other.substr(0, 39));
    EXPECT_EQ(wood.substr(38), "\\wood.png");
    EXPECT_EQ(stone.substr(38), "\\stone.png");
    EXPECT_TRUE(base::Guid::Parse(wood.substr(0, 38)));
    // No folder, or a separator at the very start: the empty folder's GUID.
    EXPECT_EQ(hider.StoredName("bare.png").substr(0, 38),
              hider.StoredName("\\bare.png").substr(0, 38));
    EXPECT_EQ(hider.StoredName(""), "");
}

TEST(TextureNames, WholePathsRepeatWithinAWriteOnly) {
    TextureNameHider first(TextureHiding::WholePaths);
    const std::string once = first.StoredName("maps\\wood.png");
    EXPECT_EQ(first.StoredName("maps\\wood.png"), once);
    EXPECT_NE(first.StoredName("maps\\Wood.png"), once);
    EXPECT_TRUE(base::Guid::Parse(once));
    TextureNameHider second(TextureHiding::WholePaths);
    EXPECT_NE(second.StoredName("maps\\wood.png"), once);
    EXPECT_EQ(TextureNameHider(TextureHiding::None).StoredName("maps\\wood.png"), "maps\\wood.png");
}

TEST(TextureNames, ReplacerKeepsTheFirstPairAndPassesUnknownNames) {
    MaterialNameReplacer replacer;
    replacer.Record("a.png", "{1}\\a.png");
    replacer.Record("a.png", "{2}\\a.png");
    EXPECT_EQ(replacer.MapTextureName("a.png"), "{1}\\a.png");
    EXPECT_EQ(replacer.MapTextureName("A.png"), "A.png");
}

TEST(TextureNames, NetworkPathsLoseTheirShare) {
    struct Case {
        std::string path;
        bool changed;
        std::string result;
    };
    const Case cases[] = {
        {"\\\\server\\share\\maps\\wood.png", true, "maps\\wood.png"},
        {"//server/share/wood.png", true, "wood.png"},
        {"\\\\server\\share", false, "\\\\server\\share"},
        {"C:\\maps\\wood.png", false, "C:\\maps\\wood.png"},
        {"\\maps\\wood.png", false, "\\maps\\wood.png"},
        {"\\\\\\odd", false, "\\\\\\odd"},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        EXPECT_EQ(MakeRelativeToShare(path), c.changed) << c.path;
        EXPECT_EQ(path, c.result) << c.path;
    }
}

}  // namespace
}  // namespace database::p3d
