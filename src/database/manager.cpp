#include "database/manager.h"

#include <unistd.h>

#include <map>
#include <set>

#include "database/cache.h"
#include "database/database_impl.h"
#include "database/engine_loaders.h"
#include "database/language_names.h"
#include "database/record_set.h"
#include "database/value_encoding.h"
#include "platform/base/file.h"
#include "platform/base/format.h"
#include "platform/base/text_encoding.h"
#include "platform/sql/database.h"

namespace database {
namespace {

namespace fs = std::filesystem;

bool IsReadableFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0;
}

std::string FullPath(const fs::path& path) {
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec).lexically_normal();
    return ec ? path.string() : full.string();
}

std::string NumberedKey(const char* prefix, int n) {
    return base::Format("%s%d", prefix, n);
}

class CZDBManagerImpl final : public CZDBManager, public CZDBDatabaseOwner {
  public:
    explicit CZDBManagerImpl(CZDBHost& host) : host_(host) {}

    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override {
        const std::uint32_t left = --refs_;
        if (left == 0 && !destroying_) {
            destroying_ = true;
            delete this;
        }
        return left;
    }
    CZDBHost& Host() override { return host_; }

    bool OpenAllDatabases(std::vector<std::string>& missing, bool allowWrite) override;
    void CloseAllDatabases() override;
    bool SetLanguage(std::uint16_t language) override {
        language_ = language;
        return true;
    }
    std::string GetLocaleColumnName(std::uint16_t language) override {
        return LocaleColumnName(language);
    }
    std::uint16_t GetLanguage() const override { return language_; }
    bool ListDatabases(std::vector<DBDescription>& out) override;
    std::vector<std::uint32_t> HeldDatabaseIds() override;
    bool HasDatabaseWithFlags(std::uint32_t mask) override;
    bool HasDatabase(std::uint32_t databaseId, std::uint32_t mask) override;
    sql::Database* GetEncyclopaedia(std::uint32_t databaseId, std::string& folder) override;
    bool RegisterEngineLoaders(std::uint32_t databaseId) override;
    bool AddDatabaseFile(const fs::path& path, std::uint32_t mode, bool allowWrite,
                         DBDescription& out) override {
        EnsureOpened();
        return OpenOneFile(path, mode, allowWrite, out, kAddedAtRunTime);
    }
    bool HideDatabase(std::uint32_t databaseId) override;
    bool RemovePathFromProfile(std::string_view path) override;
    CZDBDatabase* GetDatabase(std::uint32_t databaseId, bool readOnly) override;
    CZDBCache* GetCache() override;
    bool CreateEmptyDatabase(const fs::path& path, std::uint32_t databaseId,
                             const std::string* name, const image::Bitmap* icon) override;
    void EnableIdRenumbering() override { renumber_ = true; }
    void EnableDirectoryPaths() override { directoryPaths_ = true; }
    bool IsKnownDatabaseId(std::uint32_t databaseId) override {
        return std::find(knownIds_.begin(), knownIds_.end(), databaseId) != knownIds_.end();
    }
    void SetKnownDatabaseIds(const base::IzoruVector<std::uint32_t>& ids) override {
        knownIds_.clear();
        for (std::uint32_t i = 0; i < ids.GetCount(); ++i) {
            knownIds_.push_back(*ids.GetAt(i));
        }
    }
    bool ScratchFileExists() override { return IsReadableFile(ScratchPath()); }
    bool ScheduleScratchReplacement() override {
        if (!ScratchFileExists()) {
            return false;
        }
        host_.WriteProfileInt("ReplaceDBScratchScheduled", 1);
        return true;
    }
    void EnumerateDirectory(const fs::path& folder, bool writable, bool allowWrite) override;
    std::vector<DBDescription> UnreadableInDirectory() const override {
        return unreadableInDirectory_;
    }
    void SuppressProfileUpdate(std::uint32_t options) override {
        if (options & 1) {
            noProfileUpdate_ = true;
        }
    }
    std::uint16_t GetLanguageOfColumn(std::string_view column) override;

    void OnDatabaseReleased(std::uint32_t databaseId, CZDBDatabaseImpl* database) override;

