#include <gtest/gtest.h>

#include "database/cache.h"
#include "database/database.h"
#include "database/manager.h"
#include "database/profile_host.h"
#include "database/texture_loader.h"
#include "database/value_encoding.h"
#include "engine/resources/material_blob.h"
#include "platform/image/codec.h"
#include "platform/sql/database.h"
#include "test_host.h"

namespace database {
namespace {

using testing::ManagerRef;
using testing::TestHost;

constexpr std::uint16_t kEnglish = 0x0409;
constexpr std::uint16_t kGerman = 0x0407;

void SetInfo(const std::filesystem::path& path, const std::string& statement) {
    std::string error;
    auto db = sql::Database::Open(path, {}, &error);
    ASSERT_TRUE(db) << error;
    ASSERT_TRUE(db->Execute(statement)) << db->error();
}

class ManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { manager->SetLanguage(kEnglish); }

    std::filesystem::path Make(const std::string& file, std::uint32_t id) {
        const auto path = host.folder() / file;
        const std::string name = file;
        EXPECT_TRUE(manager->CreateEmptyDatabase(path, id, &name, nullptr));
        SetInfo(path, "UPDATE tInfo SET Flags=31");
        return path;
    }

    TestHost host;
    ManagerRef manager{host};
};

TEST_F(ManagerTest, ProfileListsOpenInOrderAndReportWhatIsMissing) {
    const auto a = Make("a.mdb", 1);
    const auto b = Make("b.mdb", 2);
    const auto twice = Make("twice.mdb", 1);
    const auto tworows = Make("tworows.mdb", 3);
    SetInfo(tworows, "INSERT INTO tInfo (DBID, Name, Flags) VALUES (4, 1, 0)");
    host.profile["maxindex"] = "4";
    host.profile["writablepath0"] = a.string();
    host.profile["path2"] = b.string();
    host.profile["path3"] = twice.string();
    host.profile["path4"] = (host.folder() / "gone.mdb").string();
    host.profile["writablepath1"] = tworows.string();

    std::vector<std::string> missing;
    ASSERT_TRUE(manager->OpenAllDatabases(missing, false));
    std::vector<CZDBManager::DBDescription> list;
    manager->ListDatabases(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].DBID, 1u);
    EXPECT_EQ(list[0].Mode, 0u);  // WritablePath0
    EXPECT_EQ(list[0].Name, "a.mdb");
    EXPECT_EQ(list[0].Flags, 31u & ~2u);  // no writing allowed
    EXPECT_EQ(list[1].DBID, 2u);
    EXPECT_EQ(list[1].Mode, 1u);
    // A duplicate id, a tInfo of two rows and a missing file are reported, not listed.
    EXPECT_EQ(missing.size(), 3u);

    CZDBManager::DBDescription description;
    EXPECT_FALSE(manager->AddDatabaseFile(tworows, 0, false, description));
    EXPECT_EQ(description.Name, "open error 1003");
    EXPECT_FALSE(manager->AddDatabaseFile(twice, 0, false, description));
    EXPECT_EQ(description.Name, "duplicate 1");
    manager->EnableIdRenumbering();
    ASSERT_TRUE(manager->AddDatabaseFile(twice, 0, false, description));
    EXPECT_EQ(description.DBID, kFirstSubstituteId);
}

TEST_F(ManagerTest, TheUsersWriteDatabaseFromTheProfileHasItsModeBitOnly) {
    const auto mine = Make("mine.mdb", 5);
    host.profile["userwritedb"] = mine.string();
    {
        ManagerRef other(host);
        other->SetLanguage(kEnglish);
        std::vector<std::string> missing;
        ASSERT_TRUE(other->OpenAllDatabases(missing, true));
        EXPECT_TRUE(missing.empty());
        std::vector<CZDBManager::DBDescription> list;
        other->ListDatabases(list);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Mode, CZDBManager::kUserWriteDatabase | CZDBManager::kNotInNumberedKey);
    }
    // It keeps its own key and takes no numbered one.
    EXPECT_EQ(host.profile["userwritedb"], mine.string());
    EXPECT_FALSE(host.profile.count("path0"));
    EXPECT_FALSE(host.profile.count("writablepath0"));
}

