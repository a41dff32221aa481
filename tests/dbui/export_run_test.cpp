#include "dbui/export_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "database/cache.h"
#include "database/database_impl.h"
#include "database/manager.h"
#include "database/object_io.h"
#include "database/test_host.h"
#include "database/value_encoding.h"
#include "dbui/export_wizard.h"
#include "dbui/object_keys.h"
#include "engine/loaders/object_container.h"
#include "engine/resources/material_blob.h"
#include "engine/zv_api.h"
#include "framework/test_app.h"
#include "persistence/model_load_refs.h"
#include "persistence/saver.h"
#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/sql/database.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"

namespace dbui {
namespace {

using database::CZDBCache;
using database::CZDBDatabase;
using database::CZDBManager;
using database::DBObjID;
using database::DBRef;
using database::HierObjInfoItem;
using database::kFolderKind;
using database::List;
using database::RootOfType;
using database::testing::ManagerRef;
using database::testing::TestHost;
using testing::KeyOf;

constexpr std::uint16_t kGerman = 0x0407;
constexpr std::uint32_t kMaterialRootType = 7;
constexpr std::uint32_t kNewFileEdit = 4017;
constexpr std::uint32_t kDatabaseIdEdit = 4032;
constexpr std::uint32_t kDatabaseNameEdit = 4034;

class RecordingExportHost final : public ExportHost {
  public:
    explicit RecordingExportHost(CZDBManager* manager) : manager_(manager) {}
    CZDBManager* Manager() override { return manager_; }
    std::optional<std::uint32_t> LastUserDatabaseId() override { return lastId; }
    void RememberLastUserDatabaseId(std::uint32_t id) override { lastId = id; }
    bool AllowDatabaseWrite() override { return true; }
    void ReportTargetRefused(std::string_view reason) override { refusals.emplace_back(reason); }
    void ReportDeletionRefused(DeletionRefusal why, std::string_view name) override {
        ++deletionRefusals;
        refusalReasons.emplace_back(why, name);
    }
    void ReportExported(std::uint32_t count) override { exportedCounts.push_back(count); }
    void ReportMaterialModelKept() override { ++modelsKept; }
    void ShowProgress(std::uint32_t count) override { progress.push_back(count); }
    void EndProgress() override { ++progressEnded; }

    std::optional<std::uint32_t> lastId;
    std::vector<std::string> refusals;
    int deletionRefusals = 0;
    std::vector<std::pair<DeletionRefusal, std::string>> refusalReasons;
    std::vector<std::uint32_t> exportedCounts;
    int modelsKept = 0;
    std::vector<std::uint32_t> progress;
    int progressEnded = 0;

  private:
    CZDBManager* manager_;
};

std::vector<char> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

base::zoruVector<HierObjInfoItem> ObjectsOf(CZDBDatabase& db, const DBObjID& folder) {
    base::zoruVector<HierObjInfoItem> objects;
    db.GetObjectsOfNode(folder, objects, true, nullptr);
    return objects;
}

base::zoruVector<HierObjInfoItem> FoldersOf(CZDBDatabase& db, const DBObjID& folder) {
    base::zoruVector<HierObjInfoItem> folders;
    db.GetNodeChildren(folder, folders, true);
    return folders;
}

TEST(ExportRun, HoelzerFromTheJetLibraryGoesIntoANewDatabaseWithItsTextureAndProperties) {
    const auto jet = database::testing::JetSample();
    if (jet.empty()) {
        GTEST_SKIP() << "the Jet sample library is not present beside the repository";
    }
    const std::vector<char> jetBefore = FileBytes(jet);
    TestHost dbHost;
    ManagerRef manager(dbHost);
    manager->SetLanguage(kGerman);
    CZDBManager::DBDescription description;
    ASSERT_TRUE(manager->AddDatabaseFile(jet, 0, false, description));
    auto cache = DBRef<CZDBCache>::Adopt(manager->GetCache());
    const auto materials = RootOfType(*cache, kMaterialRootType);
    ASSERT_TRUE(materials);
    const DBObjID materialRoot{materials->DBID, materials->ID, kFolderKind};
    const auto woods = FoldersOf(*cache, materialRoot);
    ASSERT_EQ(woods.size(), 1u);
    ASSERT_EQ(woods[0].Name, "Hölzer");

    // The wizard with its defaults: a new file, the proposed id, nothing chosen to keep.
    ui::testing::App();
    framework::testing::TestApp app(dbHost.folder());
    app.SetProfileFileName();
    app.SetDatabaseManager(manager.manager);
    CExportDBDlg wizard(cache.get(), nullptr, {KeyOf(woods[0].Id())}, false);
    ASSERT_TRUE(wizard.CreateModeless());
    wizard.CurrentPage()->SetItemText(kNewFileEdit, (dbHost.folder() / "export.mdb").string());
    ui::testing::PumpUntil([] { return false; }, 50);  // Next follows the typing
    wizard.Send(ui::kCommandMessage, framework::CZFWizardDlg::kIdNext);
    ASSERT_EQ(wizard.CurrentPage(), wizard.NewDatabasePage());
    EXPECT_EQ(wizard.CurrentPage()->ItemText(kDatabaseIdEdit), "90000");
    wizard.CurrentPage()->SetItemText(kDatabaseNameEdit, "Export");
    ui::testing::PumpUntil([] { return false; }, 50);
    wizard.Send(ui::kCommandMessage, framework::CZFWizardDlg::kIdNext);
    wizard.Send(ui::kCommandMessage, framework::CZFWizardDlg::kIdNext);
    ASSERT_EQ(wizard.CurrentPage(), wizard.OptionsPage());
    wizard.Send(ui::kCommandMessage, framework::CZFWizardDlg::kIdFinish);
    ASSERT_EQ(wizard.Result(), ui::kIdOk);
    ExportSettings settings = wizard.Settings();
    app.SetDatabaseManager(nullptr);

    RecordingExportHost host(manager.manager);
    ASSERT_TRUE(RunDatabaseExport(host, cache.get(), settings, {KeyOf(woods[0].Id())},
                                  {KeyOf(materialRoot)}));
    EXPECT_EQ(FileBytes(jet), jetBefore);
    EXPECT_EQ(host.lastId, 90000u);
    EXPECT_EQ(host.exportedCounts, std::vector<std::uint32_t>{2});
    EXPECT_TRUE(settings.propertyDefinitionsCopied);
    EXPECT_EQ(settings.targetDatabaseId, 90000u);

    // The target is hidden from the listings but still opens by its id.
    std::vector<CZDBManager::DBDescription> listed;
    manager->ListDatabases(listed);
    EXPECT_EQ(listed.size(), 1u);
    auto target = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(90000, true));
    ASSERT_TRUE(target);
    target->Refresh();  // the listing still holds the flags the new file was added with
    const auto targetMaterials = RootOfType(*target, kMaterialRootType);
    ASSERT_TRUE(targetMaterials);
    const auto copiedWoods = FoldersOf(*target, {90000, targetMaterials->ID, kFolderKind});
    ASSERT_EQ(copiedWoods.size(), 1u);
    EXPECT_EQ(copiedWoods[0].Name, "Hölzer");
    EXPECT_EQ(copiedWoods[0].Guid, woods[0].Guid);
    const auto copiedMaterials = ObjectsOf(*target, copiedWoods[0].Id());
    ASSERT_EQ(copiedMaterials.size(), 2u);

