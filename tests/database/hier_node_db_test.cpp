#include "database/hier_node_db.h"

#include <gtest/gtest.h>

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

TEST_F(DatabaseTreeTest, NodeChangesAreStoredFirst) {
    auto tree = Tree(false);
    CHierNodeBase* woodsNode = tree->GetRoot()->GetChildren()[0].get();
    CHierNodeBase* metalsNode = tree->GetRoot()->GetChildren()[1].get();
    NodeList items;
    ASSERT_TRUE(woodsNode->GetFilteredChildren(items));
    CHierNodeBase* oakNode = items[0].get();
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

    // Moving an item files it in the new folder only.
    ASSERT_TRUE(oakNode->MoveNode(true, metalsNode));
    base::zoruVector<DBObjID> parents;
    ASSERT_TRUE(db->GetObjectParents(oak, parents));
    ASSERT_EQ(parents.size(), 1u);
    EXPECT_EQ(parents[0].ID, metals.ID);
    // Deleting with the flag clear touches nothing.
    ASSERT_TRUE(oakNode->DeleteNode(false));
    EXPECT_EQ(db->CountLinks(oak), 1u);
}

TEST_F(DatabaseTreeTest, ItemMoveThatCannotLeaveItsFolderChangesNothing) {
    auto tree = Tree(false);
    CHierNodeBase* woodsNode = tree->GetRoot()->GetChildren()[0].get();
    CHierNodeBase* metalsNode = tree->GetRoot()->GetChildren()[1].get();
    NodeList items;
    ASSERT_TRUE(woodsNode->GetFilteredChildren(items));
    CHierNodeBase* oakNode = items[0].get();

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

}  // namespace
}  // namespace hierarchy
