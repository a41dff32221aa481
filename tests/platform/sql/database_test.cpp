#include "platform/sql/database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/base/background_thread.h"

namespace {

namespace fs = std::filesystem;

class TempFolder {
  public:
    TempFolder() {
        path_ = fs::temp_directory_path() /
                ("zr_sql_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::unique_ptr<sql::Database> MakeTable() {
    auto db = sql::Database::OpenInMemory();
    EXPECT_TRUE(
        db->Execute("CREATE TABLE t (ID INTEGER, name TEXT COLLATE ZRNOCASE, "
                    "size FLOAT, weight DOUBLE, data BLOB)"));
    return db;
}

TEST(Database, ValuesAreBoundAndComeBackTyped) {
    auto db = MakeTable();
    const char* names[] = {"en", "O'Neil", "a\"b"};
    std::int64_t id = 1;
    for (const char* name : names) {
        ASSERT_TRUE(db->Execute("INSERT INTO t VALUES (?, ?, ?, ?, ?)",
                                {id++, std::string(name), 0.5, 2.25, sql::Blob{1, 2, 3}}));
    }
    for (const char* name : names) {
        auto row = db->Query("SELECT ID, name, size, weight, data FROM t WHERE name=?",
                             {std::string(name)});
        ASSERT_TRUE(row.Step()) << name;
        EXPECT_EQ(row.GetText(1), name);
        EXPECT_EQ(row.GetSingle(2), 0.5f);
        EXPECT_FALSE(row.GetDouble(2).has_value());  // a single is not a double
        EXPECT_EQ(row.GetDouble(3), 2.25);
        EXPECT_FALSE(row.GetLong(1).has_value());
        EXPECT_EQ(row.GetBlob(4), (sql::Blob{1, 2, 3}));
    }
    // Aggregates are longs.
    EXPECT_EQ(db->QueryLong("SELECT COUNT(*) FROM t"), 3);
    EXPECT_EQ(db->QueryLong("SELECT MAX(ID) FROM t"), 3);
    // MAX over no rows is null, not 0.
    EXPECT_FALSE(db->QueryLong("SELECT MAX(ID) FROM t WHERE ID > 10").has_value());
}

TEST(Database, TextRulesApplyInStatements) {
    auto db = MakeTable();
    ASSERT_TRUE(db->Execute("INSERT INTO t (ID, name) VALUES (1, 'oak'), (2, 'Hölzer')"));
    EXPECT_EQ(db->QueryLong("SELECT ID FROM t WHERE name LIKE ?", {std::string("Oa*")}), 1);
    EXPECT_EQ(db->QueryLong("SELECT ID FROM t WHERE name = ?", {std::string("HÖLZER")}), 2);
    // Double-quoted strings are identifiers only: a typo is an error, not a literal.
    EXPECT_FALSE(db->Query("SELECT ID FROM t WHERE name = \"oak\"").ok());
    EXPECT_FALSE(db->error().empty());
    EXPECT_TRUE(db->Execute("DELETE * FROM t WHERE ID=1"));
    EXPECT_EQ(db->QueryLong("SELECT COUNT(*) FROM t"), 1);
    EXPECT_EQ(db->ColumnsOf("t"),
              (std::vector<std::string>{"ID", "name", "size", "weight", "data"}));
    EXPECT_TRUE(db->TableExists("t"));
    EXPECT_FALSE(db->TableExists("t'; DROP TABLE t; --"));
}

TEST(Database, SavepointKeepsAllOrNothing) {
    auto db = MakeTable();
    {
        sql::Savepoint op(*db);
        ASSERT_TRUE(op.ok());
        ASSERT_TRUE(db->Execute("INSERT INTO t (ID) VALUES (1)"));
        // Left without Commit: undone.
    }
    EXPECT_EQ(db->QueryLong("SELECT COUNT(*) FROM t"), 0);
    {
        sql::Savepoint op(*db);
        ASSERT_TRUE(db->Execute("INSERT INTO t (ID) VALUES (2)"));
        {
            sql::Savepoint inner(*db);
            ASSERT_TRUE(db->Execute("INSERT INTO t (ID) VALUES (3)"));
        }
        EXPECT_TRUE(op.Commit());
    }
    EXPECT_EQ(db->QueryLong("SELECT COUNT(*) FROM t"), 1);
    EXPECT_EQ(db->QueryLong("SELECT ID FROM t"), 2);
}

TEST(Database, ReusedStatementsStayIndependent) {
    auto db = MakeTable();
    const std::string select = "SELECT ID FROM t WHERE ID>=? ORDER BY ID";
    for (int id = 1; id <= 3; ++id) {
        ASSERT_TRUE(db->Execute("INSERT INTO t (ID, name) VALUES (?, ?)",
                                {std::int64_t{id}, std::string("n")}));
    }
    // The same text open twice at once: each has its own values and rows.
    auto first = db->Query(select, {std::int64_t{2}});
    auto second = db->Query(select, {std::int64_t{1}});
    ASSERT_TRUE(first.Step() && second.Step());
    EXPECT_EQ(first.GetLong(0), 2);
    EXPECT_EQ(second.GetLong(0), 1);
    first = sql::Statement();
    second = sql::Statement();
    // A kept statement binds nothing of its last use: an argument left out is null.
    EXPECT_EQ(db->QueryLong("SELECT COUNT(*) FROM t WHERE ID>=?"), 0);
    EXPECT_EQ(db->QueryLong("SELECT COUNT(*) FROM t WHERE ID>=?", {std::int64_t{2}}), 2);
    EXPECT_EQ(db->QueryLong("SELECT COUNT(*) FROM t WHERE ID>=?"), 0);

    // A failed step does not spoil the statement for its next use.
    ASSERT_TRUE(db->Execute("CREATE UNIQUE INDEX ixUnique ON t (ID)"));
    EXPECT_FALSE(db->Execute("INSERT INTO t (ID) VALUES (?)", {std::int64_t{1}}));
    EXPECT_TRUE(db->Execute("INSERT INTO t (ID) VALUES (?)", {std::int64_t{4}}));

    // A kept statement follows changes of the schema, and keeps no table locked.
    auto all = db->Query("SELECT * FROM t");
    ASSERT_TRUE(all.Step());
    EXPECT_EQ(all.ColumnCount(), 5);
    all = sql::Statement();
    ASSERT_TRUE(db->Execute("ALTER TABLE t ADD COLUMN extra INTEGER"));
    all = db->Query("SELECT * FROM t");
    ASSERT_TRUE(all.Step());
    EXPECT_EQ(all.ColumnCount(), 6);
    all = sql::Statement();
    EXPECT_TRUE(db->Execute("DROP TABLE t"));

    // Texts that carry their values are not kept without bound.
    for (int id = 0; id < 1000; ++id) {
        db->QueryLong("SELECT " + std::to_string(id));
    }
    EXPECT_LE(db->CachedStatementCount(), 200u);
}

TEST(Database, InjectedFaultFailsTheStatement) {
    auto db = MakeTable();
    sql::ScopedStatementFault fault(
        [](std::string_view text) { return text.find("INSERT") != std::string_view::npos; });
    EXPECT_FALSE(db->Execute("INSERT INTO t (ID) VALUES (1)"));
    EXPECT_FALSE(db->error().empty());
    EXPECT_TRUE(db->Execute("DELETE FROM t"));
}

TEST(Database, FilesOpenCreateAndRefuse) {
    TempFolder folder;
    const fs::path file = folder.path() / "a.mdb";
    std::string error;
    EXPECT_EQ(sql::Database::Open(file, {}, &error), nullptr);
    EXPECT_FALSE(error.empty());
    {
        auto db = sql::Database::Open(file, {.create = true}, &error);
        ASSERT_NE(db, nullptr) << error;
        ASSERT_TRUE(db->Execute("CREATE TABLE x (ID INTEGER)"));
        ASSERT_TRUE(db->Execute("INSERT INTO x VALUES (7)"));
    }
    {
        auto db = sql::Database::Open(file, {.readOnly = true}, &error);
        ASSERT_NE(db, nullptr) << error;
        EXPECT_TRUE(db->readOnly());
        EXPECT_FALSE(db->isJet());
        EXPECT_EQ(db->QueryLong("SELECT ID FROM x"), 7);
        EXPECT_FALSE(db->Execute("INSERT INTO x VALUES (8)"));
    }
    const fs::path junk = folder.path() / "junk.mdb";
    {
        std::FILE* f = std::fopen(junk.c_str(), "wb");
        std::fputs("this is not a database, only some text that is long enough", f);
        std::fclose(f);
    }
    EXPECT_EQ(sql::Database::Open(junk, {}, &error), nullptr);
    EXPECT_FALSE(sql::Database::IsJetFile(junk));
}

TEST(Database, JetFileIsReadInPlaceAndNeverChanged) {
    // The sample lies beside the repository, or beside the folder of its work trees.
    fs::path jet = fs::path(ZR_SOURCE_DIR) / ".." / "shared" / "data" / "library-jet.mdb";
    if (!fs::exists(jet)) {
        jet = fs::path(ZR_SOURCE_DIR) / ".." / ".." / "shared" / "data" / "library-jet.mdb";
    }
    if (!fs::exists(jet)) {
        GTEST_SKIP() << "the Jet sample library is not present at " << jet;
    }
    const auto before = fs::last_write_time(jet);
    std::string error;
    auto db = sql::Database::Open(jet, {}, &error);
    ASSERT_NE(db, nullptr) << error;
    EXPECT_TRUE(db->isJet());
    EXPECT_TRUE(db->readOnly());
    EXPECT_EQ(db->ColumnsOf("tObj"),
              (std::vector<std::string>{"ID", "Name", "Preview", "ParentID", "GUID", "Threshold",
                                        "Tag", "EncycRef"}));
    EXPECT_EQ(db->QueryLong("SELECT DBID FROM tInfo"), 7001);
    auto text = db->Query("SELECT de FROM tStrings WHERE de=?", {std::string("HÖLZER")});
    ASSERT_TRUE(text.Step());
    EXPECT_EQ(text.GetText(0), "Hölzer");
    auto blob = db->Query("SELECT Data FROM tChunks");
    ASSERT_TRUE(blob.Step());
    EXPECT_GT(blob.GetBlob(0)->size(), 8u);
    EXPECT_FALSE(db->Execute("DELETE FROM tObj"));
    EXPECT_EQ(fs::last_write_time(jet), before);
}

// A damaged long value whose chain of pages runs in a loop is refused as damage, with a reason,
// while the file it was damaged from reads its long values in full.
TEST(Database, JetLongValuesHoldNoMoreThanTheFile) {
    const fs::path corpus = fs::path(ZR_SOURCE_DIR) / "fuzz" / "corpus" / "jet_fuzzer";
    std::string error;
    {
        const fs::path intact = corpus / "library.mdb";
        auto db = sql::Database::Open(intact, {}, &error);
        ASSERT_NE(db, nullptr) << error;
        auto blobs = db->Query("SELECT Data FROM tChunks");
        std::uintmax_t total = 0;
        while (blobs.Step()) {
            total += blobs.GetBlob(0).value_or(sql::Blob{}).size();
        }
        EXPECT_GT(total, 0u);
        EXPECT_LT(total, fs::file_size(intact));
    }
    EXPECT_EQ(sql::Database::Open(corpus / "long_value_chain_in_a_loop.mdb", {}, &error), nullptr);
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    // The reading process refuses any file it cannot finish; the reason names the long value
    // only when the chain ended on the byte budget, not on a limit of the reading process.
    EXPECT_NE(error.find("long value"), std::string::npos) << error;
}

// The process that reads a Jet file first is made only once the program's background work has
// ended, so that it finds none of that work's locks held.
TEST(Database, JetFileIsCheckedOnceBackgroundWorkHasEnded) {
    const fs::path intact =
        fs::path(ZR_SOURCE_DIR) / "fuzz" / "corpus" / "jet_fuzzer" / "library.mdb";
    std::atomic<bool> done = false;
    base::BackgroundThread thread;
    thread.Start([&done] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        done = true;
    });
    std::string error;
    EXPECT_NE(sql::Database::Open(intact, {}, &error), nullptr) << error;
    EXPECT_TRUE(done);
}

}  // namespace
