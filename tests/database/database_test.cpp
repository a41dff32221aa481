#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "database/database.h"
#include "database/manager.h"
#include "platform/sql/database.h"
#include "test_host.h"

namespace database {
namespace {

using testing::ManagerRef;
using testing::TestHost;

constexpr std::uint16_t kEnglish = 0x0409;
constexpr std::uint32_t kAllFeatures = 31;

// A new database file with the given feature flags, listed as the user's write database.
std::filesystem::path MakeFile(CZDBManager* manager, const std::filesystem::path& path,
                               std::uint32_t id, std::uint32_t flags) {
    const std::string name = "Library " + std::to_string(id);
    EXPECT_TRUE(manager->CreateEmptyDatabase(path, id, &name, nullptr));
    std::string error;
    auto db = sql::Database::Open(path, {}, &error);
    EXPECT_TRUE(db && db->Execute("UPDATE tInfo SET Flags=?", {std::int64_t{flags}}));
    return path;
}

class DatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        manager->SetLanguage(kEnglish);
        path = MakeFile(manager.manager, host.folder() / "Mine.mdb", 12, kAllFeatures);
        CZDBManager::DBDescription description;
        ASSERT_TRUE(
            manager->AddDatabaseFile(path, CZDBManager::kUserWriteDatabase, true, description));
        db = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(12, false));
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->AddRoot(root, 7, "Materials", nullptr, nullptr));
    }

    // Opened for writing, as the program would: a writer killed mid-change leaves a journal
    // that only a writable connection rolls back.
    std::int64_t Count(const std::string& statement) {
        std::string error;
        auto raw = sql::Database::Open(path, {}, &error);
        if (!raw) {
            ADD_FAILURE() << "cannot open " << path << ": " << error;
            return -1;
        }
        return raw->QueryLong(statement).value_or(-1);
    }

    // Every string and picture row holds exactly as many uses as references name it.
    void ExpectUseCountsAddUp() {
        EXPECT_EQ(Count("SELECT COUNT(*) FROM tStrings s WHERE s.use <> "
                        "(SELECT COUNT(*) FROM tHier WHERE Name=s.ID) + "
                        "(SELECT COUNT(*) FROM tObj WHERE Name=s.ID) + "
                        "(SELECT COUNT(*) FROM tKeywords WHERE StrID=s.ID) + "
                        "(SELECT COUNT(*) FROM tChunkStrRef WHERE StringID=s.ID) + "
                        "(SELECT COUNT(*) FROM tInfo WHERE Name=s.ID)"),
                  0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM tPic p WHERE p.use <> "
                        "(SELECT COUNT(*) FROM tHier WHERE Preview=p.ID) + "
                        "(SELECT COUNT(*) FROM tObj WHERE Preview=p.ID) + "
                        "(SELECT COUNT(*) FROM tInfo WHERE Icon=p.ID)"),
                  0);
    }

    TestHost host;
    ManagerRef manager{host};
    std::filesystem::path path;
    DBRef<CZDBDatabase> db;
    DBObjID root;
};

TEST_F(DatabaseTest, NamesRoundTripAndStringsAreCounted) {
    for (const char* name : {"en", "O'Neil", "a\"b", "Hölzer"}) {
        DBObjID object;
        ASSERT_TRUE(db->AddObjectLinked(object, root, name, nullptr, nullptr)) << name;
        HierObjInfoItem info;
        ASSERT_TRUE(db->GetItemInfoNoPreview(object, info));
        EXPECT_EQ(info.Name, name);
    }
    const std::uint32_t id = db->FindOrAddString("shared");
    EXPECT_EQ(db->FindOrAddString("SHARED"), id);  // comparison ignores case
    EXPECT_EQ(Count("SELECT use FROM tStrings WHERE ID=" + std::to_string(id)), 2);
    EXPECT_TRUE(db->StringReleaseUse(id));
    EXPECT_TRUE(db->StringReleaseUse(id));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tStrings WHERE ID=" + std::to_string(id)), 0);
    EXPECT_EQ(db->FindOrAddString(""), 0u);
    ExpectUseCountsAddUp();
}

