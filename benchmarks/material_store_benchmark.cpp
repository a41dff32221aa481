// Storing and listing 10,000 materials in a library database, beside the same rows written and
// read through plain prepared SQLite statements.
//
// The program's side is the material store of model import: one object per distinct material,
// named, filed in the imported-materials folder, its description blob as chunk 1 and the blob's
// CRC remembered for the duplicate check. The yardstick writes the same rows with the same
// values (the same encoded blob, a GUID, the same string use counts) and makes the same two
// look-ups per material (name text, CRC). Both commit alike: once for all, or once per
// material. Both sides start from a fresh file made by the manager, so they share one schema.
//
// Counters: the first and the last thousand materials of the run, each timed on its own.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/cache.h"
#include "database/database_impl.h"
#include "database/db_host.h"
#include "database/manager.h"
#include "database/material_import.h"
#include "database/schema.h"
#include "database/value_encoding.h"
#include "engine/resources/material_blob.h"
#include "platform/base/format.h"
#include "platform/base/guid.h"
#include "platform/sql/database.h"
#include "platform/sql/text_rules.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kMaterials = 10000;
constexpr int kThousand = 1000;
constexpr std::uint32_t kLibraryId = 7;
constexpr std::uint16_t kEnglishUs = 0x0409;
constexpr std::uint32_t kImportedMaterialsRootType = 29;

// The least host the manager needs: a profile in memory and the empty-database template.
class BenchHost final : public database::CZDBHost {
  public:
    BenchHost()
        : folder_(fs::temp_directory_path() / ("zr_bench_materials_" + std::to_string(::getpid()))),
          template_(database::BuildEmptyDatabaseTemplate().value_or(std::vector<std::uint8_t>{})) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~BenchHost() override { fs::remove_all(folder_); }

    std::optional<std::string> GetProfileString(std::string_view key) override {
        const auto found = profile_.find(std::string(key));
        return found == profile_.end() ? std::nullopt : std::optional(found->second);
    }
    int GetProfileInt(std::string_view key, int fallback) override {
        const auto text = GetProfileString(key);
        return text && !text->empty() ? std::stoi(*text) : fallback;
    }
    void WriteProfileString(std::string_view key, std::string_view value) override {
        profile_[std::string(key)] = std::string(value);
    }
    void WriteProfileInt(std::string_view key, int value) override {
        profile_[std::string(key)] = std::to_string(value);
    }
    void DeleteProfileKey(std::string_view key) override { profile_.erase(std::string(key)); }
    std::string LoadString(std::uint32_t) override { return {}; }
    void ReportError(std::string_view text) override { lastError = std::string(text); }
    fs::path ExecutableFolder() override { return folder_; }
    std::optional<std::span<const std::uint8_t>> FindResource(std::string_view type,
                                                              std::uint32_t id) override {
        if (type == database::kTemplateResourceType && id == database::kTemplateResourceId) {
            return std::span<const std::uint8_t>(template_);
        }
        return std::nullopt;
    }

    const fs::path& folder() const { return folder_; }
    std::string lastError;

  private:
    fs::path folder_;
    std::vector<std::uint8_t> template_;
    std::map<std::string, std::string> profile_;
};