  private:
    // Where an entry came from when it has no numbered profile key.
    static constexpr int kAddedAtRunTime = -1;
    static constexpr int kFromUserWriteKey = -2;
    static constexpr int kFoundInDirectory = -3;

    struct Entry {
        DBDescription description;
        std::vector<CZDBDatabaseImpl*> handles;  // live handles, for the release notice
        std::shared_ptr<IdCounters> counters = std::make_shared<IdCounters>();
        std::unique_ptr<sql::Database> encyclopaedia;
        std::string encyclopaediaFolder;
        // Engine loaders over one handle; they go with that handle.
        std::unique_ptr<CZDBEngineLoaders> loaders;
        CZDBDatabaseImpl* loadersOver = nullptr;
        int profileIndex = kAddedAtRunTime;
        bool hidden = false;
    };

    ~CZDBManagerImpl() override;

    void EnsureOpened() {
        if (!opened_) {
            std::vector<std::string> missing;
            OpenAllDatabases(missing, false);
        }
    }
    fs::path ScratchPath() { return host_.ExecutableFolder() / kScratchFileName; }
    bool OpenOneFile(const fs::path& path, std::uint32_t mode, bool allowWrite, DBDescription& out,
                     int profileIndex);
    std::string ErrorText(std::uint32_t resource, std::uint32_t value);
    void WriteProfile();
    Entry* FindEntry(std::uint32_t databaseId, bool includeHidden);

    CZDBHost& host_;
    std::uint32_t refs_ = 1;
    bool destroying_ = false;
    std::uint16_t language_ = 0;
    CZDBCache* cache_ = nullptr;
    std::map<std::string, std::uint16_t> columnLanguages_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::uint32_t> knownIds_;
    std::vector<DBDescription> unreadableInDirectory_;
    std::uint32_t nextSubstituteId_ = kFirstSubstituteId;
    bool opened_ = false;
    bool renumber_ = false;
    bool directoryPaths_ = false;
    bool noProfileUpdate_ = false;
};

CZDBManagerImpl::~CZDBManagerImpl() {
    destroying_ = true;
    // The cache goes first in every case: it holds databases that point back here.
    if (cache_ != nullptr) {
        cache_->DetachManager();
        cache_->Release();
        cache_ = nullptr;
    }
    if (!noProfileUpdate_) {
        WriteProfile();
    }
}

CZDBManagerImpl::Entry* CZDBManagerImpl::FindEntry(std::uint32_t databaseId, bool includeHidden) {
    for (auto& entry : entries_) {
        if (entry->description.DBID == databaseId && (includeHidden || !entry->hidden)) {
            return entry.get();
        }
    }
    return nullptr;
}

std::string CZDBManagerImpl::ErrorText(std::uint32_t resource, std::uint32_t value) {
    std::string format = host_.LoadString(resource);
    if (format.empty()) {
        format = resource == kStrDuplicateDatabaseId ? "The database id %u is already in use"
                                                     : "The database cannot be opened (%u)";
    }
    return base::Format(format, value);
}

bool CZDBManagerImpl::OpenAllDatabases(std::vector<std::string>& missing, bool allowWrite) {
    if (opened_) {
        return true;
    }
    opened_ = true;
    const std::string userWrite = host_.GetProfileString("UserWriteDB").value_or("");
    if (!userWrite.empty() && host_.GetProfileInt("ReplaceDBScratchScheduled", 0) == 1) {
        // A failed copy is not fatal: the old database stays as it was.
        if (auto bytes = base::ReadFileBytes(ScratchPath())) {
            base::WriteFileAtomically(userWrite, *bytes);
        }
        host_.DeleteProfileKey("ReplaceDBScratchScheduled");
    }
    const int maxIndex = host_.GetProfileInt("MaxIndex", 0);
    for (int n = 0; n <= maxIndex; ++n) {
        std::uint32_t mode = kReadOnlyListing;
        std::string path = host_.GetProfileString(NumberedKey("Path", n)).value_or("");
        if (path.empty()) {
            path = host_.GetProfileString(NumberedKey("WritablePath", n)).value_or("");
            mode = 0;
        }
        if (path.empty()) {
            continue;
        }
        DBDescription description;
        if (!IsReadableFile(path) || !OpenOneFile(path, mode, allowWrite, description, n)) {
            missing.push_back(path);
        }
    }
    for (int n = 0;; ++n) {
        const std::string folder = host_.GetProfileString(NumberedKey("Directory", n)).value_or("");
        if (folder.empty()) {
            break;
        }
        std::error_code ec;
        fs::path found = folder;
        if (!fs::is_directory(found, ec)) {
            found = host_.ExecutableFolder() / folder;
        }
        if (fs::is_directory(found, ec)) {
            EnumerateDirectory(found, true, allowWrite);
        }
    }
    if (!userWrite.empty()) {
        fs::path path = userWrite;
        if (!IsReadableFile(path)) {
            path = host_.ExecutableFolder() / userWrite;
        }
        DBDescription description;
        if (!IsReadableFile(path) ||
            !OpenOneFile(path, kUserWriteDatabase, allowWrite, description, kFromUserWriteKey)) {
            missing.push_back(userWrite);
        }
    }
    return true;
}