    const auto import = RootOfType(*target, 6);
    ASSERT_TRUE(import);
    HierObjInfoItem importInfo;
    ASSERT_TRUE(target->GetItemInfoNoPreview({90000, import->ID, kFolderKind}, importInfo));
    EXPECT_EQ(importInfo.Name, "Import");
    const auto textures = ObjectsOf(*target, {90000, import->ID, kFolderKind});
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].Name, "Eichenmaserung");
    std::vector<std::uint8_t> picture;
    EXPECT_TRUE(target->ReadChunk(textures[0].Id(), 1, picture));
    EXPECT_FALSE(picture.empty());
    int referencing = 0;
    for (const HierObjInfoItem& material : copiedMaterials) {
        std::vector<std::uint8_t> chunk;
        ASSERT_TRUE(target->ReadChunk(material.Id(), 1, chunk));
        const auto desc = ReadMaterialDescBlob(chunk);
        ASSERT_TRUE(desc);
        for (const auto& name :
             {desc->baseTextureName, desc->bumpSourceName, desc->reflectionMapName}) {
            if (name && name->starts_with("*0;")) {
                EXPECT_EQ(*name, database::FormatDBObjectReference(textures[0]));
                ++referencing;
            }
        }
    }
    EXPECT_GE(referencing, 1);

    base::zoruVector<database::DBProps::DBPropertyValue> values;
    ASSERT_TRUE(target->GetProperties(90000, copiedMaterials[0].ID, 0, values));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].PropName, "Preis");
    EXPECT_EQ(values[0].DblVal, 12.5);
    target.reset();
    std::string error;
    auto file = sql::Database::Open(settings.targetPath, {.readOnly = true}, &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->QueryLong("SELECT PropID FROM tPropDefs"), 1);
    EXPECT_EQ(file->QueryLong("SELECT COUNT(*) FROM tPropDefs"), 1);
}

// A writable source library: a material root with the folders "Woods" (two objects, one of
// them also filed in "Stones") and "Empty".
class ExportFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        manager->SetLanguage(kGerman);
        database::testing::AddUserDatabase(dbHost, manager.manager, "source.mdb", 700);
        source = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(700, false));
        ASSERT_TRUE(source);
        ASSERT_TRUE(source->AddRoot(root, kMaterialRootType, "Materials", nullptr, nullptr));
        root.Kind = kFolderKind;
        woods = Folder("Woods");
        stones = Folder("Stones");
        empty = Folder("Empty");
        oak = Object(woods, "Oak");
        granite = Object(stones, "Granite");
        ASSERT_TRUE(source->LinkObject(woods, granite));
    }

    DBObjID Folder(const char* name) {
        DBObjID folder;
        EXPECT_TRUE(source->AddHierNode(folder, root, name, nullptr, nullptr));
        folder.Kind = kFolderKind;
        return folder;
    }
    DBObjID Object(const DBObjID& folder, const char* name) {
        DBObjID object;
        const base::Guid guid = base::Guid::Create();
        EXPECT_TRUE(source->AddObjectLinked(object, folder, name, nullptr, &guid));
        const std::vector<std::uint8_t> data{1, 2, 3, 4};
        EXPECT_TRUE(source->WriteChunk(object, 1, data));
        return object;
    }
    bool Export(ExportSettings& settings, const std::vector<DBObjID>& folders) {
        std::vector<std::string> selection, context;
        for (const DBObjID& folder : folders) {
            selection.push_back(KeyOf(folder));
            context.push_back(KeyOf(root));
        }
        return RunDatabaseExport(host, source.get(), settings, selection, context);
    }
    ExportSettings NewTarget(const char* file, std::uint32_t id) {
        ExportSettings settings;
        settings.targetPath = (dbHost.folder() / file).string();
        settings.newDatabaseName = file;
        settings.newDatabaseId = id;
        return settings;
    }
    std::size_t SourceObjectCount(const DBObjID& folder) {
        return ObjectsOf(*source, folder).size();
    }

    TestHost dbHost;
    ManagerRef manager{dbHost};
    RecordingExportHost host{manager.manager};
    DBRef<CZDBDatabase> source;
    DBObjID root, woods, stones, empty, oak, granite;
};