// A fresh library file, opened writable through its manager.
struct Library {
    explicit Library(BenchHost& host, const std::string& file)
        : manager(database::CreateZDBManager(host)), path(host.folder() / file) {
        fs::remove(path);
        manager->SetLanguage(kEnglishUs);
        const std::string name = "Bench";
        database::CZDBManager::DBDescription description;
        if (manager->CreateEmptyDatabase(path, kLibraryId, &name, nullptr) &&
            manager->AddDatabaseFile(path, database::CZDBManager::kUserWriteDatabase, true,
                                     description)) {
            db = manager->GetDatabase(kLibraryId, false);
        }
    }
    ~Library() {
        if (db) {
            db->Release();
        }
        manager->Release();
        fs::remove(path);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    database::CZDBManager* manager;
    fs::path path;
    database::CZDBDatabase* db = nullptr;
};

struct Material {
    std::string name;
    std::vector<std::uint8_t> blob;
};

// Distinct descriptions of the kind model import stores: a colour, a texture and a name.
const std::vector<Material>& Materials() {
    static const std::vector<Material> materials = [] {
        std::vector<Material> made;
        made.reserve(kMaterials);
        for (int i = 0; i < kMaterials; ++i) {
            MaterialDesc desc = ZeroedMaterialDesc();
            InitMaterialDesc(desc);
            desc.colours.diffuse = {static_cast<float>(i % 256) / 255.0f,
                                    static_cast<float>(i / 256 % 256) / 255.0f, 0.5f, 1.0f};
            desc.name = base::Format("Material %d", i);
            desc.baseTextureName = base::Format("textures>wood_%03d.jpg", i % 300);
            made.push_back(
                {base::Format("Chair %d [%d]", i / 4, i % 4), WriteMaterialDescBlob(desc)});
        }
        return made;
    }();
    return materials;
}

// Times the stores of `store(i)`, i = 0 ... kMaterials - 1, with the first and the last thousand
// kept apart. False as soon as one store fails.
template <typename Store>
bool TimeStores(Store&& store, double& firstThousand, double& lastThousand) {
    Clock::time_point mark = Clock::now();
    for (int i = 0; i < kMaterials; ++i) {
        if (i == kMaterials - kThousand) {
            mark = Clock::now();
        }
        if (!store(i)) {
            return false;
        }
        if (i == kThousand - 1) {
            firstThousand += std::chrono::duration<double, std::milli>(Clock::now() - mark).count();
        }
    }
    lastThousand += std::chrono::duration<double, std::milli>(Clock::now() - mark).count();
    return true;
}

void ReportThousands(benchmark::State& state, double firstThousand, double lastThousand) {
    const auto runs = static_cast<double>(state.iterations());
    state.counters["first1k_ms"] = firstThousand / runs;
    state.counters["last1k_ms"] = lastThousand / runs;
    state.counters["last_over_first"] = firstThousand > 0 ? lastThousand / firstThousand : 0;
}

// The argument: 1 when all materials are stored in one transaction, as the import of one model
// stores its materials; 0 when each store commits on its own.
bool OneTransaction(const benchmark::State& state) {
    return state.range(0) != 0;
}

// Runs `storeAll(library, first, last)` on a fresh library per iteration; it answers an error
// text, empty when all materials were stored. Making and removing the file are not timed.
template <typename StoreAll>
void MeasureStores(benchmark::State& state, const std::string& file, StoreAll&& storeAll) {
    BenchHost host;
    Materials();
    double firstThousand = 0;
    double lastThousand = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto library = std::make_unique<Library>(host, file);
        state.ResumeTiming();
        if (library->db == nullptr) {
            state.SkipWithError("the library could not be made");
            break;
        }
        const std::string error = storeAll(*library, firstThousand, lastThousand);
        if (!error.empty()) {
            state.SkipWithError((error + host.lastError).c_str());
            break;
        }
        state.PauseTiming();
        library.reset();
        state.ResumeTiming();
    }
    ReportThousands(state, firstThousand, lastThousand);
}

void BM_StoreMaterials_Zenor(benchmark::State& state) {
    MeasureStores(state, "zenor.mdb", [&](Library& library, double& first, double& last) {
        auto* file = dynamic_cast<database::CZDBDatabaseImpl*>(library.db);
        database::CZDBMatImportHelper helper(0, 0);
        std::optional<sql::Savepoint> all;
        if (OneTransaction(state)) {
            all.emplace(file->Sql());
        }
        const auto& materials = Materials();
        const bool stored = TimeStores(
            [&](int i) {
                std::string reference;
                return helper.StoreMaterialData(*file, materials[i].blob, reference,
                                                materials[i].name, nullptr);
            },
            first, last);
        return stored && (!all || all->Commit()) ? std::string() : "a material was not stored: ";
    });
}