void CZDBManagerImpl::EnumerateDirectory(const fs::path& folder, bool writable, bool allowWrite) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        const fs::path& path = item.path();
        if (item.is_regular_file(ec) && base::AsciiEqualNoCase(path.extension().string(), ".mdb")) {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end());  // the order of listing is stable
    unreadableInDirectory_.clear();
    for (const fs::path& path : files) {
        DBDescription description;
        const bool opened =
            OpenOneFile(path, writable ? 0u : static_cast<std::uint32_t>(kReadOnlyListing),
                        allowWrite, description, kFoundInDirectory);
        // A file read as a library but refused (a duplicate id, say) is the listing's own
        // choice; one that could not be read at all the user hears of.
        if (!opened && description.Valid == 0) {
            description.Path = FullPath(path);
            unreadableInDirectory_.push_back(std::move(description));
        }
    }
}

bool CZDBManagerImpl::OpenOneFile(const fs::path& path, std::uint32_t mode, bool allowWrite,
                                  DBDescription& out, int profileIndex) {
    const std::string full = FullPath(path);
    for (auto& entry : entries_) {
        if (!entry->hidden && base::AsciiEqualNoCase(entry->description.Path, full)) {
            entry->description.Mode |= mode;
            out = entry->description;
            return true;
        }
    }
    std::error_code ec;
    if (!fs::exists(full, ec)) {
        return false;
    }
    std::string error;
    auto db = sql::Database::Open(full, {.readOnly = true}, &error);
    if (!db) {
        out.Name = error;
        return false;
    }
    DBDescription description;
    CZDBRecordSet info(*db);
    info.Open("SELECT DBID, Name, Flags FROM tInfo");
    if (!info.HasRecord()) {
        out.Name = ErrorText(kStrDatabaseOpenError, kNoInfoRow);
        return false;
    }
    description.DBID = static_cast<std::uint32_t>(info.GetLongField(0));
    const auto nameId = static_cast<std::uint32_t>(info.GetLongField(1));
    description.Mode = mode;
    description.Flags = static_cast<std::uint32_t>(info.GetLongField(2));
    if (!allowWrite) {
        description.Flags &= ~static_cast<std::uint32_t>(kEncyclopaedia);
    }
    description.Path = full;
    description.Valid = 1;
    info.Close();
    const auto count = db->QueryLong("SELECT COUNT(*) FROM tInfo");
    std::uint32_t failure = 0;
    if (!count) {
        failure = kInfoUnreadable;
    } else if (*count != 1) {
        failure = kInfoNotOneRow;
    } else if (description.DBID >= kFirstSubstituteId) {
        failure = kReservedDatabaseId;
    }
    if (failure != 0) {
        description.Name = ErrorText(kStrDatabaseOpenError, failure);
        out = description;
        return false;
    }
    if (Entry* known = FindEntry(description.DBID, true)) {
        // A file hidden after an export comes back as the entry it was.
        if (known->hidden && base::AsciiEqualNoCase(known->description.Path, full)) {
            known->hidden = false;
            known->description.Mode |= mode;
            known->description.Flags = description.Flags;
            out = known->description;
            return true;
        }
        // A hidden entry keeps its id too: handles to it are still asked for by that id.
        if (!renumber_) {
            description.Name = ErrorText(kStrDuplicateDatabaseId, description.DBID);
            out = description;
            return false;
        }
        description.DBID = nextSubstituteId_++;
    }
    const std::string column = ChooseLanguageColumn(*db, language_, false);
    if (column.empty()) {
        description.Name = ErrorText(kStrDatabaseOpenError, kNoLanguageColumn);
        out = description;
        return false;
    }
    CZDBRecordSet name(*db);
    name.Open("SELECT " + sql::Database::QuoteIdentifier(column) + " FROM tStrings WHERE ID=?",
              {std::int64_t{nameId}});
    if (!name.GetStringField(0, description.Name)) {
        description.Name = host_.LoadString(kStrDatabaseNameMissing) + " [SELECT " + column +
                           " FROM tStrings WHERE ID=" + std::to_string(nameId) + ";]";
        out = description;
        return false;
    }
    auto entry = std::make_unique<Entry>();
    entry->description = description;
    entry->profileIndex = profileIndex;
    entries_.push_back(std::move(entry));
    out = description;
    return true;
}

