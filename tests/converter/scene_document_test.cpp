// The document's side of a scene: opening the sample and damaged files, and what the click
// tools change on the objects.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QImage>
#include <QRect>
#include <set>

#include "converter/document/container_export.h"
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

namespace converter {
namespace {

class Containers : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Tests run side by side: each has a folder of its own.
        folder = std::filesystem::temp_directory_path() /
                 ("zenor_containers_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "sub");
        for (const char* name : {"courtyard.3ds", "TILES.PNG", "BRICKS.PNG"}) {
            std::filesystem::copy_file(kSamples / name, folder / name);
            std::filesystem::copy_file(kSamples / name, folder / "sub" / name);
        }
        std::ofstream(folder / "broken.3ds", std::ios::binary) << "MM\x08\0\0\0not a scene";
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        SceneTest::TearDown();
    }
    std::filesystem::path folder;
};

TEST_F(Containers, ConvertedObjectReopensWithoutItsSources) {
    std::vector<std::string> failures;
    const auto target = folder / "out.e3d";
    ASSERT_TRUE(ConvertSingleObject(folder / "courtyard.3ds", target, failures, nullptr));
    EXPECT_TRUE(failures.empty());
    for (const char* name : {"courtyard.3ds", "TILES.PNG", "BRICKS.PNG"}) {
        std::filesystem::remove(folder / name);
    }
    CLoadedObjectSet set;
    std::string error;
    ASSERT_TRUE(ReadObjectContainer(target, set, &error)) << error;
    ASSERT_EQ(set.size(), 1u);
    Model_* model = nullptr;
    ASSERT_EQ(ZVGetObjectModel(set.At(0), &model), base::kOk);
    std::uint32_t parts = 0;
    ZVGetModelPartCount(model, &parts);
    EXPECT_EQ(parts, 3u);
    ZVReleaseModel(&model);

    // A container is never its own target, and a damaged one is refused with its name.
    EXPECT_FALSE(ConvertSingleObject(target, target, failures, nullptr));
    std::ofstream(folder / "damaged.e3d", std::ios::binary) << "P3D damaged";
    CLoadedObjectSet none;
    EXPECT_FALSE(ReadObjectContainer(folder / "damaged.e3d", none, &error));
    EXPECT_NE(error.find("damaged.e3d"), std::string::npos) << error;
}

TEST_F(Containers, FolderConversionNamesTheDamagedFileAndConvertsTheRest) {
    std::vector<std::string> failures;
    DirectoryFlags flags;
    ASSERT_TRUE(ConvertDirectory(folder, folder, flags, failures, nullptr));
    EXPECT_TRUE(std::filesystem::exists(folder / "courtyard.e3d"));
    EXPECT_TRUE(std::filesystem::exists(folder / "sub" / "courtyard.e3d"));
    EXPECT_FALSE(std::filesystem::exists(folder / "broken.e3d"));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("broken.3ds"), std::string::npos) << failures[0];

    // Without recursion and overwriting, only the top folder is looked at and nothing written
    // exists is touched.
    const auto written = std::filesystem::last_write_time(folder / "courtyard.e3d");
    failures.clear();
    flags.recurseSubdirectories = false;
    EXPECT_FALSE(ConvertDirectory(folder, folder, flags, failures, nullptr));
    EXPECT_EQ(std::filesystem::last_write_time(folder / "courtyard.e3d"), written);
    EXPECT_EQ(failures.size(), 1u) << "only the broken file again";

    // With every container already there, nothing is left to do: that is no failure.
    std::filesystem::remove(folder / "broken.3ds");
    failures.clear();
    EXPECT_TRUE(ConvertDirectory(folder, folder, flags, failures, nullptr));
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(std::filesystem::last_write_time(folder / "courtyard.e3d"), written);
}

// A cancel that comes while a file's container is being finished leaves that container written,
// and it is counted among the converted ones.
TEST_F(Containers, AFolderConversionCancelledAsAFileIsFinishedCountsThatFile) {
    std::vector<std::string> failures;
    DirectoryFlags flags;
    flags.recurseSubdirectories = false;
    DirectoryConversion outcome;
    // broken.3ds, then courtyard.3ds: the cancel comes with the second file's last report.
    const auto cancelOnceTheSecondIsWhole = [](std::uint64_t done, std::uint64_t total) {
        return done < total;
    };
    EXPECT_FALSE(ConvertDirectory(folder, folder, flags, failures, cancelOnceTheSecondIsWhole,
                                  nullptr, &outcome));
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.objectFiles, 2u);
    ASSERT_TRUE(std::filesystem::exists(folder / "courtyard.e3d"));
    EXPECT_EQ(outcome.converted, 1u) << "the written container is counted";
}

TEST_F(Containers, ConversionsWriteWithTheSettingsTheyAreGiven) {
    // A rock of many vertices for the geometry, and a noisy picture for the texture: both are
    // large enough that what the settings save stands out of the container's few bytes of noise.
    std::filesystem::copy_file("/usr/share/assimp/models/3DS/fels.3ds", folder / "rock.3ds");
    QImage noise(256, 256, QImage::Format_RGB32);
    std::uint32_t seed = 1;
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    }
    ASSERT_TRUE(noise.save(QString::fromStdString((folder / "TILES.PNG").string()), "PNG"));

    const auto settingsOf = [](std::uint32_t bits, float quality) {
        database::p3d::WriteParams settings;
        settings.positionBits = bits;
        settings.textureQuality = quality;
        settings.valid =
            database::p3d::valid_bits::kPositionBits | database::p3d::valid_bits::kTextureQuality;
        return settings;
    };
    const auto convert = [&](const char* source, const char* name,
                             const database::p3d::WriteParams& settings) {
        std::vector<std::string> failures;
        const auto target = folder / name;
        EXPECT_TRUE(ConvertSingleObject(folder / source, target, failures, nullptr, &settings))
            << (failures.empty() ? "" : failures[0]);
        return std::filesystem::file_size(target);
    };
    const auto fineRock = convert("rock.3ds", "fine_rock.e3d", settingsOf(16, 1.0f));
    const auto coarseRock = convert("rock.3ds", "coarse_rock.e3d", settingsOf(4, 1.0f));
    EXPECT_LT(coarseRock + 1000, fineRock) << "fewer coordinate bits";
    const auto fineYard = convert("courtyard.3ds", "fine_yard.e3d", settingsOf(16, 1.0f));
    const auto lossyYard = convert("courtyard.3ds", "lossy_yard.e3d", settingsOf(16, 0.0001f));
    EXPECT_LT(lossyYard * 2, fineYard) << "lower texture quality";

    // A folder conversion hands its settings to every file.
    std::filesystem::remove(folder / "broken.3ds");
    std::filesystem::remove_all(folder / "sub");
    std::vector<std::string> failures;
    const database::p3d::WriteParams coarse = settingsOf(4, 1.0f);
    ASSERT_TRUE(ConvertDirectory(folder, folder, DirectoryFlags{}, failures, nullptr, &coarse));
    EXPECT_LT(std::filesystem::file_size(folder / "rock.e3d") + 1000, fineRock);
}

}  // namespace
}  // namespace converter