// One prepared statement, reset and rebound for each use.
class Prepared {
  public:
    Prepared(sqlite3* db, const std::string& text) {
        if (sqlite3_prepare_v2(db, text.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    ~Prepared() { sqlite3_finalize(stmt_); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* Bind() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        return stmt_;
    }
    // Runs a statement without result rows.
    bool Run() { return sqlite3_step(stmt_) == SQLITE_DONE; }
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// The library's text columns compare ignoring case, through the program's own rule.
int CollateNoCase(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return sql::CompareNoCase(
        std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(lengthA)),
        std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(lengthB)));
}

bool Exec(sqlite3* db, const std::string& text) {
    return sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::int64_t QueryLong(sqlite3* db, const std::string& text) {
    Prepared statement(db, text);
    if (!statement.ok() || sqlite3_step(statement.get()) != SQLITE_ROW) {
        return 0;
    }
    return sqlite3_column_int64(statement.get(), 0);
}

// The rows of the store, written by hand: the library was made by the manager, so that the
// schema and the language column are the program's own.
class PlainStore {
  public:
    PlainStore(const fs::path& path, const std::string& languageColumn, bool commitEach)
        : commitEach_(commitEach) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_create_collation(db_, "ZRNOCASE", SQLITE_UTF8, nullptr, CollateNoCase) !=
                SQLITE_OK) {
            return;
        }
        const std::string column = "\"" + languageColumn + "\"";
        const bool made =
            Exec(db_, "CREATE TABLE IF NOT EXISTS tTempMatCRCs (ID INTEGER, CRC INTEGER)") &&
            Exec(db_, "CREATE INDEX IF NOT EXISTS ixTempMatCRCsCRC ON tTempMatCRCs (CRC)") &&
            Exec(db_, "CREATE INDEX IF NOT EXISTS ixStringsText ON tStrings (" + column + ")") &&
            Exec(db_, "BEGIN") &&
            Exec(db_,
                 "INSERT INTO tHier (ID, Parent, Name, Preview, GUID) VALUES (1, 0, 0, 0, '')") &&
            Exec(db_, "INSERT INTO tRoots (RootID, Type) VALUES (1, " +
                          std::to_string(kImportedMaterialsRootType) + ")") &&
            Exec(db_, "COMMIT");
        if (!made) {
            return;
        }
        findCrc_ = std::make_unique<Prepared>(
            db_,
            "SELECT tObj.ID, tChunks.Data FROM (tTempMatCRCs INNER JOIN tObj ON tTempMatCRCs.ID = "
            "tObj.ID) INNER JOIN tChunks ON tObj.ID = tChunks.ID WHERE tTempMatCRCs.CRC=? AND "
            "tChunks.ChunkID=1");
        findString_ =
            std::make_unique<Prepared>(db_, "SELECT ID FROM tStrings WHERE " + column + "=?");
        addUse_ = std::make_unique<Prepared>(db_, "UPDATE tStrings SET use=use+1 WHERE ID=?");
        addString_ = std::make_unique<Prepared>(
            db_, "INSERT INTO tStrings (ID, use, " + column + ") VALUES (?, 1, ?)");
        addObject_ = std::make_unique<Prepared>(
            db_, "INSERT INTO tObj (ID, Name, Preview, GUID) VALUES (?, ?, 0, ?)");
        addLink_ =
            std::make_unique<Prepared>(db_, "INSERT INTO tObjHierLink (Parent, Obj) VALUES (1, ?)");
        addChunk_ = std::make_unique<Prepared>(
            db_, "INSERT INTO tChunks (ID, ChunkID, Data) VALUES (?, 1, ?)");
        addCrc_ =
            std::make_unique<Prepared>(db_, "INSERT INTO tTempMatCRCs (ID, CRC) VALUES (?, ?)");
        begin_ = std::make_unique<Prepared>(db_, "BEGIN");
        commit_ = std::make_unique<Prepared>(db_, "COMMIT");
        nextString_ = QueryLong(db_, "SELECT MAX(ID) FROM tStrings") + 1;
        nextObject_ = QueryLong(db_, "SELECT MAX(ID) FROM tObj") + 1;
        for (const auto* statement : {&findCrc_, &findString_, &addUse_, &addString_, &addObject_,
                                      &addLink_, &addChunk_, &addCrc_, &begin_, &commit_}) {
            if (!(*statement)->ok()) {
                return;
            }
        }
        ready_ = true;
    }
    ~PlainStore() {
        findCrc_.reset();
        findString_.reset();
        addUse_.reset();
        addString_.reset();
        addObject_.reset();
        addLink_.reset();
        addChunk_.reset();
        addCrc_.reset();
        begin_.reset();
        commit_.reset();
        sqlite3_close_v2(db_);
    }
    PlainStore(const PlainStore&) = delete;
    PlainStore& operator=(const PlainStore&) = delete;

    bool ready() const { return ready_; }

    bool Store(const Material& material) {
        const auto crc = static_cast<std::int32_t>(crc32(crc32(0, nullptr, 0), material.blob.data(),
                                                         static_cast<uInt>(material.blob.size())));
        begin_->Bind();
        if (commitEach_ && !begin_->Run()) {
            return false;
        }
        sqlite3_stmt* find = findCrc_->Bind();
        sqlite3_bind_int64(find, 1, crc);
        while (sqlite3_step(find) == SQLITE_ROW) {
            // Distinct materials: a CRC twin is told apart by its bytes.
            const auto stored = database::DecodeLongBinary(
                {static_cast<const std::uint8_t*>(sqlite3_column_blob(find, 1)),
                 static_cast<std::size_t>(sqlite3_column_bytes(find, 1))});
            if (stored && *stored == material.blob) {
                return false;
            }
        }
        const std::int64_t name = FindOrAddString(material.name);
        const std::int64_t object = nextObject_++;
        const std::string guid = base::Guid::Create().ToString();
        const std::vector<std::uint8_t> data = database::EncodeLongBinary(material.blob);

        sqlite3_stmt* add = addObject_->Bind();
        sqlite3_bind_int64(add, 1, object);
        sqlite3_bind_int64(add, 2, name);
        sqlite3_bind_text(add, 3, guid.data(), static_cast<int>(guid.size()), SQLITE_STATIC);
        sqlite3_bind_int64(addLink_->Bind(), 1, object);
        sqlite3_stmt* chunk = addChunk_->Bind();
        sqlite3_bind_int64(chunk, 1, object);
        sqlite3_bind_blob(chunk, 2, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
        sqlite3_stmt* remember = addCrc_->Bind();
        sqlite3_bind_int64(remember, 1, object);
        sqlite3_bind_int64(remember, 2, crc);
        commit_->Bind();
        return name != 0 && addObject_->Run() && addLink_->Run() && addChunk_->Run() &&
               addCrc_->Run() && (!commitEach_ || commit_->Run());
    }

    bool Begin() { return Exec(db_, "BEGIN"); }
    bool Commit() { return Exec(db_, "COMMIT"); }

  private:
    std::int64_t FindOrAddString(const std::string& text) {
        sqlite3_stmt* find = findString_->Bind();
        sqlite3_bind_text(find, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        if (sqlite3_step(find) == SQLITE_ROW) {
            const std::int64_t id = sqlite3_column_int64(find, 0);
            sqlite3_bind_int64(addUse_->Bind(), 1, id);
            return addUse_->Run() ? id : 0;
        }
        const std::int64_t id = nextString_++;
        sqlite3_stmt* add = addString_->Bind();
        sqlite3_bind_int64(add, 1, id);
        sqlite3_bind_text(add, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        return addString_->Run() ? id : 0;
    }

    sqlite3* db_ = nullptr;
    bool commitEach_;
    bool ready_ = false;
    std::unique_ptr<Prepared> findCrc_, findString_, addUse_, addString_, addObject_, addLink_,
        addChunk_, addCrc_, begin_, commit_;
    std::int64_t nextString_ = 1;
    std::int64_t nextObject_ = 1;
};

void BM_StoreMaterials_Sqlite(benchmark::State& state) {
    // Opening the file and preparing the statements count, as the store's own set-up does.
    MeasureStores(state, "plain.mdb", [&](Library& library, double& first, double& last) {
        const bool oneTransaction = OneTransaction(state);
        PlainStore store(library.path, library.db->GetLanguageColumn(), !oneTransaction);
        if (!store.ready()) {
            return std::string("the statements could not be prepared");
        }
        const auto& materials = Materials();
        const bool stored =
            (!oneTransaction || store.Begin()) &&
            TimeStores([&](int i) { return store.Store(materials[i]); }, first, last) &&
            (!oneTransaction || store.Commit());
        return stored ? std::string() : "a material was not stored";
    });
}

// A library holding the 10,000 materials, stored by the program in one transaction, and the
// folder that lists them.
struct FilledLibrary {
    explicit FilledLibrary(BenchHost& host, const std::string& file) : library(host, file) {
        auto* db = dynamic_cast<database::CZDBDatabaseImpl*>(library.db);
        if (db == nullptr) {
            return;
        }
        database::CZDBMatImportHelper helper(0, 0);
        sql::Savepoint all(db->Sql());
        std::string reference;
        for (const Material& material : Materials()) {
            if (!helper.StoreMaterialData(*db, material.blob, reference, material.name, nullptr)) {
                return;
            }
        }
        database::DBObjID last;
        base::zoruVector<database::DBObjID> folders;
        if (all.Commit() && database::IsObjectReference(reference, last) &&
            db->GetObjectParents({kLibraryId, last.ID, database::kObjectKind}, folders) &&
            folders.GetCount() == 1) {
            folder = *folders.At(0);
        }
    }

    Library library;
    database::DBObjID folder;
};

void BM_ListMaterials_Zenor(benchmark::State& state) {
    BenchHost host;
    FilledLibrary filled(host, "zenor.mdb");
    if (filled.folder.ID == 0) {
        state.SkipWithError("the library could not be filled");
        return;
    }
    std::size_t listed = 0;
    for (auto _ : state) {
        base::zoruVector<database::HierObjInfoItem> items;
        filled.library.db->GetObjectsOfNode(filled.folder, items, true, nullptr);
        listed = items.GetCount();
    }
    state.counters["listed"] = static_cast<double>(listed);
}

// The same listing through the cache in front of all databases, as the program's trees ask for
// it: the folder is found as a category below the merged materials root.
void BM_ListMaterials_ZenorCache(benchmark::State& state) {
    BenchHost host;
    FilledLibrary filled(host, "zenor.mdb");
    database::CZDBCache* cache = filled.library.manager->GetCache();
    database::DBObjID folder;
    base::zoruVector<database::RootInfoItem> roots;
    if (cache != nullptr && cache->GetRoots(roots)) {
        for (const database::RootInfoItem& root : roots) {
            base::zoruVector<database::HierObjInfoItem> children;
            if (root.Type == kImportedMaterialsRootType &&
                cache->GetNodeChildren({root.DBID, root.ID, database::kFolderKind}, children,
                                       true) &&
                children.GetCount() == 1) {
                folder = children.At(0)->Id();
            }
        }
    }
    if (filled.folder.ID == 0 || folder.ID == 0) {
        state.SkipWithError("the library could not be filled");
    } else {
        std::size_t listed = 0;
        for (auto _ : state) {
            base::zoruVector<database::HierObjInfoItem> items;
            cache->GetObjectsOfNode(folder, items, true, nullptr);
            listed = items.GetCount();
        }
        state.counters["listed"] = static_cast<double>(listed);
    }
    if (cache != nullptr) {
        cache->Release();
    }
}

// The same rows of the same file through one prepared statement: id, name text and GUID.
void BM_ListMaterials_Sqlite(benchmark::State& state) {
    BenchHost host;
    FilledLibrary filled(host, "plain.mdb");
    sqlite3* db = nullptr;
    if (filled.folder.ID == 0 ||
        sqlite3_open_v2(filled.library.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK ||
        sqlite3_create_collation(db, "ZRNOCASE", SQLITE_UTF8, nullptr, CollateNoCase) !=
            SQLITE_OK) {
        sqlite3_close_v2(db);
        state.SkipWithError("the library could not be filled");
        return;
    }
    const std::string column = "\"" + filled.library.db->GetLanguageColumn() + "\"";
    std::size_t listed = 0;
    {
        Prepared list(db, "SELECT tObj.ID, tStrings." + column +
                              ", tObj.GUID FROM tObjHierLink INNER JOIN tObj ON tObj.ID = "
                              "tObjHierLink.Obj LEFT JOIN tStrings ON tStrings.ID = tObj.Name "
                              "WHERE tObjHierLink.Parent=? ORDER BY tObjHierLink.rowid");
        for (auto _ : state) {
            std::vector<database::HierObjInfoItem> items;
            sqlite3_stmt* rows = list.Bind();
            sqlite3_bind_int64(rows, 1, filled.folder.ID);
            while (sqlite3_step(rows) == SQLITE_ROW) {
                database::HierObjInfoItem item;
                item.DBID = kLibraryId;
                item.ID = static_cast<std::uint32_t>(sqlite3_column_int64(rows, 0));
                if (const auto* name = sqlite3_column_text(rows, 1)) {
                    item.Name = reinterpret_cast<const char*>(name);
                }
                if (const auto* guid = sqlite3_column_text(rows, 2)) {
                    item.Guid = base::Guid::Parse(reinterpret_cast<const char*>(guid))
                                    .value_or(base::Guid{});
                }
                items.push_back(std::move(item));
            }
            listed = items.size();
        }
    }
    sqlite3_close_v2(db);
    state.counters["listed"] = static_cast<double>(listed);
}

BENCHMARK(BM_StoreMaterials_Zenor)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreMaterials_Sqlite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListMaterials_Zenor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListMaterials_ZenorCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListMaterials_Sqlite)->Unit(benchmark::kMillisecond);

}  // namespace
