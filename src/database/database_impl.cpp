#include "database/database_impl.h"

#include <unistd.h>

#include "database/language_names.h"
#include "database/record_set.h"
#include "database/value_encoding.h"

namespace database {

namespace {
constexpr const char* kIdTables[IdCounters::kTableCount] = {"tStrings", "tPic", "tObj", "tHier"};
}

CZDBDatabaseImpl::CZDBDatabaseImpl(std::uint32_t databaseId, CZDBDatabaseOwner* owner,
                                   bool readOnly, std::uint32_t flags,
                                   std::shared_ptr<IdCounters> counters)
    : owner_(owner),
      id_(databaseId),
      counters_(counters ? std::move(counters) : std::make_shared<IdCounters>()),
      flags_(flags),
      readOnly_(readOnly) {
    if (owner_) {
        owner_->AddRef();
    }
}

CZDBDatabaseImpl::~CZDBDatabaseImpl() {
    db_.reset();
    if (owner_) {
        owner_->OnDatabaseReleased(id_, this);
        owner_->Release();
    }
}

CZDBDatabaseImpl* CZDBDatabaseImpl::Create(std::uint32_t databaseId, CZDBDatabaseOwner* owner,
                                           const std::filesystem::path& path,
                                           std::uint16_t language, bool readOnly,
                                           std::uint32_t flags,
                                           std::shared_ptr<IdCounters> counters) {
    const bool fileReadOnly = ::access(path.c_str(), W_OK) != 0;
    auto* database =
        new CZDBDatabaseImpl(databaseId, owner, readOnly || fileReadOnly, flags, counters);
    database->path_ = path;
    std::string error;
    database->db_ = sql::Database::Open(path, {.readOnly = database->readOnly_}, &error);
    if (!database->db_) {
        if (owner) {
            owner->Host().ReportError(error);
        }
        database->Release();
        return nullptr;
    }
    if (database->db_->readOnly()) {
        database->readOnly_ = true;
    }
    database->ReadNextIds();
    database->hasForeignRefs_ = database->db_->TableExists("tForeignStrChunkRef");
    database->column_ = ChooseLanguageColumn(*database->db_, language, false);
    // Every change is a savepoint, and inside a caller's transaction each one keeps the pages
    // it may have to restore in a journal of its own. That journal grows with the transaction;
    // in a file it turns a long import into ever more writes, in memory it costs a few pages.
    database->db_->Execute("PRAGMA temp_store=MEMORY");
    return database;
}

std::uint32_t CZDBDatabaseImpl::AddRef() {
    return ++refs_;
}

std::uint32_t CZDBDatabaseImpl::Release() {
    const std::uint32_t left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

// --- helpers ---

bool CZDBDatabaseImpl::Changing(bool report, const std::function<bool()>& change) {
    if (changeDepth_ == 0) {
        statementFailed_ = false;
    }
    sql::Savepoint savepoint(*db_);
    if (!savepoint.ok()) {
        if (report && changeDepth_ == 0 && owner_) {
            owner_->Host().ReportError(db_->error());
        }
        return false;
    }
    ++changeDepth_;
    const bool ok = change();
    --changeDepth_;
    if (ok && savepoint.Commit()) {
        return true;
    }
    if (report && changeDepth_ == 0 && statementFailed_ && owner_) {
        owner_->Host().ReportError(db_->error());
    }
    return false;
}

bool CZDBDatabaseImpl::Exec(const std::string& statement, const std::vector<sql::Value>& args) {
    if (db_->Execute(statement, args)) {
        return true;
    }
    statementFailed_ = true;
    return false;
}

std::optional<std::int64_t> CZDBDatabaseImpl::Long(const std::string& statement,
                                                   const std::vector<sql::Value>& args) {
    return db_->QueryLong(statement, args);
}

std::string CZDBDatabaseImpl::Col() const {
    return sql::Database::QuoteIdentifier(column_);
}

void CZDBDatabaseImpl::ReadNextIds() {
    if (readOnly_) {
        counters_->next = {};
        return;
    }
    for (int table = 0; table < IdCounters::kTableCount; ++table) {
        const auto largest =
            Long(std::string("SELECT MAX(ID) FROM ") + kIdTables[table]).value_or(0);
        counters_->next[table] =
            std::max(counters_->next[table], static_cast<std::uint32_t>(largest) + 1);
    }
}

std::uint32_t CZDBDatabaseImpl::NextId(IdCounters::Table table) {
    if (readOnly_) {
        return 0;
    }
    // Another handle of the file may have added rows since the counter was read.
    const auto largest = Long(std::string("SELECT MAX(ID) FROM ") + kIdTables[table]).value_or(0);
    std::uint32_t& next = counters_->next[table];
    next = std::max(next, static_cast<std::uint32_t>(largest) + 1);
    return next++;
}

// --- strings ---

std::uint32_t CZDBDatabaseImpl::FindOrAddString(std::string_view text) {
    if (text.empty() || column_.empty()) {
        return 0;
    }
    EnsureStringIndex();
    std::uint32_t result = 0;
    Changing(false, [&] {
        const auto found =
            Long("SELECT ID FROM tStrings WHERE " + Col() + "=?", {std::string(text)});
        if (found) {
            const auto id = static_cast<std::uint32_t>(*found);
            if (!StringAddUse(id)) {
                return false;
            }
            result = id;
            return true;
        }
        const std::uint32_t id = NextId(IdCounters::kStrings);
        if (id == 0 || !Exec("INSERT INTO tStrings (ID, use, " + Col() + ") VALUES (?, 1, ?)",
                             {std::int64_t{id}, std::string(text)})) {
            return false;
        }
        result = id;
        return true;
    });
    return result;
}

void CZDBDatabaseImpl::EnsureStringIndex() {
    if (stringIndexChecked_ || readOnly_) {
        return;
    }
    // Every stored name is first looked up by its text; without an index on the language
    // column each look-up reads the whole table. Only speed hangs on it, so a file that
    // refuses the index is still served.
    stringIndexChecked_ = true;
    const std::string index = "ixStrings_" + column_;
    if (!Long("SELECT 1 FROM sqlite_master WHERE type='index' AND name=?", {index})) {
        db_->Execute("CREATE INDEX " + sql::Database::QuoteIdentifier(index) + " ON tStrings (" +
                     Col() + ")");
    }
}

bool CZDBDatabaseImpl::GetStringText(std::uint32_t stringId, std::string& out) {
    out.clear();
    if (column_.empty()) {
        return false;
    }
    CZDBRecordSet rows(*db_);
    rows.Open("SELECT " + Col() + " FROM tStrings WHERE ID=?", {std::int64_t{stringId}});
    return rows.HasRecord() && rows.GetStringField(0, out);
}

bool CZDBDatabaseImpl::GetStringTextOf(std::uint32_t stringId, std::uint32_t, std::string& out) {
    return GetStringText(stringId, out);
}

namespace {

// Use counts of strings and pictures: a row lives while at least one reference holds it.
bool ChangeUse(sql::Database& db, const char* table, std::uint32_t id, int delta, bool& failed) {
    if (id == 0) {
        return false;
    }
    const std::string t = table;
    const auto use =
        db.QueryLong("SELECT use FROM " + t + " WHERE ID=?", {std::int64_t{id}}).value_or(0);
    bool ok = false;
    if (delta < 0 && use < 2) {
        ok = db.Execute("DELETE FROM " + t + " WHERE ID=?", {std::int64_t{id}});
    } else {
        ok = db.Execute("UPDATE " + t + " SET use=? WHERE ID=?",
                        {std::int64_t{use + delta}, std::int64_t{id}});
    }
    if (!ok) {
        failed = true;
    }
    return ok;
}

}  // namespace

bool CZDBDatabaseImpl::StringAddUse(std::uint32_t stringId) {
    return Changing(true,
                    [&] { return ChangeUse(*db_, "tStrings", stringId, 1, statementFailed_); });
}

bool CZDBDatabaseImpl::StringReleaseUse(std::uint32_t stringId) {
    return Changing(true,
                    [&] { return ChangeUse(*db_, "tStrings", stringId, -1, statementFailed_); });
}

bool CZDBDatabaseImpl::PictureAddUse(std::uint32_t pictureId) {
    return Changing(true, [&] { return ChangeUse(*db_, "tPic", pictureId, 1, statementFailed_); });
}

bool CZDBDatabaseImpl::PictureReleaseUse(std::uint32_t pictureId) {
    return Changing(true, [&] { return ChangeUse(*db_, "tPic", pictureId, -1, statementFailed_); });
}

// --- pictures and previews ---

std::uint32_t CZDBDatabaseImpl::AddPicture(const image::Bitmap* picture) {
    if (readOnly_ || picture == nullptr) {
        return 0;
    }
    const auto encoded = EncodeStoredImage(*picture, StoredImageFormat::Png);
    if (!encoded) {
        NextId(IdCounters::kPictures);  // the id is consumed, as for any failed insertion
        return 0;
    }
    return AddPictureData(*encoded);
}

std::uint32_t CZDBDatabaseImpl::AddPictureData(std::span<const std::uint8_t> data) {
    if (readOnly_) {
        return 0;
    }
    const std::uint32_t id = NextId(IdCounters::kPictures);
    if (!Exec("INSERT INTO tPic (ID, use, Pic) VALUES (?, 1, ?)",
              {std::int64_t{id}, EncodeLongBinary(data)})) {
        return 0;
    }
    return id;
}

bool CZDBDatabaseImpl::SetPreview(const DBObjID& item, const std::vector<std::uint8_t>& encoded) {
    if (!Mine(item) || readOnly_) {
        return false;
    }
    const std::string table = item.Kind == kFolderKind ? "tHier" : "tObj";
    return Changing(true, [&] {
        CZDBRecordSet row(*db_);
        row.Open("SELECT Preview FROM " + table + " WHERE ID=?", {std::int64_t{item.ID}});
        if (!row.HasRecord()) {
            return false;
        }
        const auto picture = static_cast<std::uint32_t>(row.GetLongField(0));
        row.Close();
        if (picture != 0) {
            const auto use =
                Long("SELECT use FROM tPic WHERE ID=?", {std::int64_t{picture}}).value_or(0);
            if (use < 2) {
                // The item's own picture is overwritten in place.
                return Exec("UPDATE tPic SET Pic=? WHERE ID=?",
                            {EncodeLongBinary(encoded), std::int64_t{picture}});
            }
            if (!PictureReleaseUse(picture)) {
                return false;
            }
        }
        const std::uint32_t added = AddPictureData(encoded);
        return added != 0 && Exec("UPDATE " + table + " SET Preview=? WHERE ID=?",
                                  {std::int64_t{added}, std::int64_t{item.ID}});
    });
}

bool CZDBDatabaseImpl::SetPreviewImage(const DBObjID& item, const image::Bitmap& picture) {
    const auto encoded = EncodeStoredImage(picture, StoredImageFormat::Png);
    return encoded && SetPreview(item, *encoded);
}

bool CZDBDatabaseImpl::SetPreviewData(const DBObjID& item, std::span<const std::uint8_t> data) {
    return SetPreview(item, std::vector<std::uint8_t>(data.begin(), data.end()));
}

bool CZDBDatabaseImpl::GetPreviewData(const DBObjID& item, std::vector<std::uint8_t>& out) {
    out.clear();
    if (!Mine(item)) {
        return false;
    }
    const std::string table = item.Kind == kFolderKind ? "tHier" : "tObj";
    const auto picture =
        Long("SELECT Preview FROM " + table + " WHERE ID=?", {std::int64_t{item.ID}}).value_or(0);
    if (picture == 0) {
        return false;
    }
    CZDBRecordSet row(*db_);
    row.Open("SELECT Pic FROM tPic WHERE ID=?", {std::int64_t{picture}});
    auto data = row.GetFieldBinary(0);
    if (!data) {
        return false;
    }
    out = std::move(*data);
    return true;
}

// --- database information ---

bool CZDBDatabaseImpl::ParseObjectReference(std::string_view text, HierObjInfoItem& out) {
    return database::ParseObjectReference(text, out);
}

CZDBDatabase* CZDBDatabaseImpl::GetDatabaseById(std::uint32_t id) {
    return id == id_ ? this : nullptr;
}

CZDBDatabase* CZDBDatabaseImpl::GetWritableDatabase() {
    return HasFlags(kEncyclopaedia) ? this : nullptr;
}

bool CZDBDatabaseImpl::IsWritableItem(const DBObjID& item) {
    return CanChange(item);
}

bool CZDBDatabaseImpl::GetNameLanguages(List<NameLanguage>& out) {
    const auto name = Long("SELECT Name FROM tInfo").value_or(0);
    if (name == 0) {
        return false;
    }
    for (const std::string& column : db_->ColumnsOf("tStrings")) {
        if (column == "ID" || column == "use") {
            continue;
        }
        CZDBRecordSet row(*db_);
        row.Open("SELECT " + sql::Database::QuoteIdentifier(column) + " FROM tStrings WHERE ID=?",
                 {std::int64_t{name}});
        std::string text;
        if (row.GetStringField(0, text) && !text.empty()) {
            out.Append({column, LanguageOfColumn(column)});
        }
    }
    return true;
}

bool CZDBDatabaseImpl::Refresh() {
    ReadNextIds();
    hasForeignRefs_ = db_->TableExists("tForeignStrChunkRef");
    flags_ = static_cast<std::uint32_t>(Long("SELECT Flags FROM tInfo").value_or(flags_));
    return true;
}

}  // namespace database
