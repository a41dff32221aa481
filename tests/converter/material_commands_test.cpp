// The scene's materials: names made from their textures, and the material file written beside
// the object file.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "converter/document/material_file.h"
#include "converter/document/object_set.h"
#include "converter/view/material_names.h"
#include "engine/zv_api.h"
#include "engine_client/material_preview.h"
#include "persistence/material_services.h"
#include "platform/base/file.h"

namespace converter {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(ZR_SOURCE_DIR) / "samples";

TEST(MaterialNames, TextureFileNamesBecomeShortNames) {
    struct Case {
        const char* file;
        const char* name;
    };
    const Case cases[] = {
        {"TILES.PNG", "TILES"},
        {"", ""},
        {"wood.v2.jpg", "wood.v2"},
        {"archive.zip>inner\\bark.png", "inner\\bark"},
        {"a>b>c.png", "b>c"},
        // Up to 25 characters the whole path stays.
        {"C:\\maps\\stone\\granite.png", "C:\\maps\\stone\\granite"},
        // Longer: the first folder, "...", the last folder and file.
        {"C:\\textures\\outdoor\\wood\\oak\\bark.jpg", "C:\\...\\oak\\bark"},
        {"/home/user/textures/wood/bark.png", "/.../wood/bark"},
        // With one separator the cut keeps what follows it.
        {"averyveryverylongfolder\\file.png", "averyveryverylongfolder\\...\\file"},
        // Without a separator a long name is kept whole.
        {"a_very_long_texture_name_without_folders.png",
         "a_very_long_texture_name_without_folders"},
        // A dot in a folder is no extension.
        {"maps.old\\bark", "maps.old\\bark"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaterialNameFromTextureFile(c.file), c.name) << c.file;
    }
}

class SceneMaterials : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(ZVStart(nullptr), base::kOk);
        folder = fs::temp_directory_path() /
                 ("zenor_materials_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char* name : {"courtyard.3ds", "TILES.PNG", "BRICKS.PNG"}) {
            fs::copy_file(kSamples / name, folder / name);
        }
        std::string error;
        ASSERT_TRUE(LoadObjectFile(folder / "courtyard.3ds", objects, &error)) << error;
    }
    void TearDown() override {
        objects.Clear();
        fs::remove_all(folder);
        EXPECT_EQ(ZVStop(), base::kOk);
    }
    std::vector<zoruvis::zvhMaterialWrapper> PartMaterials() const {
        std::vector<zoruvis::zvhMaterialWrapper> materials;
        zoruvis::CollectPartMaterials(objects.Objects(), &materials);
        return materials;
    }
    fs::path folder;
    CLoadedObjectSet objects;
};

TEST_F(SceneMaterials, UnnamedMaterialsAreNamedFromTheirTextures) {
    // Floor, block and pyramid: tiles, bricks and a plain colour.
    const auto materials = PartMaterials();
    ASSERT_EQ(materials.size(), 3u);
    ASSERT_TRUE(zoruvis::SetExtInfoString(materials[2], "Red stone"));
    NameSceneMaterials(objects);
    EXPECT_EQ(zoruvis::GetExtInfoStringValue(materials[0]), "TILES");
    EXPECT_EQ(zoruvis::GetExtInfoStringValue(materials[1]), "BRICKS");
    EXPECT_EQ(zoruvis::GetExtInfoStringValue(materials[2]), "Red stone") << "a name is kept";

    // Without a name or texture, a material is numbered; a second run changes nothing.
    ASSERT_TRUE(zoruvis::SetExtInfoString(materials[2], ""));
    NameSceneMaterials(objects);
    EXPECT_EQ(zoruvis::GetExtInfoStringValue(materials[2]), "Material  1");
    NameSceneMaterials(objects);
    EXPECT_EQ(zoruvis::GetExtInfoStringValue(materials[2]), "Material  1");
}

// A texture from a folder of lower-case names: the engine keeps its name in capitals, but the
// material is named after the real file.
TEST_F(SceneMaterials, AMaterialIsNamedAfterItsTexturesRealPath) {
    const fs::path pictures = folder / "pictures";
    fs::create_directories(pictures);
    fs::copy_file(kSamples / "BRICKS.PNG", pictures / "BRICKS.PNG");
    const auto materials = PartMaterials();
    ASSERT_EQ(materials.size(), 3u);
    Texture_* texture = nullptr;
    ASSERT_EQ(ZVCreateTextureFromFile((pictures / "BRICKS.PNG").c_str(), nullptr, &texture),
              base::kOk);
    ASSERT_EQ(ZVSetMaterialTexture(materials[1].Get(), 0, texture), base::kOk);
    ZVReleaseTexture(&texture);
    ASSERT_TRUE(zoruvis::SetExtInfoString(materials[1], ""));
    NameSceneMaterials(objects);
    const std::string name = zoruvis::GetExtInfoStringValue(materials[1]);
    EXPECT_NE(name.find("pictures"), std::string::npos) << name;
    EXPECT_EQ(name.find("PICTURES"), std::string::npos) << name;
}

TEST_F(SceneMaterials, TheMaterialFileListsEveryPartsMaterialBesideTheSource) {
    std::string error;
    ASSERT_TRUE(BuildMaterialFileChunks(objects, &error)) << error;
    const fs::path written = folder / "courtyard.zvm";
    EXPECT_EQ(MakeMaterialFileName(folder / "courtyard.3ds"), written);
    const auto bytes = base::ReadFileBytes(written);
    ASSERT_TRUE(bytes);
    // The material list: magic, version 1, a zero word, 3 entries (the parts), 3 distinct
    // materials, then the name table's count and size.
    ASSERT_GT(bytes->size(), 28u);
    EXPECT_EQ(std::memcmp(bytes->data(), "ZOMA", 4), 0);
    const auto word = [&](std::size_t offset) {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes->data() + offset, 4);
        return value;
    };
    EXPECT_EQ(word(4), 1u);
    EXPECT_EQ(word(8), 0u);
    EXPECT_EQ(word(12), 3u);
    EXPECT_EQ(word(16), 3u);
    EXPECT_EQ(word(20), 2u) << "the two texture names";
    EXPECT_EQ(word(28), 0u);
    EXPECT_EQ(word(32), 1u);
    EXPECT_EQ(word(36), 2u);

    // Read back, entry i is part i's material.
    Material_** read = nullptr;
    std::uint32_t count = 0;
    ASSERT_EQ(ZVCreateMaterialsFromBlob(bytes->data(), static_cast<std::uint32_t>(bytes->size()),
                                        &read, &count, nullptr),
              base::kOk);
    ASSERT_EQ(count, 3u);
    const auto materials = PartMaterials();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t same = 0;
        ASSERT_EQ(ZVCompareMaterials(read[i], materials[i].Get(), &same), base::kOk);
        EXPECT_NE(same, 0) << "part " << i;
    }
    auto** parts = reinterpret_cast<LoadedPart_**>(read);
    ZVReleasePartArray(&parts, count);

    // A set that came from no file has nowhere to put it.
    CLoadedObjectSet loose;
    loose.Add(objects.At(0));
    EXPECT_FALSE(BuildMaterialFileChunks(loose, &error));
    EXPECT_NE(error.find("came from no file"), std::string::npos) << error;
}

}  // namespace
}  // namespace converter