void CZDBManagerImpl::CloseAllDatabases() {
    for (auto& entry : entries_) {
        entry->encyclopaedia.reset();
    }
    entries_.clear();
    opened_ = false;
}

bool CZDBManagerImpl::ListDatabases(std::vector<DBDescription>& out) {
    EnsureOpened();
    for (const auto& entry : entries_) {
        if (entry->hidden) {
            continue;
        }
        DBDescription description = entry->description;
        if (entry->profileIndex < 0) {
            description.Mode |= kNotInNumberedKey;
        }
        out.push_back(description);
    }
    return true;
}

std::vector<std::uint32_t> CZDBManagerImpl::HeldDatabaseIds() {
    EnsureOpened();
    std::vector<std::uint32_t> ids;
    for (const auto& entry : entries_) {
        ids.push_back(entry->description.DBID);
    }
    return ids;
}

bool CZDBManagerImpl::HasDatabaseWithFlags(std::uint32_t mask) {
    for (const auto& entry : entries_) {
        if (entry->description.Flags & mask) {
            return true;
        }
    }
    return false;
}

bool CZDBManagerImpl::HasDatabase(std::uint32_t databaseId, std::uint32_t mask) {
    for (const auto& entry : entries_) {
        if (entry->description.DBID == databaseId && (entry->description.Flags & mask) == mask) {
            return true;
        }
    }
    return false;
}

sql::Database* CZDBManagerImpl::GetEncyclopaedia(std::uint32_t databaseId, std::string& folder) {
    Entry* entry = FindEntry(databaseId, true);
    if (entry == nullptr || !(entry->description.Flags & kEncyclopaedia)) {
        return nullptr;
    }
    if (!entry->encyclopaedia) {
        const auto target = EncyclopaediaPathOf(entry->description.Path);
        if (!target) {
            return nullptr;
        }
        std::string error;
        entry->encyclopaedia = sql::Database::Open(*target, {.readOnly = true}, &error);
        if (!entry->encyclopaedia) {
            return nullptr;
        }
        entry->encyclopaediaFolder = fs::path(entry->description.Path).parent_path().string();
    }
    folder = entry->encyclopaediaFolder;
    return entry->encyclopaedia.get();
}

bool CZDBManagerImpl::HideDatabase(std::uint32_t databaseId) {
    if (Entry* entry = FindEntry(databaseId, false)) {
        entry->hidden = true;
        return true;
    }
    return false;
}

bool CZDBManagerImpl::RemovePathFromProfile(std::string_view path) {
    const int maxIndex = host_.GetProfileInt("MaxIndex", 0);
    for (int n = 0; n <= maxIndex; ++n) {
        std::string key = NumberedKey("Path", n);
        std::string text = host_.GetProfileString(key).value_or("");
        if (text.empty()) {
            key = NumberedKey("WritablePath", n);
            text = host_.GetProfileString(key).value_or("");
        }
        if (!text.empty() && text == path) {
            host_.DeleteProfileKey(key);
            return true;
        }
    }
    return false;
}