TEST_F(DatabaseTest, SearchesUseWildcardsInsideTheirTree) {
    DBObjID woods, other, oak, oakElsewhere, beech;
    ASSERT_TRUE(db->AddHierNode(woods, root, "Woods", nullptr, nullptr));
    ASSERT_TRUE(db->AddObjectLinked(oak, woods, "oak", nullptr, nullptr));
    ASSERT_TRUE(db->AddObjectLinked(beech, woods, "beech", nullptr, nullptr));
    DBObjID textures;
    ASSERT_TRUE(db->AddRoot(textures, 6, "Textures", nullptr, nullptr));
    ASSERT_TRUE(db->AddObjectLinked(oakElsewhere, textures, "Oak grain", nullptr, nullptr));

    base::zoruVector<HierObjInfoItem> found;
    EXPECT_TRUE(db->FindObjectsByName("Oa*", found, 7, true, nullptr));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ID, oak.ID);
    EXPECT_EQ(found[0].Name, "oak");

    // Filed both inside and outside the tree: found.
    ASSERT_TRUE(db->LinkObject(textures, beech));
    found.clear();
    EXPECT_TRUE(db->FindObjectsByName("*EE*", found, 6, true, nullptr));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ID, beech.ID);
    // No tree of that type: nothing.
    found.clear();
    EXPECT_FALSE(db->FindObjectsByName("*", found, 99, true, nullptr));

    base::zoruVector<std::string> keywords;
    keywords.push_back("hardwood");
    ASSERT_TRUE(db->SetKeywords(oak, keywords));
    ASSERT_TRUE(db->SetKeywords(oak, keywords));  // the same list keeps the same uses
    found.clear();
    EXPECT_TRUE(db->FindObjectsByKeyword("hard*", found, 7, true, nullptr));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ID, oak.ID);
    ExpectUseCountsAddUp();
}

TEST_F(DatabaseTest, DeletingAFolderTakesWhatIsFiledInIt) {
    DBObjID woods, inner, oak, beech;
    ASSERT_TRUE(db->AddHierNode(woods, root, "Woods", nullptr, nullptr));
    ASSERT_TRUE(db->AddHierNode(inner, woods, "Inner", nullptr, nullptr));
    const image::Bitmap picture(2, 2, image::MakeArgb(255, 1, 2, 3));
    ASSERT_TRUE(db->AddObjectLinked(oak, inner, "oak", &picture, nullptr));
    ASSERT_TRUE(db->AddObjectLinked(beech, root, "beech", nullptr, nullptr));
    ASSERT_TRUE(db->LinkObject(woods, beech));  // also filed outside the deleted tree
    const std::uint8_t data[] = {1, 2, 3, 4};
    const std::uint32_t texture = db->FindOrAddString("TEX\\OAK.JPG");
    const std::uint32_t strings[] = {texture};
    ASSERT_TRUE(db->WriteChunkWithStrings(oak, 2, data, strings));
    base::zoruVector<std::string> keywords;
    keywords.push_back("wood");
    ASSERT_TRUE(db->SetKeywords(oak, keywords));

    // A folder can't move below itself.
    EXPECT_FALSE(db->MoveNode(woods, inner));
    EXPECT_FALSE(db->MoveNode(woods, woods));

    ASSERT_TRUE(db->DeleteObject(woods));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tHier"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tObj"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tObjHierLink"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tChunks"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tKeywords"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tPic"), 0);
    ExpectUseCountsAddUp();
}

