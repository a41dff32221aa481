#include "database/engine_loaders.h"

#include <gtest/gtest.h>

#include "database/cache.h"
#include "database/value_encoding.h"
#include "engine/engine_fixture.h"
#include "engine/geometry/model.h"
#include "engine/loaders/all_loaders.h"
#include "engine/resources/material_blob.h"
#include "platform/base/file.h"
#include "platform/image/codec.h"
#include "platform/sql/database.h"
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
    testing::AddUserDatabase(host, manager.manager, "Mine.mdb", 5);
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

TEST_F(EngineTest, TheManagerRegistersLoadersOverOneHandle) {
    TestHost host;
    ManagerRef manager(host);
    manager->SetLanguage(0x0409);
    testing::AddUserDatabase(host, manager.manager, "Mine.mdb", 5);
    EXPECT_FALSE(manager->RegisterEngineLoaders(5));  // no handle yet
    std::string reference;
    {
        auto db = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(5, false));
        DBObjID root, texture;
        ASSERT_TRUE(db->AddRoot(root, 6, "Textures", nullptr, nullptr));
        ASSERT_TRUE(db->AddObjectLinked(texture, root, "Grain", nullptr, nullptr));
        const auto png = image::Encode(image::Bitmap(4, 2, 0xFF996633), image::ImageFormat::Png);
        ASSERT_TRUE(db->WriteChunk(texture, 1, *png));
        HierObjInfoItem info;
        ASSERT_TRUE(db->GetItemInfoNoPreview(texture, info));
        reference = FormatDBObjectReference(info);
        ASSERT_TRUE(manager->RegisterEngineLoaders(5));
        Texture_* loaded = nullptr;
        ASSERT_EQ(ZVCreateTextureFromFile(reference.c_str(), nullptr, &loaded), base::kOk);
        std::uint32_t width = 0, height = 0;
        ZVGetTextureSize(loaded, &width, &height);
        EXPECT_EQ(std::make_pair(width, height), std::make_pair(4u, 2u));
        ZVReleaseTexture(&loaded);
    }
    // The loaders went with their handle.
    ZVRemoveFromLoadCache(0);
    Texture_* none = nullptr;
    EXPECT_NE(ZVCreateTextureFromFile(reference.c_str(), nullptr, &none), base::kOk);
}

TEST_F(EngineTest, ObjectsLoadWithPropertiesGrowthAndAlternatives) {
    TestHost host;
    ManagerRef manager(host);
    manager->SetLanguage(0x0409);
    const auto path = host.folder() / "Plants.mdb";
    const std::string name = "Plants";
    ASSERT_TRUE(manager->CreateEmptyDatabase(path, 5, &name, nullptr));
    {
        std::string error;
        auto raw = sql::Database::Open(path, {}, &error);
        ASSERT_TRUE(raw);
        ASSERT_TRUE(raw->Execute("UPDATE tInfo SET Flags=31, Encyclopaedia='plants.db'"));
        ASSERT_TRUE(
            raw->Execute("CREATE TABLE tPropDefs (PropID INTEGER, Type INTEGER, "
                         "GUID TEXT, Name INTEGER)"));
        ASSERT_TRUE(
            raw->Execute("CREATE TABLE tProps (ID INTEGER, PropID INTEGER, strVal "
                         "INTEGER, dblVal DOUBLE, SubItem INTEGER)"));
        ASSERT_TRUE(
            raw->Execute("INSERT INTO tPropDefs VALUES "
                         "(1, 1, '{33333333-0000-4000-8000-000000000001}', 0)"));
        auto plants = sql::Database::Open(host.folder() / "plants.db", {.create = true}, &error);
        ASSERT_TRUE(plants);
        ASSERT_TRUE(plants->Execute(
            "CREATE TABLE Tabelle1 (NR INTEGER, [Wuchshöhe von (in cm)] DOUBLE, [Wuchshöhe bis "
            "(in cm)] DOUBLE, [Durchmesser von (in cm)] DOUBLE, [Durchmesser bis (in cm)] DOUBLE, "
            "Wachstumsgeschwindigkeit DOUBLE)"));
        ASSERT_TRUE(plants->Execute("INSERT INTO Tabelle1 VALUES (42, 150, 300, 50, 80, 4)"));
    }
    CZDBManager::DBDescription description;
    ASSERT_TRUE(manager->AddDatabaseFile(path, CZDBManager::kUserWriteDatabase, true, description));
    auto cache = DBRef<CZDBCache>::Adopt(manager->GetCache());
    DBObjID plants, tree, nearer, tagged;
    ASSERT_TRUE(cache->AddRoot(plants, 1, "Plants", nullptr, nullptr));
    ASSERT_TRUE(cache->AddObjectLinked(tree, plants, "Birch", nullptr, nullptr));
    const auto model = base::ReadFileBytes("/usr/share/assimp/models/3DS/test1.3ds");
    ASSERT_TRUE(model);
    ASSERT_TRUE(cache->WriteChunk(tree, 1, *model));
    ASSERT_TRUE(cache->SetEncycRef(tree, 42));
    base::zoruVector<DBProps::DBPropertyValue> values;
    DBProps::DBPropertyValue height;
    height.PropGuid = *base::Guid::Parse("{33333333-0000-4000-8000-000000000001}");
    height.DblVal = 12.5;
    values.push_back(height);
    ASSERT_TRUE(cache->SetProperties(5, tree.ID, 0, values));
    ASSERT_TRUE(cache->AddObject(nearer, tree, 25.0f, "Birch near", nullptr, nullptr));
    ASSERT_TRUE(cache->AddObjectTagged(tagged, tree, 3, "Birch winter", nullptr, nullptr));
    HierObjInfoItem info;
    ASSERT_TRUE(cache->GetItemInfoNoPreview(tree, info));
    const std::string reference = FormatDBObjectReference(info);

    Model_* loaded = nullptr;
    ASSERT_EQ(ZVLoadModel(reference.c_str(), &loaded), base::kOk);
    ASSERT_EQ(loaded->properties().size(), 1u);
    EXPECT_EQ(loaded->properties()[0].second, "12.5");
    // Sizes in centimetres, diameters 50 to 80 and heights 150 to 300, as ratios of growth.
    ASSERT_TRUE(loaded->growth.enabled);
    EXPECT_FLOAT_EQ(loaded->growth.startScale.z, 0.5f);
    EXPECT_FLOAT_EQ(loaded->growth.startScale.x, 0.3125f);
    EXPECT_FLOAT_EQ(loaded->growth.endTime, 4.0f);
    ZVReleaseModel(&loaded);

    std::vector<LoaderLODStruct_TYP> levels;
    ASSERT_EQ(root().loaders().GetLodLevels(2, reference, levels), kLoaderLoaded);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].value, 25.0f);
    std::vector<LoaderAlternativeStruct_TYP> alternatives;
    ASSERT_EQ(root().loaders().LoadWithLoader(2, reference, alternatives), kLoaderLoaded);
    ASSERT_EQ(alternatives.size(), 1u);
    EXPECT_EQ(alternatives[0].value, 3.0f);
    HierObjInfoItem alternative;
    ASSERT_TRUE(ParseObjectReference(alternatives[0].name, alternative));
    EXPECT_EQ(alternative.ID, tagged.ID);
    EXPECT_EQ(root().loaders().GetLodLevels(2, "plain.3ds", levels), kLoaderNotFound);
}

}  // namespace
}  // namespace database