TEST_F(ManagerTest, AddedFilesAreWrittenBackToTheLowestFreeSlot) {
    const auto a = Make("a.mdb", 1);
    const auto b = Make("b.mdb", 2);
    const auto c = Make("c.mdb", 3);
    host.profile["maxindex"] = "1";
    host.profile["path1"] = a.string();
    {
        ManagerRef other(host);
        other->SetLanguage(kEnglish);
        CZDBManager::DBDescription description;
        ASSERT_TRUE(other->AddDatabaseFile(b, 1, false, description));
        ASSERT_TRUE(other->AddDatabaseFile(c, 1, false, description));
    }
    EXPECT_EQ(host.profile["path0"], b.string());
    EXPECT_EQ(host.profile["path2"], c.string());
    EXPECT_EQ(host.profile["maxindex"], "2");
}

TEST_F(ManagerTest, CacheMergesTheTreesOfAllFiles) {
    EXPECT_EQ(manager->GetCache(), nullptr);  // nothing listed yet

    const auto first = Make("first.mdb", 11);
    const auto second = Make("second.mdb", 12);
    CZDBManager::DBDescription description;
    ASSERT_TRUE(manager->AddDatabaseFile(first, 0, true, description));
    ASSERT_TRUE(
        manager->AddDatabaseFile(second, CZDBManager::kUserWriteDatabase, true, description));
    const base::Guid shared = base::Guid::Create();
    {
        auto a = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(11, false));
        auto b = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(12, false));
        DBObjID rootA, rootB, folder, object;
        ASSERT_TRUE(a->AddRoot(rootA, 7, "Materials", nullptr, nullptr));
        ASSERT_TRUE(b->AddRoot(rootB, 7, "Materials", nullptr, nullptr));
        ASSERT_TRUE(a->AddHierNode(folder, rootA, "Woods", nullptr, &shared));
        ASSERT_TRUE(a->AddObjectLinked(object, folder, "oak", nullptr, nullptr));
        ASSERT_TRUE(b->AddHierNode(folder, rootB, "Woods", nullptr, &shared));
        ASSERT_TRUE(b->AddObjectLinked(object, folder, "beech", nullptr, nullptr));
        ASSERT_TRUE(b->AddHierNode(folder, rootB, "Metals", nullptr, nullptr));
    }
    auto cache = DBRef<CZDBCache>::Adopt(manager->GetCache());
    ASSERT_TRUE(cache);
    base::zoruVector<RootInfoItem> roots;
    ASSERT_TRUE(cache->GetRoots(roots));
    ASSERT_EQ(roots.size(), 1u);
    const DBObjID materials = {0, roots[0].ID, kFolderKind};
    base::zoruVector<HierObjInfoItem> children;
    ASSERT_TRUE(cache->GetNodeChildren(materials, children, true));
    ASSERT_EQ(children.size(), 2u);  // Woods once, Metals
    const HierObjInfoItem& woods = children[0];
    EXPECT_EQ(woods.Name, "Woods");
    EXPECT_EQ(woods.DBID, 0u);
    base::zoruVector<HierObjInfoItem> objects;
    ASSERT_TRUE(cache->GetObjectsOfNode(woods.Id(), objects, true, nullptr));
    ASSERT_EQ(objects.size(), 2u);
    // The user's database comes first.
    EXPECT_EQ(objects[0].Name, "beech");
    EXPECT_EQ(objects[1].Name, "oak");
    DBObjID parent;
    ASSERT_TRUE(cache->GetParentNode(woods.Id(), parent));
    EXPECT_EQ(parent, materials);

    // New things go to the user's database; reads work on read-only owners.
    DBObjID added;
    ASSERT_TRUE(cache->AddObjectLinked(added, woods.Id(), "maple", nullptr, nullptr));
    EXPECT_EQ(added.DBID, 12u);
    DBObjID folder;
    ASSERT_TRUE(cache->AddHierNode(folder, materials, "Stones", nullptr, nullptr));
    EXPECT_EQ(folder.DBID, 0u);
    HierObjInfoItem info;
    ASSERT_TRUE(cache->GetItemInfoNoPreview(folder, info));
    EXPECT_EQ(info.Name, "Stones");
    base::zoruVector<HierObjInfoItem> found;
    EXPECT_TRUE(cache->FindObjectsByName("?ak", found, 7, true, nullptr));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].DBID, 11u);

    // A root of an existing type joins its category.
    DBObjID again;
    ASSERT_TRUE(cache->AddRoot(again, 7, "More", nullptr, nullptr));
    EXPECT_EQ(again, materials);
    // Deleting a category keeps the numbers of the others.
    ASSERT_TRUE(cache->DeleteRoot(folder));
    ASSERT_TRUE(cache->GetItemInfoNoPreview(woods.Id(), info));
    EXPECT_EQ(info.Name, "Woods");
}

