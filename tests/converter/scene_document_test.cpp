// The document's side of a scene: opening the sample and damaged files, and what the click
// tools change on the objects.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QImage>
#include <QRect>
#include <set>

#include "converter/document/object_set.h"
#include "converter/player/player_control.h"
#include "engine/core/engine_root.h"
#include "engine/zv_api.h"

namespace converter {
namespace {

const std::filesystem::path kSamples = std::filesystem::path(ZR_SOURCE_DIR) / "samples";

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(ZVStart(nullptr), base::kOk); }
    void TearDown() override { EXPECT_EQ(ZVStop(), base::kOk); }
};

TEST_F(SceneTest, SampleOpensWithItsTextures) {
    CLoadedObjectSet set;
    std::string error;
    ASSERT_TRUE(LoadObjectFile(kSamples / "courtyard.3ds", set, &error)) << error;
    ASSERT_EQ(set.size(), 1u);
    Model_* model = nullptr;
    ASSERT_EQ(ZVGetObjectModel(set.At(0), &model), base::kOk);
    std::uint32_t parts = 0;
    ZVGetModelPartCount(model, &parts);
    EXPECT_EQ(parts, 3u) << "floor, block and pyramid";
    int textured = 0;
    for (std::uint32_t p = 0; p < parts; ++p) {
        Material_* material = nullptr;
        ASSERT_EQ(ZVGetObjectPartMaterial(set.At(0), p, &material, nullptr), base::kOk);
        Texture_* texture = nullptr;
        if (ZVGetMaterialTexture(material, 0, &texture) == base::kOk && texture != nullptr) {
            ++textured;
            ZVReleaseTexture(&texture);
        }
        ZVReleaseMaterial(&material);
    }
    EXPECT_EQ(textured, 2) << "the floor's tiles and the block's bricks";
    ZVReleaseModel(&model);
}

TEST_F(SceneTest, MissingAndDamagedFilesAreNamed) {
    const auto damaged = std::filesystem::temp_directory_path() / "zenor_damaged.3ds";
    {
        std::ofstream out(damaged, std::ios::binary);
        out << "MM\x20\0\0\0garbage that is no chunk file";
    }
    for (const auto& path : {kSamples / "missing.3ds", damaged}) {
        CLoadedObjectSet set;
        std::string error;
        EXPECT_FALSE(LoadObjectFile(path, set, &error));
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_TRUE(set.empty());
    }
    std::filesystem::remove(damaged);
}

}  // namespace
}  // namespace converter

namespace converter {
namespace {

TEST_F(SceneTest, PlayerDrawsTheSampleFittedAndLit) {
    CLoadedObjectSet set;
    std::string error;
    ASSERT_TRUE(LoadObjectFile(kSamples / "courtyard.3ds", set, &error)) << error;
    CPlayerControl player;
    ASSERT_EQ(player.AttachEngine(CurrentRoot()), base::kOk);
    player.SetObjects(set.Handles());
    const QImage picture = player.RenderToImage({320, 240});
    ASSERT_FALSE(picture.isNull());
    picture.save((std::filesystem::temp_directory_path() / "zenor_sample.png").string().c_str());
    // Fitted: the scene spans most of the picture. Lit: its faces show several shades.
    const QRgb background = picture.pixel(0, 0);
    std::set<QRgb> colours;
    QRect box;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != background) {
                colours.insert(picture.pixel(x, y));
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    EXPECT_GT(box.width(), picture.width() / 2);
    EXPECT_GT(box.height(), picture.height() / 3);
    EXPECT_GE(colours.size(), 3u);
}

}  // namespace
}  // namespace converter
