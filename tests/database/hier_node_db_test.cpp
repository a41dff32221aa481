#include "database/hier_node_db.h"

#include <gtest/gtest.h>

#include "database/object_io.h"
#include "database/value_encoding.h"
#include "platform/base/format.h"
#include "platform/sql/database.h"
#include "test_host.h"

namespace hierarchy {
namespace {

using database::DBObjID;
using database::DBRef;
using database::testing::ManagerRef;
using database::testing::TestHost;

class DatabaseTreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        manager->SetLanguage(0x0409);
        const auto path = host.folder() / "Mine.mdb";
        const std::string name = "Mine";
        ASSERT_TRUE(manager->CreateEmptyDatabase(path, 12, &name, nullptr));
        database::CZDBManager::DBDescription description;
        ASSERT_TRUE(manager->AddDatabaseFile(path, database::CZDBManager::kUserWriteDatabase, true,
                                             description));
        db = DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(12, false));
        ASSERT_TRUE(db->AddRoot(root, 7, "Materials", nullptr, nullptr));
        ASSERT_TRUE(db->AddHierNode(woods, root, "Woods", nullptr, nullptr));
        ASSERT_TRUE(db->AddHierNode(metals, root, "Metals", nullptr, nullptr));
        ASSERT_TRUE(db->AddObjectLinked(oak, woods, "Oak", nullptr, nullptr));
    }

    RefPtr<CHierarchy> Tree(bool createRoot, std::uint32_t type = 7) {
        auto constructor = CHierNodeConstrDB::Create(db.get(), type, "Materials", createRoot);
        return CHierarchy::Create(constructor.get());
    }

    // The tree with its two folders and the object filed in the first.
    struct Loaded {
        RefPtr<CHierarchy> tree;
        CHierNodeBase* woods = nullptr;
        CHierNodeBase* metals = nullptr;
        CHierNodeBase* oak = nullptr;
    };
    Loaded Load() {
        Loaded loaded{Tree(false)};
        loaded.woods = loaded.tree->GetRoot()->GetChildren()[0].get();
        loaded.metals = loaded.tree->GetRoot()->GetChildren()[1].get();
        NodeList items;
        loaded.woods->GetFilteredChildren(items);
        EXPECT_EQ(items.size(), 1u);
        loaded.oak = items.empty() ? nullptr : items[0].get();
        return loaded;
    }

    TestHost host;
    ManagerRef manager{host};
    DBRef<database::CZDBDatabase> db;
    DBObjID root, woods, metals, oak;
};

TEST_F(DatabaseTreeTest, TreeFollowsTheDatabaseAndFindsKeys) {
    EXPECT_FALSE(Tree(false, 99));  // no root of that type, none made
    auto tree = Tree(false);
    ASSERT_TRUE(tree);
    CHierNodeBase* top = tree->GetRoot();
    ASSERT_EQ(top->GetChildCount(), 2u);
    CHierNodeBase* woodsNode = top->GetChildren()[0].get();
    EXPECT_EQ(woodsNode->Impl().GetDisplayText(), "Woods");
    EXPECT_EQ(woodsNode->Impl().GetNodeType(), kDatabaseNodeType);

    database::HierObjInfoItem item;
    ASSERT_TRUE(db->GetItemInfoNoPreview(oak, item));
    const std::string key = database::FormatDBObjectReference(item);
    CHierNodeBase* found = tree->FindInRoot(key);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Impl().GetDisplayText(), "Oak");
    EXPECT_EQ(found->GetParent(), woodsNode);

    // A search hands back item nodes.
    NodeQuery query;
    query.pattern = "o*";
    ASSERT_TRUE(tree->GetConstructor().FindObjectsByName(*tree, query));
    ASSERT_EQ(query.results.size(), 1u);
    EXPECT_EQ(query.results[0]->Impl().GetDisplayText(), "Oak");
}

TEST_F(DatabaseTreeTest, AFolderMadeBeforeItsParentWasReadIsListedOnce) {
    auto tree = Tree(false);
    CHierNodeBase* woodsNode = tree->GetRoot()->GetChildren()[0].get();
    ASSERT_FALSE(woodsNode->AreChildrenLoaded());
    const auto tile = std::make_shared<const image::Bitmap>(8, 8, 0xFF808080u);
    ASSERT_NE(woodsNode->CreateFolderChild("Oaks", tile), nullptr);
    ASSERT_EQ(woodsNode->GetChildCount(), 1u);
    EXPECT_EQ(woodsNode->GetChildren()[0]->Impl().GetDisplayText(), "Oaks");
}

