#include <gtest/gtest.h>

#include "database/cache.h"
#include "database/database.h"
#include "database/manager.h"
#include "engine/resources/material_blob.h"
#include "platform/sql/database.h"
#include "test_host.h"

namespace database {
namespace {

using testing::ManagerRef;
using testing::TestHost;

constexpr std::uint16_t kEnglish = 0x0409;

MaterialDesc Material(std::optional<std::string> base, std::optional<std::string> bump = {},
                      std::optional<std::string> reflection = {}) {
    MaterialDesc desc;
    InitMaterialDesc(desc);
    desc.baseTextureName = std::move(base);
    desc.bumpSourceName = std::move(bump);
    desc.reflectionMapName = std::move(reflection);
    return desc;
}

class MaterialSearchTest : public ::testing::Test {
  protected:
    void SetUp() override { manager->SetLanguage(kEnglish); }

    DBRef<CZDBDatabase> Open(const std::string& file, std::uint32_t id, std::uint32_t mode) {
        const auto path = host.folder() / file;
        const std::string name = file;
        EXPECT_TRUE(manager->CreateEmptyDatabase(path, id, &name, nullptr));
        CZDBManager::DBDescription description;
        EXPECT_TRUE(manager->AddDatabaseFile(path, mode, true, description));
        return DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(id, false));
    }

    DBObjID Store(CZDBDatabase& db, const DBObjID& folder, const std::string& name,
                  const MaterialDesc& desc) {
        DBObjID object;
        EXPECT_TRUE(db.AddObjectLinked(object, folder, name, nullptr, nullptr));
        EXPECT_TRUE(db.WriteChunk(object, 1, WriteMaterialDescBlob(desc)));
        return object;
    }

    static std::vector<std::string> Names(const base::zoruVector<ObjAndPosInfoItem>& found) {
        std::vector<std::string> names;
        for (const ObjAndPosInfoItem& item : found) {
            names.push_back(item.Object.Name);
        }
        return names;
    }