TEST_F(ManagerTest, WriteTargetsFollowTheProfile) {
    const auto mine = Make("mine.mdb", 5);
    const auto shop = Make("shop.mdb", 12);
    host.profile["categorywritetarget7"] = "12";
    CZDBManager::DBDescription description;
    ASSERT_TRUE(manager->AddDatabaseFile(shop, 0, true, description));
    ASSERT_TRUE(manager->AddDatabaseFile(mine, CZDBManager::kUserWriteDatabase, true, description));
    auto cache = DBRef<CZDBCache>::Adopt(manager->GetCache());
    ASSERT_TRUE(cache);
    DBObjID materials, textures;
    ASSERT_TRUE(cache->AddRoot(materials, 7, "Materials", nullptr, nullptr));
    ASSERT_TRUE(cache->AddRoot(textures, 6, "Textures", nullptr, nullptr));
    auto shopDb = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(12, true));
    base::zoruVector<RootInfoItem> roots;
    ASSERT_TRUE(shopDb->GetRoots(roots));
    EXPECT_EQ(roots.size(), 2u);  // type 6 follows type 7

    host.profile["categorywritetarget7"] = "77";
    host.profile["categorywritetarget4001"] = "77";
    auto fresh = DBRef<CZDBCache>::Adopt(manager->GetCache());
    std::vector<CZDBCache::WriteTarget> targets;
    ASSERT_TRUE(fresh->SetCategoryWriteTargets({}));
    ASSERT_TRUE(fresh->GetCategoryWriteTargets(targets));
    EXPECT_FALSE(host.profile.count("categorywritetarget4001"));
}

TEST_F(ManagerTest, CacheOutlivesTheManager) {
    const auto mine = Make("mine.mdb", 5);
    CZDBManager::DBDescription description;
    ASSERT_TRUE(manager->AddDatabaseFile(mine, CZDBManager::kUserWriteDatabase, true, description));
    CZDBCache* cache = manager->GetCache();
    ASSERT_NE(cache, nullptr);
    manager.manager->Release();
    manager.manager = nullptr;
    base::zoruVector<RootInfoItem> roots;
    EXPECT_FALSE(cache->GetRoots(roots));
    cache->Release();
    EXPECT_EQ(host.profile["userwritedb"], mine.string());
}

TEST_F(ManagerTest, CacheFindsTheDatabaseOfAnEncyclopaedia) {
    const auto plants = Make("plants.mdb", 11);
    const auto mine = Make("mine.mdb", 12);
    SetInfo(plants, "UPDATE tInfo SET Encyclopaedia='plants.db'");
    SetInfo(mine, "UPDATE tInfo SET Encyclopaedia='plants.db'");
    {
        std::string error;
        auto book = sql::Database::Open(host.folder() / "plants.db", {.create = true}, &error);
        ASSERT_TRUE(book) << error;
        ASSERT_TRUE(book->Execute("CREATE TABLE Tabelle1 (NR INTEGER)"));
    }
    CZDBManager::DBDescription description;
    ASSERT_TRUE(manager->AddDatabaseFile(plants, 0, true, description));
    ASSERT_TRUE(manager->AddDatabaseFile(mine, CZDBManager::kUserWriteDatabase, true, description));
    auto cache = DBRef<CZDBCache>::Adopt(manager->GetCache());
    ASSERT_TRUE(cache);
    std::string folder;
    const sql::Database* book = manager->GetEncyclopaedia(11, folder);
    ASSERT_NE(book, nullptr);
    CZDBDatabase* owner = cache->DatabaseOfEncyclopaedia(book);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->GetDatabaseId(), 11u);
    // The write database is not among those asked; an unknown or null one has no owner.
    EXPECT_EQ(cache->DatabaseOfEncyclopaedia(manager->GetEncyclopaedia(12, folder)), nullptr);
    std::string error;
    auto stranger = sql::Database::Open(host.folder() / "plants.db", {.readOnly = true}, &error);
    ASSERT_TRUE(stranger);
    EXPECT_EQ(cache->DatabaseOfEncyclopaedia(stranger.get()), nullptr);
    EXPECT_EQ(cache->DatabaseOfEncyclopaedia(nullptr), nullptr);
}