TEST_F(ExportFixture, AnObjectInTwoExportedFoldersIsCopiedOnceAndLinkedTwice) {
    ExportSettings settings = NewTarget("two.mdb", 90001);
    ASSERT_TRUE(Export(settings, {woods, stones}));
    EXPECT_EQ(host.exportedCounts, std::vector<std::uint32_t>{3});
    auto target = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(90001, true));
    ASSERT_TRUE(target);
    const auto targetRoot = RootOfType(*target, kMaterialRootType);
    ASSERT_TRUE(targetRoot);
    const auto folders = FoldersOf(*target, {90001, targetRoot->ID, kFolderKind});
    ASSERT_EQ(folders.size(), 2u);
    const auto inWoods = ObjectsOf(*target, folders[0].Id());
    const auto inStones = ObjectsOf(*target, folders[1].Id());
    ASSERT_EQ(inWoods.size(), 2u);
    ASSERT_EQ(inStones.size(), 1u);
    EXPECT_EQ(std::count_if(inWoods.begin(), inWoods.end(),
                            [&](const HierObjInfoItem& o) { return o.ID == inStones[0].ID; }),
              1);
    std::vector<std::uint8_t> chunk;
    ASSERT_TRUE(target->ReadChunk(inStones[0].Id(), 1, chunk));
    EXPECT_EQ(chunk, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST_F(ExportFixture, DeleteAfterExportDeletesOnlyWhatWasFullyCopied) {
    struct Case {
        const char* name;
        std::vector<DBObjID> folders;
        bool succeeds;
        bool deleted;
        // A statement the target refuses while the run works, as a full disk would.
        const char* refused = nullptr;
        // Why the folders stay, and the object that keeps them.
        std::vector<std::pair<DeletionRefusal, std::string>> reasons = {};
    };
    // "Woods" alone: granite is also filed in "Stones", so deleting "Woods" would lose it.
    const std::vector<Case> cases{
        {"shared object",
         {woods},
         true,
         false,
         nullptr,
         {{DeletionRefusal::kFiledElsewhere, "Granite"}}},
        {"empty folder", {empty}, true, false, nullptr, {{DeletionRefusal::kNothingExported, ""}}},
        {"bad entry", {woods, DBObjID{700, 999, kFolderKind}}, false, false},
        {"object data not copied", {woods, stones}, false, false, "INSERT INTO tChunks"},
        {"everything", {woods, stones}, true, true},
    };
    std::uint32_t id = 90010;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.deletionRefusals = 0;
        host.refusalReasons.clear();
        host.exportedCounts.clear();
        ExportSettings settings = NewTarget((std::string(c.name) + ".mdb").c_str(), id++);
        settings.deleteAfterExport = true;
        {
            sql::ScopedStatementFault fault([&](std::string_view statement) {
                return c.refused != nullptr && statement.starts_with(c.refused);
            });
            EXPECT_EQ(Export(settings, c.folders), c.succeeds);
        }
        EXPECT_EQ(host.exportedCounts.size(), c.succeeds ? 1u : 0u) << "the final message";
        EXPECT_EQ(SourceObjectCount(woods), c.deleted ? 0u : 2u);
        HierObjInfoItem info;
        EXPECT_EQ(source->GetItemInfoNoPreview(woods, info), !c.deleted);
        EXPECT_EQ(host.deletionRefusals, c.succeeds && !c.deleted ? 1 : 0);
        EXPECT_EQ(host.refusalReasons, c.reasons);
    }
    HierObjInfoItem emptyInfo;
    EXPECT_TRUE(source->GetItemInfoNoPreview(empty, emptyInfo));
}