TEST_F(DatabaseTreeTest, ItemsWithAndWithoutPicturesAreListed) {
    const image::Bitmap picture(2, 2, 0xFF996633);
    DBObjID ash;
    ASSERT_TRUE(db->AddObjectLinked(ash, woods, "Ash", &picture, nullptr));
    auto tree = Tree(false);
    NodeList items;
    ASSERT_TRUE(tree->GetRoot()->GetChildren()[0]->GetFilteredChildren(items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->Impl().GetDisplayText(), "Oak");
    EXPECT_FALSE(items[0]->Impl().GetPicture());
    EXPECT_EQ(items[1]->Impl().GetDisplayText(), "Ash");
    const Picture shown = items[1]->Impl().GetPicture();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width, 2);
}

TEST_F(DatabaseTreeTest, NodeChangesAreStoredFirst) {
    const Loaded tree = Load();
    CHierNodeBase* metalsNode = tree.metals;
    CHierNodeBase* oakNode = tree.oak;
    CHierNodeInterface& node = oakNode->Impl();

    ASSERT_TRUE(node.SetName("Oak tree"));
    database::HierObjInfoItem info;
    ASSERT_TRUE(db->GetItemInfoNoPreview(oak, info));
    EXPECT_EQ(info.Name, "Oak tree");
    ASSERT_TRUE(node.SetDescription("A hard wood"));
    EXPECT_EQ(node.GetSecondText(), "A hard wood");

    const std::vector<std::uint8_t> data = {1, 2, 3};
    ASSERT_TRUE(node.WriteData(data, 0));
    EXPECT_TRUE(db->HasChunk(oak, 1));  // chunk 0 means chunk 1
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(node.ReadData(back, 0));
    EXPECT_EQ(back, data);

    // Refused by the database: the node keeps its texts.
    auto reader = DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(12, true));
    auto readOnly =
        CHierarchy::Create(CHierNodeConstrDB::Create(reader.get(), 7, "M", false).get());
    NodeList readItems;
    readOnly->GetRoot()->GetChildren()[0]->GetFilteredChildren(readItems);
    CHierNodeInterface& locked = readItems[0]->Impl();
    EXPECT_FALSE(locked.SetName("Other"));
    EXPECT_EQ(locked.GetDisplayText(), "Oak tree");
    EXPECT_FALSE(locked.SetDescription("Other"));
    EXPECT_EQ(locked.GetSecondText(), "A hard wood");

    // Moving an item files it in the new folder only; the node moves there, once.
    ASSERT_TRUE(oakNode->MoveNode(true, metalsNode));
    EXPECT_EQ(oakNode->GetParent(), metalsNode);
    NodeList moved;
    ASSERT_TRUE(metalsNode->GetFilteredChildren(moved));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].get(), oakNode);
    base::zoruVector<DBObjID> parents;
    ASSERT_TRUE(db->GetObjectParents(oak, parents));
    ASSERT_EQ(parents.size(), 1u);
    EXPECT_EQ(parents[0].ID, metals.ID);
    // Deleting with the flag clear touches nothing.
    ASSERT_TRUE(oakNode->DeleteNode(false));
    EXPECT_EQ(db->CountLinks(oak), 1u);
}