TEST(ProfileHost, ListAndTemplateComeFromTheProfileAndTheResources) {
    TestHost scratch;  // for its folder
    base::Profile profile = base::Profile::FromText("[DB]\nMaxIndex=0\n");
    base::ResourceModule module("Res");
    ASSERT_TRUE(AddDatabaseTemplate(module));
    std::vector<std::string> shown;
    CZDBProfileHost host(
        profile, scratch.folder(), {nullptr, &module}, [](std::uint32_t) { return std::string(); },
        [&](std::string_view text) { shown.emplace_back(text); });
    const auto path = scratch.folder() / "new.mdb";
    {
        ManagerRef manager(host);
        manager->SetLanguage(kGerman);
        const std::string name = "Neu";
        ASSERT_TRUE(manager->CreateEmptyDatabase(path, 9, &name, nullptr));
        CZDBManager::DBDescription description;
        ASSERT_TRUE(manager->AddDatabaseFile(path, 1, false, description));
        EXPECT_EQ(description.Name, "Neu");
    }
    EXPECT_EQ(profile.GetString("DB", "Path0"), path.string());
    EXPECT_EQ(profile.GetInt("DB", "MaxIndex", -1), 0);
    EXPECT_TRUE(shown.empty());
}

TEST(JetLibrary, OpensInPlaceAsDatabase7001) {
    const auto sample = testing::JetSample();
    if (sample.empty()) {
        GTEST_SKIP() << "the Jet sample library is not present beside the repository";
    }
    TestHost host;
    ManagerRef manager(host);
    manager->SetLanguage(kGerman);
    CZDBManager::DBDescription description;
    ASSERT_TRUE(manager->AddDatabaseFile(sample, 0, false, description));
    EXPECT_EQ(description.DBID, 7001u);
    EXPECT_EQ(description.Name, "Bibliothek");
    auto cache = DBRef<CZDBCache>::Adopt(manager->GetCache());
    ASSERT_TRUE(cache);
    base::zoruVector<RootInfoItem> roots;
    ASSERT_TRUE(cache->GetRoots(roots));
    const auto materials =
        std::find_if(roots.begin(), roots.end(), [](const RootInfoItem& r) { return r.Type == 7; });
    ASSERT_NE(materials, roots.end());
    base::zoruVector<HierObjInfoItem> folders;
    ASSERT_TRUE(cache->GetNodeChildren({0, materials->ID, kFolderKind}, folders, true));
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].Name, "Hölzer");
    base::zoruVector<HierObjInfoItem> objects;
    ASSERT_TRUE(cache->GetObjectsOfNode(folders[0].Id(), objects, false, nullptr));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].Name, "Eiche");
    ASSERT_TRUE(objects[0].Picture);
    // The material's texture is named by the reference text of a texture object.
    std::vector<std::uint8_t> chunk;
    ASSERT_TRUE(cache->ReadChunk(objects[0].Id(), 1, chunk));
    const auto material = ReadMaterialDescBlob(chunk);
    ASSERT_TRUE(material);
    ASSERT_TRUE(material->baseTextureName);
    // The texture filed under "Texturen" loads by its reference text.
    const auto textures =
        std::find_if(roots.begin(), roots.end(), [](const RootInfoItem& r) { return r.Type == 6; });
    ASSERT_NE(textures, roots.end());
    base::zoruVector<HierObjInfoItem> textureObjects;
    ASSERT_TRUE(
        cache->GetObjectsOfNode({0, textures->ID, kFolderKind}, textureObjects, true, nullptr));
    ASSERT_EQ(textureObjects.size(), 1u);
    EXPECT_EQ(textureObjects[0].Name, "Eichenmaserung");
    CutilDBITexLoad loader(cache.get());
    std::vector<std::uint8_t> file;
    EXPECT_EQ(*material->baseTextureName, FormatDBObjectReference(textureObjects[0]));
    ASSERT_TRUE(loader.OnLoadTexture(*material->baseTextureName, file));
    const auto texture = image::Decode(file);
    ASSERT_TRUE(texture) << texture.error();
    EXPECT_EQ(texture->bitmap.width, 128);
    EXPECT_EQ(texture->bitmap.height, 128);
    EXPECT_FALSE(loader.OnLoadTexture("*0;4242;1;", file));  // a database that is not open
    // Every change is refused; the file stays as it was.
    EXPECT_FALSE(cache->DeleteObject(objects[0].Id()));
    DBObjID added;
    EXPECT_FALSE(cache->AddObjectLinked(added, folders[0].Id(), "x", nullptr, nullptr));
    base::zoruVector<DBProps::DBPropertyValue> values;
    ASSERT_TRUE(cache->GetProperties(7001, objects[0].ID, 0, values));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].PropName, "Preis");
    EXPECT_EQ(values[0].DblVal, 12.5);
}

}  // namespace
}  // namespace database
