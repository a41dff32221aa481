// Names that Windows-1252 cannot hold (a Cyrillic folder) survive every file that stores them:
// the material file, the object container and the renderer project.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "converter/document/container_export.h"
#include "converter/document/document.h"
#include "converter/document/material_file.h"
#include "converter/document/object_set.h"
#include "engine/resources/material_desc.h"
#include "engine/zv_api.h"
#include "platform/base/file.h"

namespace converter {
namespace {

namespace fs = std::filesystem;

// The texture names of all parts, with whether each part's texture could be loaded.
struct PartTextures {
    std::set<std::string> names;
    int loaded = 0;
};

PartTextures TexturesOf(const CLoadedObjectSet& set) {
    PartTextures textures;
    for (std::size_t i = 0; i < set.size(); ++i) {
        Material_** materials = nullptr;
        std::uint32_t count = 0;
        if (ZVGetObjectMaterials(set.At(i), &materials, &count) != base::kOk) {
            continue;
        }
        for (std::uint32_t p = 0; p < count; ++p) {
            MaterialDesc desc;
            if (materials[p] == nullptr || ZVGetMaterialDesc(materials[p], &desc) != base::kOk) {
                continue;
            }
            if (desc.baseTextureName) {
                textures.names.insert(*desc.baseTextureName);
            }
            Texture_* texture = nullptr;
            if (ZVGetMaterialTexture(materials[p], 0, &texture) == base::kOk &&
                texture != nullptr) {
                ++textures.loaded;
                ZVReleaseTexture(&texture);
            }
        }
        ZVReleasePartArray(reinterpret_cast<LoadedPart_***>(&materials), count);
    }
    return textures;
}

class StoredNames : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(ZVStart(nullptr), base::kOk);
        root = fs::temp_directory_path() /
               ("zenor_names_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        folder = root / "\xD0\x9C\xD0\xBE\xD0\xB4\xD0\xB5\xD0\xBB\xD1\x8C";  // "Модель"
        fs::create_directories(folder);
        const fs::path samples = fs::path(ZR_SOURCE_DIR) / "samples";
        model = folder / "\xD0\xBC\xD0\xBE\xD0\xB4\xD0\xB5\xD0\xBB\xD1\x8C.3ds";  // "модель.3ds"
        fs::copy_file(samples / "courtyard.3ds", model);
        for (const char* name : {"TILES.PNG", "BRICKS.PNG"}) {
            fs::copy_file(samples / name, folder / name);
        }
    }
    void TearDown() override {
        fs::remove_all(root);
        EXPECT_EQ(ZVStop(), base::kOk);
    }
    fs::path root;
    fs::path folder;
    fs::path model;
};

TEST_F(StoredNames, ACyrillicFolderSurvivesTheMaterialFileContainerAndProject) {
    CLoadedObjectSet loaded;
    std::string error;
    ASSERT_TRUE(LoadObjectFile(model, loaded, &error)) << error;
    const PartTextures original = TexturesOf(loaded);
    ASSERT_EQ(original.names.size(), 2u);
    ASSERT_EQ(original.loaded, 2);
    for (const std::string& name : original.names) {
        EXPECT_NE(name.find(folder.filename().string()), std::string::npos) << name;
    }

    // The material file names the textures as the materials do, and they load from it.
    ASSERT_TRUE(BuildMaterialFileChunks(loaded, &error)) << error;
    const auto list = base::ReadFileBytes(MakeMaterialFileName(model));
    ASSERT_TRUE(list);
    const char** names = nullptr;
    std::uint32_t nameCount = 0;
    ASSERT_EQ(ZVGetMaterialsBlobTextureNames(list->data(), static_cast<std::uint32_t>(list->size()),
                                             &names, &nameCount),
              base::kOk);
    std::set<std::string> listed(names, names + nameCount);
    ZVFreePointerArray(reinterpret_cast<const void***>(&names));
    EXPECT_EQ(listed, original.names);
    Material_** materials = nullptr;
    std::uint32_t materialCount = 0;
    ASSERT_EQ(ZVCreateMaterialsFromBlob(list->data(), static_cast<std::uint32_t>(list->size()),
                                        &materials, &materialCount, nullptr),
              base::kOk);
    int textured = 0;
    for (std::uint32_t i = 0; i < materialCount; ++i) {
        Texture_* texture = nullptr;
        if (materials[i] != nullptr &&
            ZVGetMaterialTexture(materials[i], 0, &texture) == base::kOk && texture != nullptr) {
            ++textured;
            ZVReleaseTexture(&texture);
        }
    }
    ZVReleasePartArray(reinterpret_cast<LoadedPart_***>(&materials), materialCount);
    EXPECT_EQ(textured, 2) << "the textures are found by the names the file holds";

    // The container and a project made from the scene bring the names back.
    const fs::path container = folder / "out.e3d";
    ASSERT_TRUE(ExportObjectFile(loaded, container, nullptr, nullptr, &error)) << error;
    const fs::path project = folder / "scene.rtr";
    {
        Ck4vConvDoc document;
        ASSERT_TRUE(document.OnOpenDocument(model, &error)) << error;
        ASSERT_TRUE(document.OnSaveDocument(project, &error)) << error;
    }
    CLoadedObjectSet fromContainer;
    ASSERT_TRUE(ReadObjectContainer(container, fromContainer, &error)) << error;
    const PartTextures contained = TexturesOf(fromContainer);
    EXPECT_EQ(contained.names, original.names);
    EXPECT_EQ(contained.loaded, 2);
    Ck4vConvDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(project, &error)) << error;
    const PartTextures projected = TexturesOf(reopened.GetConversionJob()->GetObjectSet());
    EXPECT_EQ(projected.names, original.names);
    EXPECT_EQ(projected.loaded, 2);
}

}  // namespace
}  // namespace converter