TEST_F(DatabaseTreeTest, ItemMoveThatCannotLeaveItsFolderChangesNothing) {
    const Loaded tree = Load();
    CHierNodeBase* woodsNode = tree.woods;
    CHierNodeBase* metalsNode = tree.metals;
    CHierNodeBase* oakNode = tree.oak;

    // Another writer of the file refuses every unfiling from the old folder.
    std::string error;
    auto other = sql::Database::Open(host.folder() / "Mine.mdb", {}, &error);
    ASSERT_TRUE(other) << error;
    ASSERT_TRUE(other->Execute(
        base::Format("CREATE TRIGGER keep BEFORE DELETE ON tObjHierLink WHEN OLD.Parent=%u "
                     "BEGIN SELECT RAISE(ABORT, 'kept'); END",
                     woods.ID)));

    EXPECT_FALSE(oakNode->MoveNode(true, metalsNode));
    base::zoruVector<DBObjID> parents;
    ASSERT_TRUE(db->GetObjectParents(oak, parents));
    ASSERT_EQ(parents.size(), 1u);
    EXPECT_EQ(parents[0].ID, woods.ID);
    EXPECT_EQ(oakNode->GetParent(), woodsNode);

    // Once the old folder lets go, the move goes through.
    ASSERT_TRUE(other->Execute("DROP TRIGGER keep"));
    ASSERT_TRUE(oakNode->MoveNode(true, metalsNode));
    parents.clear();
    ASSERT_TRUE(db->GetObjectParents(oak, parents));
    ASSERT_EQ(parents.size(), 1u);
    EXPECT_EQ(parents[0].ID, metals.ID);
}

TEST_F(DatabaseTreeTest, CopiesKeepTheirChunksAndStrings) {
    const std::uint32_t grain = db->FindOrAddString("grain");
    const std::uint8_t materials[] = {7, 0, 0, 0};
    const std::uint32_t strings[] = {grain};
    ASSERT_TRUE(db->WriteChunkWithStrings(oak, 2, materials, strings));
    const Loaded tree = Load();
    CHierNodeBase* metalsNode = tree.metals;
    CHierNodeBase* oakNode = tree.oak;
    ASSERT_TRUE(oakNode->Impl().WriteData({1, 2, 3}, 0));
    ASSERT_TRUE(oakNode->Impl().SetDescription("A hard wood"));
    const auto picture = std::make_shared<const image::Bitmap>(2, 2, 0xFF996633);
    ASSERT_TRUE(oakNode->Impl().SetPicture(picture));

    // Into another folder of the same file: the chunk's string gains a use.
    CHierNodeBase* copy = oakNode->Impl().CopyNodeInto(*oakNode, "%s copy", metalsNode);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Impl().GetDisplayText(), "Oak copy");
    EXPECT_EQ(copy->Impl().GetSecondText(), "A hard wood");
    NodeObjectRef made;
    ASSERT_TRUE(copy->GetObjectRef(made));
    const DBObjID copied{made.databaseId, made.id, database::kObjectKind};
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(db->ReadChunk(copied, 1, bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    ASSERT_TRUE(db->ReadChunk(copied, 2, bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{7, 0, 0, 0}));
    ASSERT_TRUE(db->DeleteObject(oak));
    std::string text;
    EXPECT_TRUE(db->GetStringText(grain, text));  // the copy still holds it
    ASSERT_TRUE(db->DeleteObject(copied));
    EXPECT_FALSE(db->GetStringText(grain, text));

    // The strings of the main data go with the copy too.
    DBObjID elm;
    ASSERT_TRUE(db->AddObjectLinked(elm, woods, "Elm", picture.get(), nullptr));
    const std::uint32_t knot = db->FindOrAddString("knot");
    const std::uint8_t elmData[] = {5};
    const std::uint32_t elmStrings[] = {knot};
    ASSERT_TRUE(db->WriteChunkWithStrings(elm, 1, elmData, elmStrings));
    const Loaded reloaded = Load();
    NodeList woodItems;
    ASSERT_TRUE(reloaded.woods->GetFilteredChildren(woodItems));
    ASSERT_EQ(woodItems.size(), 1u);  // the oak is gone
    ASSERT_NE(woodItems[0]->CopyNodeInto("%s copy", reloaded.metals), nullptr);
    ASSERT_TRUE(db->DeleteObject(elm));
    EXPECT_TRUE(db->GetStringText(knot, text));

    // Into another file: the ids inside the chunk keep naming the texts of the first file.
    ASSERT_TRUE(db->AddObjectLinked(oak, woods, "Ash", picture.get(), nullptr));
    const std::uint32_t bark = db->FindOrAddString("bark");
    const std::uint8_t barkChunk[] = {9};
    const std::uint32_t barkStrings[] = {bark};
    ASSERT_TRUE(db->WriteChunk(oak, 1, barkChunk));
    ASSERT_TRUE(db->WriteChunkWithStrings(oak, 2, barkChunk, barkStrings));
    const auto otherPath = host.folder() / "Other.mdb";
    const std::string otherName = "Other";
    ASSERT_TRUE(manager->CreateEmptyDatabase(otherPath, 13, &otherName, nullptr));
    database::CZDBManager::DBDescription description;
    ASSERT_TRUE(manager->AddDatabaseFile(otherPath, 0, true, description));
    auto other = DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(13, false));
    other->FindOrAddString("padding");  // so that the ids of the two files differ
    auto otherTree =
        CHierarchy::Create(CHierNodeConstrDB::Create(other.get(), 7, "Materials", true).get());
    auto ashTree = Tree(false);
    NodeList ash;
    ASSERT_TRUE(ashTree->GetRoot()->GetChildren()[0]->GetFilteredChildren(ash));
    CHierNodeBase* moved = ash[0]->Impl().CopyNodeInto(*ash[0], "%s", otherTree->GetRoot());
    ASSERT_NE(moved, nullptr);
    ASSERT_TRUE(moved->GetObjectRef(made));
    database::CZDBLoader loader(*other, {made.databaseId, made.id, database::kObjectKind});
    EXPECT_TRUE(loader.GetStringCopy(bark, text));
    EXPECT_EQ(text, "bark");
    // A copy of that copy in the same file keeps the mapping.
    CHierNodeBase* again = moved->Impl().CopyNodeInto(*moved, "%s 2", otherTree->GetRoot());
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->GetObjectRef(made));
    database::CZDBLoader second(*other, {made.databaseId, made.id, database::kObjectKind});
    EXPECT_TRUE(second.GetStringCopy(bark, text));
    EXPECT_EQ(text, "bark");
}