// An export that fails part-way leaves no half-made copy in the target. An object that the
// target already holds by its GUID counts as exported only when that copy holds the source's
// data: exporting again with delete-after-export keeps the folder while the target's copy is
// empty, and says why; once the empty copy is gone, the next export deletes the folder.
TEST_F(ExportFixture, AFolderStaysWhileTheTargetHoldsAnIncompleteCopy) {
    ExportSettings first = NewTarget("partway.mdb", 90100);
    {
        // The second object's data is the second the target is asked to store.
        int chunksWritten = 0;
        sql::ScopedStatementFault fault([&](std::string_view statement) {
            return statement.starts_with("INSERT INTO tChunks") && chunksWritten++ == 1;
        });
        EXPECT_FALSE(Export(first, {woods}));
    }
    auto target = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(90100, false));
    ASSERT_TRUE(target);
    const auto targetRoot = RootOfType(*target, kMaterialRootType);
    ASSERT_TRUE(targetRoot);
    const auto targetFolders = FoldersOf(*target, {90100, targetRoot->ID, kFolderKind});
    ASSERT_EQ(targetFolders.size(), 1u);
    const auto copied = ObjectsOf(*target, targetFolders[0].Id());
    ASSERT_EQ(copied.size(), 1u) << "the failed copy is gone";
    std::vector<std::uint8_t> chunk;
    EXPECT_TRUE(target->ReadChunk(copied[0].Id(), 1, chunk));
    HierObjInfoItem missing;
    for (const HierObjInfoItem& object : ObjectsOf(*source, woods)) {
        if (object.Guid != copied[0].Guid) {
            missing = object;
        }
    }
    ASSERT_FALSE(missing.Name.empty());

    // An older run left an empty copy of the object behind.
    DBObjID empty;
    ASSERT_TRUE(target->AddObjectLinked(empty, targetFolders[0].Id(), missing.Name, nullptr,
                                        &missing.Guid));
    ExportSettings again = first;
    again.createNewDatabase = false;
    again.deleteAfterExport = true;
    ASSERT_TRUE(Export(again, {woods, stones}));
    EXPECT_EQ(SourceObjectCount(woods), 2u);
    EXPECT_EQ(host.refusalReasons, (std::vector<std::pair<DeletionRefusal, std::string>>{
                                       {DeletionRefusal::kCopyIncomplete, missing.Name}}));
    EXPECT_NE(
        DeletionRefusalText(DeletionRefusal::kCopyIncomplete, missing.Name).find(missing.Name),
        std::string::npos);

    ASSERT_TRUE(target->DeleteObject(empty));
    ASSERT_TRUE(Export(again, {woods, stones}));
    EXPECT_EQ(host.refusalReasons.size(), 1u);
    HierObjInfoItem gone;
    EXPECT_FALSE(source->GetItemInfoNoPreview(woods, gone));
}

// "Tiles" holds a material whose base texture is "Slate" of "Stones". When the texture's copy
// fails, the material would point back into the source: the entry fails.
TEST_F(ExportFixture, AMaterialWhoseTextureIsNotCopiedFailsItsEntry) {
    const DBObjID tiles = Folder("Tiles");
    const DBObjID slate = Object(stones, "Slate");
    HierObjInfoItem slateInfo;
    ASSERT_TRUE(source->GetItemInfoNoPreview(slate, slateInfo));
    MaterialDesc tile;
    tile.baseTextureName = database::FormatDBObjectReference(slateInfo);
    ASSERT_TRUE(source->WriteChunk(Object(tiles, "Tile"), 1, WriteMaterialDescBlob(tile)));
    ExportSettings settings = NewTarget("tiles.mdb", 90080);
    settings.deleteAfterExport = true;
    {
        // The texture's data is the first the target is asked to store.
        int chunksWritten = 0;
        sql::ScopedStatementFault fault([&](std::string_view statement) {
            return statement.starts_with("INSERT INTO tChunks") && chunksWritten++ == 0;
        });
        EXPECT_FALSE(Export(settings, {tiles}));
    }
    EXPECT_TRUE(host.exportedCounts.empty());
    EXPECT_EQ(SourceObjectCount(tiles), 1u);
}

// "Oak" has a keyword. A target without keywords would lose it, so the sources stay; a new
// target takes the keywords, and then the sources go.
TEST_F(ExportFixture, KeywordsTravelOrTheSourcesStay) {
    auto* impl = dynamic_cast<database::CZDBDatabaseImpl*>(source.get());
    ASSERT_NE(impl, nullptr);
    ASSERT_TRUE(impl->Sql().Execute("UPDATE tInfo SET Flags = (COALESCE(Flags, 0) | 8)"));
    ASSERT_TRUE(source->Refresh());
    base::zoruVector<std::string> keywords;
    keywords.push_back("hardwood");
    ASSERT_TRUE(source->SetKeywords(oak, keywords));

    const std::string name = "plain";
    ASSERT_TRUE(manager->CreateEmptyDatabase(dbHost.folder() / "plain.mdb", 90090, &name, nullptr));
    ExportSettings existing = NewTarget("plain.mdb", 90090);
    existing.createNewDatabase = false;
    existing.deleteAfterExport = true;
    ASSERT_TRUE(Export(existing, {woods, stones}));
    EXPECT_EQ(host.deletionRefusals, 1);
    EXPECT_EQ(SourceObjectCount(woods), 2u);

    ExportSettings fresh = NewTarget("keywords.mdb", 90091);
    fresh.deleteAfterExport = true;
    ASSERT_TRUE(Export(fresh, {woods, stones}));
    EXPECT_EQ(host.deletionRefusals, 1);
    HierObjInfoItem gone;
    EXPECT_FALSE(source->GetItemInfoNoPreview(woods, gone));
    auto target = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(90091, true));
    ASSERT_TRUE(target);
    target->Refresh();  // the listing still holds the flags the new file was added with
    base::zoruVector<HierObjInfoItem> found;
    ASSERT_TRUE(target->FindObjectsByKeyword("hardwood", found, kMaterialRootType, true, nullptr));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Name, "Oak");
}