    TestHost host;
    ManagerRef manager{host};
};

TEST_F(MaterialSearchTest, TreeSearchComparesTheThreeTextureSlots) {
    auto db = Open("a.mdb", 3, CZDBManager::kUserWriteDatabase);
    DBObjID root, sub;
    ASSERT_TRUE(db->AddRoot(root, 7, "Materials", nullptr, nullptr));
    ASSERT_TRUE(db->AddHierNode(sub, root, "Woods", nullptr, nullptr));
    const DBObjID oak = Store(*db, root, "oak", Material("wood.jpg"));
    Store(*db, root, "bumpy", Material("wood.jpg", "bump.png"));
    Store(*db, root, "plain", Material(std::nullopt));
    DBObjID broken;
    ASSERT_TRUE(db->AddObjectLinked(broken, root, "no material", nullptr, nullptr));
    ASSERT_TRUE(db->WriteChunk(broken, 1, std::vector<std::uint8_t>{1, 2, 3}));
    const DBObjID ash = Store(*db, sub, "ash", Material("wood.jpg"));
    // An object filed in two folders is found in each.
    ASSERT_TRUE(db->LinkObject(sub, oak));

    const MaterialDesc wood = Material("wood.jpg");
    struct Case {
        bool stopAtFirst;
        bool noRecursion;
        std::vector<std::string> names;
    } cases[] = {
        {false, false, {"oak", "ash", "oak"}},
        {true, false, {"oak"}},
        {false, true, {"oak"}},
    };
    for (const Case& c : cases) {
        base::zoruVector<ObjAndPosInfoItem> found;
        EXPECT_TRUE(db->FindMaterialsInTree(root, wood, found, true, c.stopAtFirst, c.noRecursion,
                                            nullptr));
        EXPECT_EQ(Names(found), c.names) << c.stopAtFirst << c.noRecursion;
        if (!found.empty()) {
            EXPECT_EQ(found[0].Folder, root);
        }
    }

    // Candidates: the first folder holding each is its position; unfiled ones are left out.
    ASSERT_TRUE(db->Detach(ash));
    const std::vector<DBObjID> candidates = {ash, oak, broken};
    base::zoruVector<ObjAndPosInfoItem> matching;
    EXPECT_TRUE(db->FindMatchingMaterials(candidates, wood, matching, true, false));
    ASSERT_EQ(Names(matching), std::vector<std::string>{"oak"});
    EXPECT_EQ(matching[0].Folder, root);
}

TEST_F(MaterialSearchTest, TextureTableNarrowsTheSearchOverAllDatabases) {
    auto mine = Open("mine.mdb", 5, CZDBManager::kUserWriteDatabase);
    auto shop = Open("shop.mdb", 12, 0);
    DBObjID mineRoot, shopRoot, shopFolder;
    ASSERT_TRUE(mine->AddRoot(mineRoot, 7, "Materials", nullptr, nullptr));
    ASSERT_TRUE(shop->AddRoot(shopRoot, 7, "Materials", nullptr, nullptr));
    ASSERT_TRUE(shop->AddHierNode(shopFolder, shopRoot, "Woods", nullptr, nullptr));
    Store(*mine, mineRoot, "mine oak", Material("O'Neil \"oak\".jpg"));
    Store(*shop, shopFolder, "shop oak", Material("O'Neil \"oak\".jpg"));
    Store(*shop, shopFolder, "as bump", Material(std::nullopt, "O'Neil \"oak\".jpg"));
    const DBObjID later = Store(*shop, shopFolder, "later", Material("other.jpg"));

    auto cache = DBRef<CZDBCache>::Adopt(manager->GetCache());
    ASSERT_TRUE(cache);
    EXPECT_FALSE(cache->HasTexRefCache());
    base::zoruVector<ObjAndPosInfoItem> found;
    EXPECT_FALSE(cache->FindMaterialsInTree({}, Material("O'Neil \"oak\".jpg"), found, true, false,
                                            false, nullptr));
    ASSERT_TRUE(cache->CreateTexRefCache(nullptr));
    ASSERT_TRUE(cache->HasTexRefCache());

    // A texture matches only in its own slot; each result names the folder's category.
    ASSERT_TRUE(cache->FindMaterialsInTree({}, Material("O'Neil \"oak\".jpg"), found, true, false,
                                           false, nullptr));
    EXPECT_EQ(Names(found), (std::vector<std::string>{"mine oak", "shop oak"}));
    base::zoruVector<RootInfoItem> roots;
    ASSERT_TRUE(cache->GetRoots(roots));
    EXPECT_EQ(found[0].Folder, (DBObjID{0, roots[0].ID, kFolderKind}));
    HierObjInfoItem folder;
    ASSERT_TRUE(cache->GetItemInfoNoPreview(found[1].Folder, folder));
    EXPECT_EQ(folder.Name, "Woods");
    base::zoruVector<ObjAndPosInfoItem> bumps;
    ASSERT_TRUE(cache->FindMaterialsInTree({}, Material(std::nullopt, "O'Neil \"oak\".jpg"), bumps,
                                           true, true, false, nullptr));
    EXPECT_EQ(Names(bumps), std::vector<std::string>{"as bump"});

    // A saved material replaces its rows.
    const MaterialDesc renamed = Material("O'Neil \"oak\".jpg");
    ASSERT_TRUE(shop->WriteChunk(later, 1, WriteMaterialDescBlob(renamed)));
    cache->UpdateMaterialCache(later, renamed);
    base::zoruVector<ObjAndPosInfoItem> again;
    ASSERT_TRUE(cache->FindMaterialsInTree({}, renamed, again, true, false, false, nullptr));
    EXPECT_EQ(again.size(), 3u);
    base::zoruVector<ObjAndPosInfoItem> old;
    EXPECT_FALSE(
        cache->FindMaterialsInTree({}, Material("other.jpg"), old, true, false, false, nullptr));
    EXPECT_FALSE(host.profile.count("materialcachedirty"));

    // Marked out of date, the table is gone at the next start.
    host.profile["materialcachedirty"] = "1";
    cache.reset();
    mine.reset();
    shop.reset();
    manager.manager->Release();
    manager.manager = CreateZDBManager(host);
    manager->SetLanguage(kEnglish);
    auto fresh = DBRef<CZDBCache>::Adopt(manager->GetCache());
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->HasTexRefCache());
    EXPECT_EQ(host.profile["materialcachedirty"], "0");
    // Without the table a save cannot be recorded: it marks the table out of date.
    fresh->UpdateMaterialCache(later, renamed);
    EXPECT_EQ(host.profile["materialcachedirty"], "1");
}

}  // namespace
}  // namespace database