TEST_F(DatabaseTreeTest, NodePropertiesMergeByKey) {
    {
        std::string error;
        auto raw = sql::Database::Open(host.folder() / "Mine.mdb", {}, &error);
        ASSERT_TRUE(raw);
        ASSERT_TRUE(raw->Execute("UPDATE tInfo SET Flags=4"));
        ASSERT_TRUE(raw->Execute(
            "CREATE TABLE tPropDefs (PropID INTEGER, Type INTEGER, GUID TEXT, Name INTEGER)"));
        ASSERT_TRUE(
            raw->Execute("CREATE TABLE tProps (ID INTEGER, PropID INTEGER, strVal "
                         "INTEGER, dblVal DOUBLE, SubItem INTEGER)"));
        ASSERT_TRUE(
            raw->Execute("INSERT INTO tPropDefs VALUES "
                         "(1, 1, '{33333333-0000-4000-8000-000000000001}', 0), "
                         "(2, 0, '{33333333-0000-4000-8000-000000000002}', 0)"));
    }
    ASSERT_TRUE(db->Refresh());
    const Loaded tree = Load();
    CHierNodeInterface& node = tree.oak->Impl();

    using database::DBProps::DBPropertyValue;
    DBPropertyValue price;
    price.PropGuid = *base::Guid::Parse("{33333333-0000-4000-8000-000000000001}");
    price.Type = database::DBProps::kNumberProperty;
    price.DblVal = 12.5;
    DBPropertyValue origin;
    origin.PropGuid = *base::Guid::Parse("{33333333-0000-4000-8000-000000000002}");
    origin.StrVal = "Europe";
    ASSERT_TRUE(node.SetProperties({price}, true));
    origin.StrVal = "Asia";
    price.DblVal = 20;
    ASSERT_TRUE(node.SetProperties({origin, price}, false));  // overwrites one, adds the other
    std::vector<DBPropertyValue> stored;
    ASSERT_TRUE(node.GetProperties(stored));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].DblVal, 20);
    EXPECT_EQ(stored[1].StrVal, "Asia");
    ASSERT_TRUE(node.SetProperties({origin}, true));  // replacing drops the price
    stored.clear();
    ASSERT_TRUE(node.GetProperties(stored));
    EXPECT_EQ(stored.size(), 1u);

    // A read-only handle stores nothing.
    auto reader = DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(12, true));
    auto readOnly =
        CHierarchy::Create(CHierNodeConstrDB::Create(reader.get(), 7, "M", false).get());
    NodeList readItems;
    readOnly->GetRoot()->GetChildren()[0]->GetFilteredChildren(readItems);
    EXPECT_FALSE(readItems[0]->Impl().SetProperties({price}, true));
}

}  // namespace
}  // namespace hierarchy