// A folder chosen through the cache of all databases may stand in several of them: it is
// exported, but not deleted.
TEST_F(ExportFixture, FoldersOfTheCacheAreNotDeletedAfterTheExport) {
    auto cache = DBRef<CZDBCache>::Adopt(manager->GetCache());
    ASSERT_TRUE(cache);
    const auto cacheRoot = RootOfType(*cache, kMaterialRootType);
    ASSERT_TRUE(cacheRoot);
    const DBObjID rootKey{cacheRoot->DBID, cacheRoot->ID, kFolderKind};
    DBObjID woodsKey;
    for (const HierObjInfoItem& folder : FoldersOf(*cache, rootKey)) {
        if (folder.Name == "Woods") {
            woodsKey = folder.Id();
        }
    }
    ASSERT_NE(woodsKey.ID, 0u);
    ExportSettings settings = NewTarget("cache.mdb", 90070);
    settings.deleteAfterExport = true;
    ASSERT_TRUE(
        RunDatabaseExport(host, cache.get(), settings, {KeyOf(woodsKey)}, {KeyOf(rootKey)}));
    EXPECT_EQ(host.exportedCounts, std::vector<std::uint32_t>{2});
    EXPECT_EQ(host.deletionRefusals, 1);
    EXPECT_EQ(SourceObjectCount(woods), 2u);
}