CZDBDatabase* CZDBManagerImpl::GetDatabase(std::uint32_t databaseId, bool readOnly) {
    EnsureOpened();
    Entry* entry = FindEntry(databaseId, true);
    if (entry == nullptr) {
        return nullptr;
    }
    CZDBDatabaseImpl* database =
        CZDBDatabaseImpl::Create(databaseId, this, entry->description.Path, language_, readOnly,
                                 entry->description.Flags, entry->counters);
    if (database != nullptr) {
        entry->handles.push_back(database);
    }
    return database;
}

bool CZDBManagerImpl::RegisterEngineLoaders(std::uint32_t databaseId) {
    for (auto& entry : entries_) {
        if (entry->description.DBID != databaseId || entry->handles.empty()) {
            continue;
        }
        CZDBDatabaseImpl* database = entry->handles.back();
        // The loaders hold no reference: they must not keep their handle alive.
        auto loaders = std::make_unique<CZDBEngineLoaders>(database, this, false);
        if (!loaders->registered()) {
            return false;
        }
        entry->loaders = std::move(loaders);
        entry->loadersOver = database;
        return true;
    }
    return false;
}

void CZDBManagerImpl::OnDatabaseReleased(std::uint32_t databaseId, CZDBDatabaseImpl* database) {
    for (auto& entry : entries_) {
        auto& handles = entry->handles;
        const auto found = std::find(handles.begin(), handles.end(), database);
        if (found == handles.end()) {
            continue;
        }
        handles.erase(found);
        if (entry->loadersOver == database) {
            entry->loaders.reset();
            entry->loadersOver = nullptr;
        }
        // The entry's resources go with the last handle of its file.
        if (handles.empty() && entry->description.DBID == databaseId) {
            entry->encyclopaedia.reset();
        }
        return;
    }
}

CZDBCache* CZDBManagerImpl::GetCache() {
    EnsureOpened();
    if (entries_.empty()) {
        return nullptr;
    }
    if (cache_ == nullptr) {
        cache_ = new CZDBCache();
        cache_->AttachManager(this);
    }
    cache_->AddRef();
    return cache_;
}

bool CZDBManagerImpl::CreateEmptyDatabase(const fs::path& path, std::uint32_t databaseId,
                                          const std::string* name, const image::Bitmap* icon) {
    const auto bytes = host_.FindResource(kTemplateResourceType, kTemplateResourceId);
    if (!bytes || bytes->empty()) {
        return false;
    }
    if (!base::WriteFileAtomically(path, *bytes)) {
        return false;
    }
    std::string error;
    auto db = sql::Database::Open(path, {}, &error);
    if (!db) {
        std::error_code ec;
        fs::remove(path, ec);
        return false;
    }
    // A new database gets the column of the current language.
    std::string column = ChooseLanguageColumn(*db, language_, true);
    const std::string wanted = LocaleColumnName(language_);
    if (column.empty() && !wanted.empty()) {
        if (db->Execute("ALTER TABLE tStrings ADD COLUMN " +
                        sql::Database::QuoteIdentifier(wanted) + " TEXT COLLATE ZRNOCASE")) {
            column = wanted;
        }
    }
    sql::Savepoint savepoint(*db);
    const bool named = name != nullptr && !name->empty() && !column.empty();
    bool ok = savepoint.ok() &&
              db->Execute("INSERT INTO tInfo (DBID, Name, Flags, Icon) VALUES (?, ?, 0, ?)",
                          {std::int64_t{databaseId}, std::int64_t{named ? 1 : 0},
                           std::int64_t{icon ? 1 : 0}});
    if (ok && named) {
        ok = db->Execute("INSERT INTO tStrings (ID, use, " +
                             sql::Database::QuoteIdentifier(column) + ") VALUES (1, 1, ?)",
                         {*name});
    }
    if (ok && icon != nullptr) {
        const auto encoded = EncodeStoredImage(*icon, StoredImageFormat::Png);
        ok = encoded && db->Execute("INSERT INTO tPic (ID, use, Pic) VALUES (1, 1, ?)",
                                    {EncodeLongBinary(*encoded)});
    }
    if (!ok || !savepoint.Commit()) {
        db.reset();
        std::error_code ec;
        fs::remove(path, ec);
        return false;
    }
    return true;
}

