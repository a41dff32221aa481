#include "database/engine_loaders.h"

#include <gtest/gtest.h>

#include "database/cache.h"
#include "database/value_encoding.h"
#include "engine/engine_fixture.h"
#include "engine/resources/material_blob.h"
#include "platform/image/codec.h"
#include "test_host.h"

namespace database {
namespace {

using testing::ManagerRef;
using testing::TestHost;

// The size of the base texture of a material loaded by name; 0 x 0 when it does not load.
std::pair<std::uint32_t, std::uint32_t> TextureSizeOf(const std::string& material) {
    Material_* loaded = nullptr;
    if (ZVCreateMaterialFromFile(material.c_str(), &loaded) != base::kOk) {
        return {0, 0};
    }
    Texture_* texture = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (ZVGetMaterialTexture(loaded, 0, &texture) == base::kOk && texture != nullptr) {
        ZVGetTextureSize(texture, &width, &height);
        ZVReleaseTexture(&texture);
    }
    ZVReleaseMaterial(&loaded);
    return {width, height};
}

TEST_F(EngineTest, TheEngineLoadsTexturedMaterialsByReference) {
    TestHost host;
    ManagerRef manager(host);
    manager->SetLanguage(0x0409);
    const auto path = host.folder() / "Mine.mdb";
    const std::string name = "Mine";
    ASSERT_TRUE(manager->CreateEmptyDatabase(path, 5, &name, nullptr));
    CZDBManager::DBDescription description;
    ASSERT_TRUE(manager->AddDatabaseFile(path, CZDBManager::kUserWriteDatabase, true, description));
    auto cache = DBRef<CZDBCache>::Adopt(manager->GetCache());
    DBObjID materials, textures, texture, material;
    ASSERT_TRUE(cache->AddRoot(materials, 7, "Materials", nullptr, nullptr));
    ASSERT_TRUE(cache->AddRoot(textures, 6, "Textures", nullptr, nullptr));
    ASSERT_TRUE(cache->AddObjectLinked(texture, textures, "Grain", nullptr, nullptr));
    const auto png = image::Encode(image::Bitmap(16, 8, 0xFF996633), image::ImageFormat::Png);
    ASSERT_TRUE(cache->WriteChunk(texture, 1, *png));
    HierObjInfoItem textureInfo;
    ASSERT_TRUE(cache->GetItemInfoNoPreview(texture, textureInfo));

    MaterialDesc desc;
    InitMaterialDesc(desc);
    desc.baseTextureName = FormatDBObjectReference(textureInfo);
    ASSERT_TRUE(cache->AddObjectLinked(material, materials, "Wood", nullptr, nullptr));
    ASSERT_TRUE(cache->WriteChunk(material, 1, WriteMaterialDescBlob(desc)));
    HierObjInfoItem materialInfo;
    ASSERT_TRUE(cache->GetItemInfoNoPreview(material, materialInfo));

    // The cache registered its loaders with the running engine.
    EXPECT_EQ(TextureSizeOf(FormatDBObjectReference(materialInfo)), std::make_pair(16u, 8u));
    // A database that is not open names nothing; other names are left to the file loader.
    EXPECT_EQ(TextureSizeOf("*0;4242;1;"), std::make_pair(0u, 0u));
    Texture_* none = nullptr;
    EXPECT_EQ(ZVCreateTextureFromFile("NOT_THERE.PNG", nullptr, &none), base::kFail);
}

TEST_F(EngineTest, TheJetLibraryMaterialLoadsWithItsTexture) {
    const auto sample = testing::JetSample();
    if (sample.empty()) {
        GTEST_SKIP() << "the Jet sample library is not present beside the repository";
    }
    TestHost host;
    ManagerRef manager(host);
    manager->SetLanguage(0x0407);
    CZDBManager::DBDescription description;
    ASSERT_TRUE(manager->AddDatabaseFile(sample, 0, false, description));
    auto cache = DBRef<CZDBCache>::Adopt(manager->GetCache());
    base::zoruVector<HierObjInfoItem> found;
    ASSERT_TRUE(cache->FindObjectsByName("Eiche", found, 7, true, nullptr));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(TextureSizeOf(FormatDBObjectReference(found[0])), std::make_pair(128u, 128u));
    // Loaders of their own, over one database, read the same.
    auto jet = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(7001, true));
    cache.reset();
    CZDBEngineLoaders loaders(jet.get());
    ASSERT_TRUE(loaders.registered());
    ZVRemoveFromLoadCache(1);
    ZVRemoveFromLoadCache(0);
    EXPECT_EQ(TextureSizeOf(FormatDBObjectReference(found[0])), std::make_pair(128u, 128u));
}

}  // namespace
}  // namespace database
