#include "database/texture_write_protect.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/engine_fixture.h"
#include "platform/image/codec.h"

namespace {

namespace fs = std::filesystem;

class TexDefTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        folder = fs::temp_directory_path() / ("zr_texdef_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        const auto png = image::Encode(image::Bitmap(2, 2, 0xFF112233), image::ImageFormat::Png);
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            std::ofstream(folder / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(png->data()),
                       static_cast<std::streamsize>(png->size()));
        }
        ASSERT_EQ(ZVSetTextureDirectory(folder.string().c_str(), 0), base::kOk);
    }
    void TearDown() override {
        database::RemoveTexDefWriteProtectCallback();
        fs::remove_all(folder);
        EngineTest::TearDown();
    }
    static bool Protected(Texture_* texture) {
        std::uint8_t value = 0;
        EXPECT_EQ(ZVGetTextureWriteProtect(texture, &value), base::kOk);
        return value != 0;
    }

    fs::path folder;
};

TEST_F(TexDefTest, CreatedTexturesTakeTheMarkOfTheirFile) {
    std::ofstream(folder / "a.png.texdef") << "; kept\n[Texture]\nWriteProtected=1\n";
    std::ofstream(folder / "b.png.texdef") << "[Texture]\nWriteProtected=0\n";
    fs::create_directories(folder / "c.png.texdef");  // a folder is no file
    ASSERT_TRUE(database::InstallTexDefWriteProtectCallback());
    EXPECT_FALSE(database::InstallTexDefWriteProtectCallback());

    struct Case {
        const char* name;
        bool writeProtected;
    };
    for (const Case& c : {Case{"A.PNG", true}, Case{"b.png", false}, Case{"c.png", false}}) {
        Texture_* texture = nullptr;
        ASSERT_EQ(ZVCreateTextureFromFile(c.name, nullptr, &texture), base::kOk) << c.name;
        EXPECT_EQ(Protected(texture), c.writeProtected) << c.name;
        ZVReleaseTexture(&texture);
    }
}

TEST_F(TexDefTest, TheFileFollowsTheTexture) {
    const fs::path a = folder / "a.png";
    EXPECT_EQ(database::TexDefPath(a), folder / "a.png.texdef");
    Texture_* texture = nullptr;
    ASSERT_EQ(ZVCreateTextureFromFile("a.png", nullptr, &texture), base::kOk);
    // Both say "not protected": nothing is written.
    EXPECT_TRUE(database::UpdateTexDefWriteProtected(texture, a));
    EXPECT_FALSE(fs::exists(database::TexDefPath(a)));
    ASSERT_EQ(ZVSetTextureWriteProtect(texture, 1), base::kOk);
    EXPECT_TRUE(database::UpdateTexDefWriteProtected(texture, a));
    EXPECT_TRUE(database::ReadTexDefWriteProtected(a));
    EXPECT_FALSE(database::UpdateTexDefWriteProtected(nullptr, a));
    EXPECT_FALSE(database::UpdateTexDefWriteProtected(texture, {}));
    ZVReleaseTexture(&texture);
    EXPECT_FALSE(database::WriteTexDefWriteProtected(folder / "missing" / "x.png", true));
}

}  // namespace