TEST_F(ExportFixture, TargetsThatAreNoNewFileOrNoLibraryAreRefused) {
    // An existing file is not replaced unless the user agreed.
    const auto existing = dbHost.folder() / "notes.mdb";
    std::ofstream(existing) << "keep me";
    ExportSettings settings = NewTarget("notes.mdb", 90020);
    EXPECT_FALSE(Export(settings, {woods}));
    EXPECT_EQ(FileBytes(existing), (std::vector<char>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
    EXPECT_FALSE(host.lastId);
    // As an existing target it is no library: the manager's reason is shown.
    settings.createNewDatabase = false;
    EXPECT_FALSE(Export(settings, {woods}));
    EXPECT_EQ(host.refusals.size(), 1u);
    EXPECT_TRUE(host.exportedCounts.empty());
}

TEST_F(ExportFixture, ASecondExportIntoTheSameFileFindsThatFileAgain) {
    ExportSettings first = NewTarget("again.mdb", 90030);
    ASSERT_TRUE(Export(first, {woods}));
    // A different file that has the same id as the hidden target is refused before it is made.
    ExportSettings other = NewTarget("other.mdb", 90030);
    EXPECT_FALSE(Export(other, {stones}));
    EXPECT_EQ(host.refusals, std::vector<std::string>{ui::LoadString(res::str::DbExportIdInUse)});
    EXPECT_FALSE(std::filesystem::exists(other.targetPath));
    ExportSettings second = first;
    second.createNewDatabase = false;
    ASSERT_TRUE(Export(second, {stones}));
    EXPECT_EQ(second.targetDatabaseId, 90030u);
    EXPECT_FALSE(second.propertyDefinitionsCopied);
    auto target = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(90030, true));
    ASSERT_TRUE(target);
    const auto targetRoot = RootOfType(*target, kMaterialRootType);
    ASSERT_TRUE(targetRoot);
    EXPECT_EQ(FoldersOf(*target, {90030, targetRoot->ID, kFolderKind}).size(), 2u);
    EXPECT_EQ(host.lastId, 90030u);
}

// A stored container whose model references name the given texts.
std::vector<std::uint8_t> ModelReferences(const std::vector<std::string>& plain,
                                          const std::vector<std::string>& extended) {
    persistence::CzoStorageMem storage;
    persistence::CzoSaver saver(storage, {}, 0, 0);
    for (const std::string& name : plain) {
        zoruvis::ModelLoadRef reference;
        reference.name = name;
        saver.GetModelLoadRefID(reference);
    }
    for (const std::string& name : extended) {
        zoruvis::ModelLoadRefEx reference;
        reference.name = name;
        saver.GetModelLoadRefExID(reference);
    }
    EXPECT_TRUE(saver.WriteFile(true));
    return storage.TakeBytes();
}

std::vector<std::string> EmbeddedNamesOf(std::span<const std::uint8_t> blob) {
    char* list = nullptr;
    std::vector<std::string> names;
    if (ZVGetObjectBlobEmbeddedData(blob.data(), static_cast<std::uint32_t>(blob.size()), nullptr,
                                    &list) == base::kOk &&
        list != nullptr) {
        for (const char* name = list; *name != '\0'; name += std::strlen(name) + 1) {
            names.emplace_back(name);
        }
        ZVFreeString(&list);
    }
    return names;
}

TEST(ExportModelReferences, ExtendedReferencesComeFirstAndEmptyNamesAreLeftOut) {
    std::vector<std::string> texts;
    EXPECT_TRUE(ReadModelReferenceIds(ModelReferences({"a.3ds", ""}, {"*0;7;1;{x};"}), texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"*0;7;1;{x};", "a.3ds"}));
    EXPECT_FALSE(ReadModelReferenceIds({}, texts));
    const std::vector<std::uint8_t> noContainer{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(ReadModelReferenceIds(noContainer, texts));
}

// "Scene" in "Woods" is a model container naming the material "Red" of "Stones"; "Chair"
// names the model "Cushion" of "Stones" in its model references; "Plain" is a material whose
// model field names "Cushion". Only "Woods" is exported.
TEST_F(ExportFixture, NamedObjectsTravelIntoImportOrHiddenObjectsUnlessReferencesStayOff) {
    const DBObjID red = Object(stones, "Red");
    const DBObjID cushion = Object(stones, "Cushion");
    const auto referenceOf = [&](const DBObjID& object) {
        HierObjInfoItem info;
        EXPECT_TRUE(source->GetItemInfoNoPreview(object, info));
        return database::FormatDBObjectReference(info);
    };
    const std::string redText = referenceOf(red);
    const std::string cushionText = referenceOf(cushion);
    const std::uint8_t body[] = {9, 8, 7, 6, 5, 4, 3, 2};
    const std::string names = "plain.mat" + std::string(1, '\0') + redText + '\0';
    const DBObjID scene = Object(woods, "Scene");
    ASSERT_TRUE(source->WriteChunk(scene, 1, WriteZ3ddContainer(body, names.c_str(), {}, false)));
    const DBObjID chair = Object(woods, "Chair");
    ASSERT_TRUE(source->WriteChunk(chair, 496, ModelReferences({cushionText}, {})));
    MaterialDesc plain;
    plain.modelName = cushionText;
    const DBObjID material = Object(woods, "Plain");
    ASSERT_TRUE(source->WriteChunk(material, 1, WriteMaterialDescBlob(plain)));

    struct Case {
        const char* name;
        bool copyReferenced;
        std::vector<std::uint32_t> kept;
    };
    // The last keeps the source library: what points into it stays and is not copied.
    const std::vector<Case> cases{{"references copied", true, {}},
                                  {"references stay", false, {}},
                                  {"source library kept", true, {700}}};
    std::uint32_t id = 90040;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = RecordingExportHost(manager.manager);
        ExportSettings settings = NewTarget((std::string(c.name) + ".mdb").c_str(), ++id);
        settings.copyReferencedObjects = c.copyReferenced;
        settings.chosenDatabases = c.kept;
        const bool copies = c.copyReferenced && c.kept.empty();
        ASSERT_TRUE(Export(settings, {woods}));
        auto target = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(id, true));
        ASSERT_TRUE(target);
        // The woods' five objects, and the cushion unless its library is kept.
        const std::uint32_t count = c.kept.empty() ? 6 : 5;
        EXPECT_EQ(host.exportedCounts, std::vector<std::uint32_t>{count});
        EXPECT_EQ(host.progress.back(), count);
        EXPECT_EQ(host.progressEnded, 1);
        EXPECT_EQ(host.modelsKept, copies ? 1 : 0);

        const auto hidden = RootOfType(*target, 31);
        if (c.kept.empty()) {
            ASSERT_TRUE(hidden);
            HierObjInfoItem hiddenInfo;
            ASSERT_TRUE(target->GetItemInfoNoPreview({id, hidden->ID, kFolderKind}, hiddenInfo));
            EXPECT_EQ(hiddenInfo.Name, "hidden objects");
            const auto hiddenObjects = ObjectsOf(*target, {id, hidden->ID, kFolderKind});
            ASSERT_EQ(hiddenObjects.size(), 1u);
            EXPECT_EQ(hiddenObjects[0].Name, "Cushion");
        } else {
            EXPECT_FALSE(hidden);
        }

        const auto targetRoot = RootOfType(*target, kMaterialRootType);
        ASSERT_TRUE(targetRoot);
        const auto folders = FoldersOf(*target, {id, targetRoot->ID, kFolderKind});
        ASSERT_EQ(folders.size(), 1u);
        std::vector<std::uint8_t> blob;
        std::vector<std::uint8_t> materialBlob;
        for (const HierObjInfoItem& object : ObjectsOf(*target, folders[0].Id())) {
            if (object.Name == "Scene") {
                ASSERT_TRUE(target->ReadChunk(object.Id(), 1, blob));
            } else if (object.Name == "Plain") {
                ASSERT_TRUE(target->ReadChunk(object.Id(), 1, materialBlob));
            }
        }
        const auto materialCopy = ReadMaterialDescBlob(materialBlob);
        ASSERT_TRUE(materialCopy);
        EXPECT_EQ(materialCopy->modelName, cushionText) << "a material's model stays";
        const auto imported = RootOfType(*target, 29);
        if (!copies) {
            EXPECT_EQ(EmbeddedNamesOf(blob), (std::vector<std::string>{"plain.mat", redText}));
            EXPECT_FALSE(imported);
            continue;
        }
        ASSERT_TRUE(imported);
        const auto importedObjects = ObjectsOf(*target, {id, imported->ID, kFolderKind});
        ASSERT_EQ(importedObjects.size(), 1u);
        EXPECT_EQ(importedObjects[0].Name, "Red");
        EXPECT_EQ(EmbeddedNamesOf(blob),
                  (std::vector<std::string>{
                      "plain.mat", database::FormatDBObjectReference(importedObjects[0])}));
    }
}

// The first bytes of a blob that names its model and a second text by string ids.
const std::vector<std::uint8_t> kIdPairSignature{0x56, 0x72, 0xD4, 0xCB, 0x10, 0x2C, 0x24, 0x4C,
                                                 0x93, 0x75, 0x81, 0x3D, 0xAB, 0x16, 0x08, 0x0A};