TEST_F(DatabaseTest, ChunksPreviewsAndFiling) {
    DBObjID oak;
    ASSERT_TRUE(db->AddObjectLinked(oak, root, "oak", nullptr, nullptr));
    const std::vector<std::uint8_t> main(3000, 7);
    const std::uint8_t extra[] = {9, 8};
    ASSERT_TRUE(db->WriteChunk(oak, 1, main));
    ASSERT_TRUE(db->WriteChunk(oak, 3, extra));
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(db->ReadChunk(oak, 1, back));
    EXPECT_EQ(back, main);
    base::zoruVector<ObjChunkData> chunks;
    ASSERT_TRUE(db->GetAllChunks(oak, chunks));
    ASSERT_EQ(chunks.size(), 1u);  // never chunk 1
    EXPECT_EQ(chunks[0].ChunkID, 3u);
    EXPECT_TRUE(db->HasChunk(oak, 3));
    ASSERT_TRUE(db->DeleteChunk(oak, 3));
    EXPECT_FALSE(db->HasChunk(oak, 3));

    // A shared picture is not overwritten: the item gets its own.
    DBObjID beech;
    ASSERT_TRUE(db->AddObjectLinked(beech, root, "beech", nullptr, nullptr));
    const image::Bitmap red(2, 2, image::MakeArgb(255, 255, 0, 0));
    const image::Bitmap blue(2, 2, image::MakeArgb(255, 0, 0, 255));
    ASSERT_TRUE(db->SetPreviewImage(oak, red));
    {
        std::string error;
        auto raw = sql::Database::Open(path, {}, &error);
        ASSERT_TRUE(
            raw->Execute("UPDATE tObj SET Preview=(SELECT Preview FROM tObj WHERE ID=?) "
                         "WHERE ID=?",
                         {std::int64_t{oak.ID}, std::int64_t{beech.ID}}));
        ASSERT_TRUE(raw->Execute("UPDATE tPic SET use=2"));
    }
    ASSERT_TRUE(db->SetPreviewImage(beech, blue));
    HierObjInfoItem info;
    ASSERT_TRUE(db->GetItemInfo(oak, info));
    ASSERT_TRUE(info.Picture);
    EXPECT_EQ(info.Picture->pixels[0], red.pixels[0]);
    ASSERT_TRUE(db->GetItemInfo(beech, info));
    EXPECT_EQ(info.Picture->pixels[0], blue.pixels[0]);
    // Listings with pictures leave out items without one.
    DBObjID bare;
    ASSERT_TRUE(db->AddObjectLinked(bare, root, "bare", nullptr, nullptr));
    base::zoruVector<HierObjInfoItem> listed;
    ASSERT_TRUE(db->GetObjectsOfNode(root, listed, false, nullptr));
    EXPECT_EQ(listed.size(), 2u);
    listed.clear();
    ASSERT_TRUE(db->GetObjectsOfNode(root, listed, true, nullptr));
    EXPECT_EQ(listed.size(), 3u);

    // Removing an object from its only folder deletes it.
    EXPECT_TRUE(db->RemoveFromFolder(root, bare));
    EXPECT_EQ(db->CountLinks(bare), 0u);
    HierObjInfoItem gone;
    EXPECT_FALSE(db->GetItemInfoNoPreview(bare, gone));
    // Another database's ids are refused.
    DBObjID foreign = oak;
    foreign.DBID = 99;
    EXPECT_FALSE(db->DeleteObject(foreign));
    ExpectUseCountsAddUp();
}

