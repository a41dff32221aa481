#include "dbui/property_tables.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/sql/database.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_test_app.h"

namespace dbui {
namespace {

std::unique_ptr<sql::Database> LibraryWithFlags(std::int64_t flags) {
    auto db = sql::Database::OpenInMemory();
    EXPECT_TRUE(db->Execute("CREATE TABLE tInfo (DBID INTEGER, Name INTEGER, Flags INTEGER)"));
    EXPECT_TRUE(db->Execute("INSERT INTO tInfo (DBID, Name, Flags) VALUES (5, 0, ?)", {flags}));
    return db;
}

TEST(PropertyTables, EachFlagAddsItsTablesOnceAndOnlyThose) {
    struct Case {
        std::uint32_t flags;
        std::int64_t flagsAfter;  // tInfo's Flags, starting from 1
        bool props, subProps;
    };
    for (const Case& c : {Case{0, 1, false, false}, Case{8, 1, false, false},
                          Case{4, 5, true, false}, Case{20, 5, true, true}}) {
        SCOPED_TRACE(c.flags);
        auto db = LibraryWithFlags(1);
        for (int call = 0; call < 2; ++call) {  // the second call finds everything in place
            ASSERT_TRUE(CreatePropertyTables(*db, c.flags)) << db->error();
            EXPECT_EQ(db->QueryLong("SELECT Flags FROM tInfo"), c.flagsAfter);
            EXPECT_EQ(db->TableExists("tProps"), c.props);
            EXPECT_EQ(db->TableExists("tPropDefs"), c.props);
            EXPECT_EQ(db->TableExists("tSubPropDefs"), c.subProps);
        }
        if (c.subProps) {
            EXPECT_EQ(db->ColumnsOf("tProps"),
                      (std::vector<std::string>{"ID", "PropID", "strVal", "dblVal", "SubItem"}));
            EXPECT_EQ(db->ColumnsOf("tPropDefs"),
                      (std::vector<std::string>{"PropID", "Name", "GUID", "Type"}));
        }
    }
}

// Each failure is also told to the user, in the database's words.
TEST(PropertyTables, AFailureLeavesNothingBehind) {
    ui::testing::App();
    std::vector<std::string> reports;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        reports.push_back(request.text);
        return ui::kIdOk;
    });
    for (const char* failing : {"CREATE TABLE \"tPropDefs\"", "UPDATE tInfo", "ALTER TABLE"}) {
        SCOPED_TRACE(failing);
        reports.clear();
        auto db = LibraryWithFlags(1);
        {
            sql::ScopedStatementFault fault([&](std::string_view statement) {
                return statement.find(failing) != std::string_view::npos;
            });
            EXPECT_FALSE(CreatePropertyTables(*db, 20));
        }
        EXPECT_FALSE(db->TableExists("tProps"));
        EXPECT_FALSE(db->TableExists("tSubPropDefs"));
        EXPECT_EQ(db->QueryLong("SELECT Flags FROM tInfo"), 1);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_FALSE(reports[0].empty());
    }
    // Sub-properties need the property values' table.
    reports.clear();
    auto db = LibraryWithFlags(0);
    EXPECT_FALSE(CreatePropertyTables(*db, 16));
    EXPECT_FALSE(db->TableExists("tSubPropDefs"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("tProps"), std::string::npos) << reports[0];
    ui::SetMessageBoxScript(nullptr);
}

}  // namespace
}  // namespace dbui