// "Lamp" names the object "Bulb" of "Stones", and "Yard" a model file, through the two ids at
// the start of their data; both copies name the copies of their models in the target.
TEST_F(ExportFixture, IdPairBlobsNameTheCopiesOfTheirModels) {
    ASSERT_EQ(ZVStart(nullptr), base::kOk);
    const DBObjID bulb = Object(stones, "Bulb");
    HierObjInfoItem bulbInfo;
    ASSERT_TRUE(source->GetItemInfoNoPreview(bulb, bulbInfo));
    const std::string yardFile =
        (std::filesystem::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds").string();
    const std::vector<std::uint8_t>& signature = kIdPairSignature;
    const auto idPairObject = [&](const char* name, const std::string& model) {
        const DBObjID object = Object(woods, name);
        database::CZDBSaver saver(*source, object);
        base::ByteWriter blob;
        blob.Bytes(signature);
        blob.U32(saver.AddString(model));
        blob.U32(saver.AddString("shade"));
        blob.U8(0x7F);  // what follows the ids travels unchanged
        EXPECT_TRUE(saver.WriteChunk(1, blob.bytes()));
        return object;
    };
    const DBObjID lamp = idPairObject("Lamp", database::FormatDBObjectReference(bulbInfo));
    idPairObject("Yard", yardFile);

    ExportSettings settings = NewTarget("pairs.mdb", 90060);
    ASSERT_TRUE(Export(settings, {woods}));
    auto target = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(90060, true));
    ASSERT_TRUE(target);
    const auto hidden = RootOfType(*target, 31);
    ASSERT_TRUE(hidden);
    std::map<std::string, HierObjInfoItem> models;
    for (const HierObjInfoItem& object : ObjectsOf(*target, {90060, hidden->ID, kFolderKind})) {
        models[object.Name] = object;
    }
    ASSERT_EQ(models.size(), 2u) << "the bulb and the unnamed model of the file";
    ASSERT_TRUE(models.count("Bulb") && models.count(""));
    std::vector<std::uint8_t> stored;
    ASSERT_TRUE(target->ReadChunk(models[""].Id(), 1, stored));
    EXPECT_EQ(EmbeddedNamesOf(stored), std::vector<std::string>{}) << "a stored model, no list";

    const auto targetRoot = RootOfType(*target, kMaterialRootType);
    ASSERT_TRUE(targetRoot);
    const auto folders = FoldersOf(*target, {90060, targetRoot->ID, kFolderKind});
    ASSERT_EQ(folders.size(), 1u);
    std::map<std::string, std::string> named;
    for (const HierObjInfoItem& object : ObjectsOf(*target, folders[0].Id())) {
        std::vector<std::uint8_t> blob;
        if (object.Name != "Lamp" && object.Name != "Yard") {
            continue;
        }
        ASSERT_TRUE(target->ReadChunk(object.Id(), 1, blob));
        ASSERT_EQ(blob.size(), 25u);
        EXPECT_TRUE(std::equal(signature.begin(), signature.end(), blob.begin()));
        EXPECT_EQ(blob.back(), 0x7F);
        base::ByteReader ids(blob.data() + 16, blob.size() - 16);
        const std::uint32_t model = ids.U32();
        const std::uint32_t second = ids.U32();
        database::CZDBLoader loader(*target, object.Id());
        std::string modelText, secondText;
        EXPECT_TRUE(loader.GetStringCopy(model, modelText));
        EXPECT_TRUE(loader.GetStringCopy(second, secondText));
        EXPECT_EQ(secondText, "shade");
        named[object.Name] = modelText;
    }
    EXPECT_EQ(named["Lamp"], database::FormatDBObjectReference(models["Bulb"]));
    EXPECT_EQ(named["Yard"], database::FormatDBObjectReference(models[""]));
    target.reset();

    // Without copying, the data travels as it is and its ids still name the same texts.
    ExportSettings unchanged = NewTarget("pairs-unchanged.mdb", 90061);
    unchanged.copyReferencedObjects = false;
    ASSERT_TRUE(Export(unchanged, {woods}));
    auto plain = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(90061, true));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(RootOfType(*plain, 31));
    const auto plainRoot = RootOfType(*plain, kMaterialRootType);
    ASSERT_TRUE(plainRoot);
    const auto plainFolders = FoldersOf(*plain, {90061, plainRoot->ID, kFolderKind});
    ASSERT_EQ(plainFolders.size(), 1u);
    for (const HierObjInfoItem& object : ObjectsOf(*plain, plainFolders[0].Id())) {
        if (object.Name != "Lamp") {
            continue;
        }
        std::vector<std::uint8_t> copied, original;
        ASSERT_TRUE(plain->ReadChunk(object.Id(), 1, copied));
        ASSERT_TRUE(source->ReadChunk(lamp, 1, original));
        EXPECT_EQ(copied, original);
        base::ByteReader ids(copied.data() + 16, copied.size() - 16);
        const std::uint32_t model = ids.U32();
        database::CZDBLoader loader(*plain, object.Id());
        std::string modelText;
        EXPECT_TRUE(loader.GetStringCopy(model, modelText));
        EXPECT_EQ(modelText, database::FormatDBObjectReference(bulbInfo));
    }
    plain.reset();
    EXPECT_EQ(ZVStop(), base::kOk);
}