std::uint16_t CZDBManagerImpl::GetLanguageOfColumn(std::string_view column) {
    const std::string key(column);
    if (auto found = columnLanguages_.find(key); found != columnLanguages_.end()) {
        return found->second;
    }
    const std::uint16_t language = LanguageOfColumn(column);
    if (language != 0) {
        columnLanguages_[key] = language;
    }
    return language;
}

void CZDBManagerImpl::WriteProfile() {
    std::set<int> used;
    int maxIndex = -1;
    for (const auto& entry : entries_) {
        if (!entry->hidden && entry->profileIndex >= 0) {
            used.insert(entry->profileIndex);
        }
        maxIndex = std::max(maxIndex, entry->profileIndex);
    }
    bool writeMax = false;
    for (const auto& entry : entries_) {
        if (!entry->hidden || entry->profileIndex < 0) {
            continue;
        }
        host_.DeleteProfileKey(NumberedKey("Path", entry->profileIndex));
        host_.DeleteProfileKey(NumberedKey("WritablePath", entry->profileIndex));
        if (entry->profileIndex == maxIndex) {
            maxIndex = -1;
            for (const auto& other : entries_) {
                if (!other->hidden) {
                    maxIndex = std::max(maxIndex, other->profileIndex);
                }
            }
            writeMax = true;
        }
    }
    std::vector<std::string> directories;
    for (int n = 0;; ++n) {
        const std::string folder = host_.GetProfileString(NumberedKey("Directory", n)).value_or("");
        if (folder.empty()) {
            break;
        }
        const fs::path full =
            fs::path(folder).is_absolute() ? fs::path(folder) : host_.ExecutableFolder() / folder;
        directories.push_back(full.lexically_normal().string());
    }
    for (auto& entry : entries_) {
        if (entry->profileIndex != kAddedAtRunTime && entry->profileIndex != kFromUserWriteKey) {
            continue;
        }
        const DBDescription& description = entry->description;
        if (description.Mode & kUserWriteDatabase) {
            if (entry->hidden) {
                host_.DeleteProfileKey("UserWriteDB");
            } else if (entry->profileIndex == kAddedAtRunTime) {
                host_.WriteProfileString("UserWriteDB", description.Path);
            }
            continue;
        }
        if (entry->hidden) {
            continue;
        }
        const char* prefix = "Path";
        if (!(description.Mode & kReadOnlyListing) && directoryPaths_) {
            const std::string folder = fs::path(description.Path).parent_path().string();
            const bool inDirectory = std::any_of(
                directories.begin(), directories.end(),
                [&](const std::string& d) { return base::AsciiEqualNoCase(d, folder); });
            if (inDirectory) {
                continue;
            }
            prefix = "WritablePath";
        }
        int slot = 0;
        while (slot <= maxIndex && used.count(slot)) {
            ++slot;
        }
        if (slot > maxIndex) {
            maxIndex = slot;
            writeMax = true;
        }
        used.insert(slot);
        entry->profileIndex = slot;
        host_.WriteProfileString(NumberedKey(prefix, slot), description.Path);
    }
    if (writeMax) {
        host_.WriteProfileInt("MaxIndex", maxIndex);
    }
}

}  // namespace

CZDBManager* CreateZDBManager(CZDBHost& host) {
    return new CZDBManagerImpl(host);
}

std::optional<std::filesystem::path> EncyclopaediaPathOf(const std::filesystem::path& database) {
    std::string error;
    auto db = sql::Database::Open(database, {.readOnly = true}, &error);
    if (!db) {
        return std::nullopt;
    }
    CZDBRecordSet row(*db);
    row.Open("SELECT Encyclopaedia FROM tInfo");
    std::string text;
    if (!row.GetStringField(0, text) || text.empty()) {
        return std::nullopt;
    }
    const fs::path named(text);
    return named.is_absolute() ? named : database.parent_path() / named;
}

}  // namespace database