TEST_F(DatabaseTest, PropertiesAreReplacedWhole) {
    {
        std::string error;
        auto raw = sql::Database::Open(path, {}, &error);
        ASSERT_TRUE(
            raw->Execute("CREATE TABLE tPropDefs (PropID INTEGER, Type INTEGER, GUID TEXT, "
                         "Name INTEGER)"));
        ASSERT_TRUE(
            raw->Execute("CREATE TABLE tProps (ID INTEGER, PropID INTEGER, strVal "
                         "INTEGER, dblVal DOUBLE, SubItem INTEGER)"));
        ASSERT_TRUE(
            raw->Execute("CREATE TABLE tSubPropDefs (ObjID INTEGER, SubItem INTEGER, "
                         "Count INTEGER)"));
        ASSERT_TRUE(
            raw->Execute("INSERT INTO tPropDefs VALUES "
                         "(1, 1, '{33333333-0000-4000-8000-000000000001}', 0), "
                         "(2, 0, '{33333333-0000-4000-8000-000000000002}', 0)"));
    }
    DBObjID oak;
    ASSERT_TRUE(db->AddObjectLinked(oak, root, "oak", nullptr, nullptr));
    base::zoruVector<DBProps::DBPropertyValue> values;
    DBProps::DBPropertyValue price;
    price.PropGuid = *base::Guid::Parse("{33333333-0000-4000-8000-000000000001}");
    price.DblVal = 12.5;
    DBProps::DBPropertyValue origin;
    origin.PropGuid = *base::Guid::Parse("{33333333-0000-4000-8000-000000000002}");
    origin.StrVal = "Europe";
    values.push_back(price);
    values.push_back(origin);
    ASSERT_TRUE(db->SetProperties(12, oak.ID, 0, values));
    ASSERT_TRUE(db->SetProperties(12, oak.ID, 0, values));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tProps"), 2);
    EXPECT_EQ(Count("SELECT use FROM tStrings WHERE en='Europe'"), 1);

    // A failing write changes nothing.
    {
        sql::ScopedStatementFault fault([](std::string_view text) {
            return text.find("INSERT INTO tProps") != std::string_view::npos;
        });
        values.clear();
        values.push_back(price);
        EXPECT_FALSE(db->SetProperties(12, oak.ID, 0, values));
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tProps"), 2);
    EXPECT_FALSE(host.errors.empty());

    // Deleting the object deletes its properties and their strings.
    ASSERT_TRUE(db->DeleteObject(oak));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tProps"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tStrings WHERE en='Europe'"), 0);
}

TEST_F(DatabaseTest, TwoHandlesOfOneFileGiveDistinctIds) {
    DBRef<CZDBDatabase> second = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(12, false));
    ASSERT_TRUE(second);
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 6; ++i) {
        DBObjID object;
        CZDBDatabase& handle = (i % 2 == 0) ? *db : *second;
        ASSERT_TRUE(
            handle.AddObjectLinked(object, root, "item " + std::to_string(i), nullptr, nullptr));
        ids.push_back(object.ID);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT ID) FROM tObj"), 6);
}

TEST_F(DatabaseTest, KilledWriterLeavesConsistentUseCounts) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The writer, on connections of its own: adds, renames and deletes objects until it
        // is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
        CZDBManager* writerManager = CreateZDBManager(host);
        writerManager->SetLanguage(kEnglish);
        CZDBManager::DBDescription description;
        writerManager->AddDatabaseFile(path, CZDBManager::kUserWriteDatabase, true, description);
        CZDBDatabase* writer = writerManager->GetDatabase(12, false);
        for (int i = 0; writer != nullptr; ++i) {
            DBObjID object;
            writer->AddObjectLinked(object, root, "name " + std::to_string(i % 7), nullptr,
                                    nullptr);
            writer->SetName(object, "renamed " + std::to_string(i % 5));
            if (i % 3 == 0) {
                writer->DeleteObject(object);
            }
        }
        ::_exit(1);
    }
    // Let it write for a while, then kill it in the middle of whatever it does. (Reading while
    // it writes could wait long for the file's lock, so the parent only sleeps.)
    ::usleep(400000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_GT(Count("SELECT COUNT(*) FROM tObj"), 0);
    ExpectUseCountsAddUp();
}

TEST_F(DatabaseTest, ReadOnlyHandleRefusesChanges) {
    DBRef<CZDBDatabase> reader = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(12, true));
    ASSERT_TRUE(reader);
    DBObjID object;
    EXPECT_FALSE(reader->AddObjectLinked(object, root, "x", nullptr, nullptr));
    EXPECT_FALSE(reader->DeleteObject(root));
    base::zoruVector<RootInfoItem> roots;
    ASSERT_TRUE(reader->GetRoots(roots));
    EXPECT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0].Type, 7u);
}

}  // namespace
}  // namespace database