// A model file whose stored copy the target refuses leaves no empty model in its hidden folder.
TEST_F(ExportFixture, AModelFileThatCannotBeStoredLeavesNoEmptyModel) {
    ASSERT_EQ(ZVStart(nullptr), base::kOk);
    const DBObjID yards = Folder("Yards");
    const DBObjID yard = Object(yards, "Yard");
    {
        database::CZDBSaver saver(*source, yard);
        base::ByteWriter blob;
        blob.Bytes(kIdPairSignature);
        blob.U32(saver.AddString(
            (std::filesystem::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds").string()));
        blob.U32(saver.AddString("shade"));
        ASSERT_TRUE(saver.WriteChunk(1, blob.bytes()));
    }
    ExportSettings settings = NewTarget("model-refused.mdb", 90120);
    {
        // The stored model is the first data the target is asked to keep.
        int chunksWritten = 0;
        sql::ScopedStatementFault fault([&](std::string_view statement) {
            return statement.starts_with("INSERT INTO tChunks") && chunksWritten++ == 0;
        });
        EXPECT_FALSE(Export(settings, {yards}));
    }
    auto target = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(90120, true));
    ASSERT_TRUE(target);
    if (const auto hidden = RootOfType(*target, 31)) {
        EXPECT_TRUE(ObjectsOf(*target, {90120, hidden->ID, kFolderKind}).empty());
    }
    target.reset();
    EXPECT_EQ(ZVStop(), base::kOk);
}

TEST_F(ExportFixture, FoldersWithoutAPictureOfTheirOwnGetTheDefaultOne) {
    ExportSettings settings = NewTarget("typed.mdb", 90050);
    settings.placement = ExportPlacement::kTypedFolder;
    settings.targetFolderText = "\\\\Exported\\Woods";
    ASSERT_TRUE(Export(settings, {woods}));
    auto target = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(90050, true));
    ASSERT_TRUE(target);
    const auto targetRoot = RootOfType(*target, kMaterialRootType);
    ASSERT_TRUE(targetRoot);
    const auto outer = FoldersOf(*target, {90050, targetRoot->ID, kFolderKind});
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0].Name, "Exported");
    const auto inner = FoldersOf(*target, outer[0].Id());
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].Name, "Woods");
    HierObjInfoItem sourceWoods;
    ASSERT_TRUE(source->GetItemInfoNoPreview(woods, sourceWoods));
    EXPECT_NE(inner[0].Guid, sourceWoods.Guid) << "a typed folder is new";
    for (const HierObjInfoItem& folder : {outer[0], inner[0]}) {
        std::vector<std::uint8_t> preview;
        EXPECT_TRUE(target->GetPreviewData(folder.Id(), preview) && !preview.empty())
            << folder.Name;
    }
}

// "Chair" names the models "Cushion" and "Pillow" of "Stones"; Cushion's texture "Slate"
// cannot be stored. Cushion is left out of the hidden objects, and Pillow still arrives whole.
TEST_F(ExportFixture, AnObjectOfTheHiddenPassThatFailsSpoilsNoOther) {
    const DBObjID slate = Object(stones, "Slate");
    const auto referenceOf = [&](const DBObjID& object) {
        HierObjInfoItem info;
        EXPECT_TRUE(source->GetItemInfoNoPreview(object, info));
        return database::FormatDBObjectReference(info);
    };
    MaterialDesc cushionLook;
    cushionLook.baseTextureName = referenceOf(slate);
    const DBObjID cushion = Object(stones, "Cushion");
    ASSERT_TRUE(source->WriteChunk(cushion, 1, WriteMaterialDescBlob(cushionLook)));
    const DBObjID pillow = Object(stones, "Pillow");
    const DBObjID chair = Object(woods, "Chair");
    ASSERT_TRUE(source->WriteChunk(
        chair, 496, ModelReferences({referenceOf(cushion), referenceOf(pillow)}, {})));

    ExportSettings settings = NewTarget("hidden.mdb", 90110);
    {
        // The first data stored after the three objects of "Woods" is Slate's.
        int failed = 0;
        sql::ScopedStatementFault fault([&](std::string_view statement) {
            return statement.starts_with("INSERT INTO tChunks") && !host.progress.empty() &&
                   host.progress.back() == 3 && failed++ == 0;
        });
        ASSERT_TRUE(Export(settings, {woods}));
    }
    auto target = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(90110, true));
    ASSERT_TRUE(target);
    const auto hidden = RootOfType(*target, 31);
    ASSERT_TRUE(hidden);
    const auto hiddenObjects = ObjectsOf(*target, {90110, hidden->ID, kFolderKind});
    ASSERT_EQ(hiddenObjects.size(), 1u);
    EXPECT_EQ(hiddenObjects[0].Name, "Pillow");
    std::vector<std::uint8_t> chunk;
    ASSERT_TRUE(target->ReadChunk(hiddenObjects[0].Id(), 1, chunk));
    EXPECT_EQ(chunk, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    HierObjInfoItem slateInfo;
    ASSERT_TRUE(source->GetItemInfoNoPreview(slate, slateInfo));
    DBObjID slateCopy;
    EXPECT_FALSE(target->FindByGuid(slateInfo.Guid, slateCopy)) << "no empty texture is left";
}

}  // namespace
}  // namespace dbui
