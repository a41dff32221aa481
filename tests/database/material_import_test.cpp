#include "database/material_import.h"

#include <gtest/gtest.h>

#include <fstream>

#include "database/hier_node_db.h"
#include "database/manager.h"
#include "database/value_encoding.h"
#include "engine/engine_fixture.h"
#include "engine/resources/material_blob.h"
#include "platform/base/file.h"
#include "platform/image/codec.h"
#include "platform/sql/database.h"
#include "test_host.h"

namespace database {
namespace {

using testing::ManagerRef;
using testing::TestHost;

constexpr std::uint32_t kMissingFolderMessage = 503;

class MaterialImportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        manager->SetLanguage(0x0409);
        path = testing::AddUserDatabase(host, manager.manager, "Mine.mdb", 5);
        db = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(5, false));
        ASSERT_TRUE(db);
    }

    std::string WriteImage(const std::string& file, const image::Bitmap& bitmap,
                           image::ImageFormat format) {
        const auto bytes = image::Encode(bitmap, format);
        EXPECT_TRUE(bytes.ok());
        const auto target = host.folder() / file;
        std::ofstream(target, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()),
                   static_cast<std::streamsize>(bytes->size()));
        return target.string();
    }

    std::vector<std::uint8_t> Chunk(const std::string& reference) {
        HierObjInfoItem item;
        std::vector<std::uint8_t> chunk;
        EXPECT_TRUE(ParseObjectReference(reference, item));
        EXPECT_TRUE(db->ReadChunk(item.Id(), 1, chunk));
        return chunk;
    }

    std::int64_t Count(const std::string& statement) {
        std::string error;
        auto raw = sql::Database::Open(path, {}, &error);
        return raw ? raw->QueryLong(statement).value_or(-1) : -1;
    }

    TestHost host;
    ManagerRef manager{host};
    std::filesystem::path path;
    DBRef<CZDBDatabase> db;
};

TEST_F(MaterialImportTest, TexturesAreStoredOnceInTheirOwnForm) {
    const std::string opaque =
        WriteImage("wood.png", image::Bitmap(8, 8, 0xFF806040), image::ImageFormat::Png);
    image::Bitmap holed(8, 8, 0xFE806040);
    holed.pixels[5] = 0xFD806040;  // one pixel below the colour-key alpha
    const std::string alpha = WriteImage("holed.png", holed, image::ImageFormat::Png);
    const std::string jpeg =
        WriteImage("grain.jpg", image::Bitmap(8, 8, 0xFF203040), image::ImageFormat::Jpeg);

    CZDBMatImportHelper helper(0, kMissingFolderMessage);
    host.profile.clear();
    std::string reference;
    // Without a textures root, and without leave to make one, nothing is stored; the user is
    // told once.
    EXPECT_FALSE(helper.ImportTexture(*db, opaque, false, reference));
    EXPECT_FALSE(helper.ImportTexture(*db, opaque, false, reference));
    EXPECT_EQ(host.errors.size(), 1u);

    helper.SetMayCreateTexturesRoot(true);
    std::string first, again;
    ASSERT_TRUE(helper.ImportTexture(*db, opaque, false, first));
    ASSERT_TRUE(helper.ImportTexture(*db, opaque, false, again));
    EXPECT_EQ(first, again);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tObj"), 1);
    HierObjInfoItem info;
    ASSERT_TRUE(ParseObjectReference(first, info));
    ASSERT_TRUE(db->GetItemInfoNoPreview(info.Id(), info));
    EXPECT_EQ(info.Name, "wood.png");
    EXPECT_EQ(image::SniffFormat(Chunk(first)), image::ImageFormat::Jpeg);

    std::string holedRef, jpegRef;
    ASSERT_TRUE(helper.ImportTexture(*db, alpha, false, holedRef));
    EXPECT_EQ(image::SniffFormat(Chunk(holedRef)), image::ImageFormat::Png);
    ASSERT_TRUE(helper.ImportTexture(*db, jpeg, false, jpegRef));
    EXPECT_EQ(Chunk(jpegRef), *base::ReadFileBytes(jpeg));

    // References and unreadable files are not imported.
    EXPECT_FALSE(helper.ImportTexture(*db, first, false, reference));
    EXPECT_FALSE(
        helper.ImportTexture(*db, (host.folder() / "gone.png").string(), false, reference));

    // A remembered texture that was deleted since is imported again.
    ASSERT_TRUE(db->DeleteObject(info.Id()));
    std::string fresh;
    ASSERT_TRUE(helper.ImportTexture(*db, opaque, false, fresh));
    EXPECT_NE(fresh, first);
    EXPECT_EQ(image::SniffFormat(Chunk(fresh)), image::ImageFormat::Jpeg);

    // A texture whose row cannot be written leaves no object behind.
    const std::int64_t objects = Count("SELECT COUNT(*) FROM tObj");
    {
        sql::ScopedStatementFault fault([](std::string_view statement) {
            return statement.find("INSERT INTO tTempImpTrans") != std::string_view::npos;
        });
        EXPECT_FALSE(helper.StoreTexture(*db, holed, "other.png", true, reference));
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tObj"), objects);
}

TEST_F(MaterialImportTest, IdenticalMaterialsAreStoredOnce) {
    CZDBMatImportHelper helper(0, 0);
    MaterialDesc oak;
    InitMaterialDesc(oak);
    oak.colours.diffuse = {0.5f, 0.4f, 0.2f, 1.0f};
    MaterialDesc ash = oak;
    ash.colours.diffuse.r = 0.6f;
    std::string a, b, c;
    ASSERT_TRUE(helper.StoreMaterialData(*db, WriteMaterialDescBlob(oak), a, "oak", nullptr));
    ASSERT_TRUE(helper.StoreMaterialData(*db, WriteMaterialDescBlob(ash), b, "ash", nullptr));
    ASSERT_TRUE(helper.StoreMaterialData(*db, WriteMaterialDescBlob(oak), c, "oak 2", nullptr));
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tObj"), 2);
    // Filed in "impMat" below the imported materials root.
    base::zoruVector<RootInfoItem> roots;
    ASSERT_TRUE(db->GetRoots(roots));
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0].Type, 29u);
    base::zoruVector<HierObjInfoItem> folders;
    ASSERT_TRUE(db->GetNodeChildren({5, roots[0].ID, kFolderKind}, folders, true));
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].Name, "impMat");
}

TEST_F(MaterialImportTest, MaterialStoreIsOneIndexedChange) {
    CZDBMatImportHelper helper(0, 0);
    MaterialDesc oak;
    InitMaterialDesc(oak);
    const auto blob = WriteMaterialDescBlob(oak);
    std::string reference;
    ASSERT_TRUE(helper.StoreMaterialData(*db, blob, reference, "oak", nullptr));

    // A store whose CRC row is refused leaves no object, name, chunk or link behind.
    MaterialDesc ash = oak;
    ash.colours.diffuse.r = 0.6f;
    const char* const tables[] = {"tObj", "tStrings", "tChunks", "tObjHierLink"};
    std::vector<std::int64_t> before;
    for (const char* table : tables) {
        before.push_back(Count(std::string("SELECT COUNT(*) FROM ") + table));
    }
    {
        sql::ScopedStatementFault fault([](std::string_view statement) {
            return statement.starts_with("INSERT INTO tTempMatCRCs");
        });
        EXPECT_FALSE(
            helper.StoreMaterialData(*db, WriteMaterialDescBlob(ash), reference, "ash", nullptr));
    }
    for (std::size_t i = 0; i < std::size(tables); ++i) {
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + tables[i]), before[i]) << tables[i];
    }

    // The look-ups of every store, the name by its text and the material by its CRC, go
    // through an index rather than reading every row stored before.
    // tTempImpTrans is made by the first texture import, also of a file that is missing.
    EXPECT_FALSE(helper.ImportTexture(*db, "missing.png", false, reference));
    std::string error;
    auto raw = sql::Database::Open(path, {}, &error);
    ASSERT_TRUE(raw) << error;
    for (const std::string lookup :
         {"SELECT ID FROM tStrings WHERE \"en\"=?", "SELECT ID FROM tTempMatCRCs WHERE CRC=?",
          "SELECT dbReloadID FROM tTempImpTrans WHERE origFileName=?"}) {
        auto plan = raw->Query("EXPLAIN QUERY PLAN " + lookup, {std::string("x")});
        ASSERT_TRUE(plan.Step()) << lookup;
        EXPECT_NE(plan.GetText(3).value_or("").find("USING"), std::string::npos)
            << lookup << ": " << plan.GetText(3).value_or("");
    }
}

// A writable database 5 with the engine running.
class ModelImportTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        manager->SetLanguage(0x0409);
        path = testing::AddUserDatabase(host, manager.manager, "Mine.mdb", 5);
        db = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(5, false));
        ASSERT_TRUE(db);
    }
    void TearDown() override {
        db.reset();
        EngineTest::TearDown();
    }

    std::int64_t ObjectCount() {
        std::string error;
        auto raw = sql::Database::Open(path, {}, &error);
        return raw ? raw->QueryLong("SELECT COUNT(*) FROM tObj").value_or(-1) : -1;
    }

    std::filesystem::path path;
    TestHost host;
    ManagerRef manager{host};
    DBRef<CZDBDatabase> db;
};

TEST_F(ModelImportTest, ModelMaterialsAndTexturesMoveIntoTheDatabase) {
    const std::string file = "/usr/share/assimp/models/3DS/cube_with_diffuse_texture.3DS";
    Model_* model = nullptr;
    ASSERT_EQ(ZVLoadModel(file.c_str(), &model), base::kOk);
    CZDBMatImportHelper helper(0, 0);
    helper.SetMayCreateTexturesRoot(true);
    std::vector<std::string> first, second;
    EXPECT_TRUE(helper.ImportMaterial(*db, model, "Chair", first));
    EXPECT_TRUE(helper.ImportMaterial(*db, model, "Chair", second));
    ZVReleaseModel(&model);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);

    HierObjInfoItem info;
    ASSERT_TRUE(ParseObjectReference(first[0], info));
    ASSERT_TRUE(db->GetItemInfo(info.Id(), info));
    EXPECT_EQ(info.Name, "Chair [0]");
    EXPECT_TRUE(info.Picture);  // made from its texture
    std::vector<std::uint8_t> chunk;
    ASSERT_TRUE(db->ReadChunk(info.Id(), 1, chunk));
    const auto material = ReadMaterialDescBlob(chunk);
    ASSERT_TRUE(material && material->baseTextureName);
    HierObjInfoItem texture;
    EXPECT_TRUE(ParseObjectReference(*material->baseTextureName, texture));
    EXPECT_TRUE(db->HasChunk(texture.Id(), 1));
}

// A dropped file: a name, a picture, maybe a model, and its own bytes.
class DroppedFile final : public hierarchy::CHierNodeSource {
  public:
    DroppedFile(Model_* model, std::vector<std::uint8_t> bytes)
        : model_(model), bytes_(std::move(bytes)) {}
    std::string GetName() override { return "Cube"; }
    hierarchy::Picture GetPreview() override {
        return std::make_shared<const image::Bitmap>(4, 4, 0xFF336699);
    }
    Model_* GetModel() override { return model_; }
    bool GetData(std::vector<std::uint8_t>& out) override {
        out = bytes_;
        return !out.empty();
    }
    bool StoresOwnData() override { return false; }

  private:
    Model_* model_;
    std::vector<std::uint8_t> bytes_;
};

TEST_F(ModelImportTest, DroppedModelsAreStoredWithTheirMaterials) {
    auto tree = hierarchy::CHierarchy::Create(
        hierarchy::CHierNodeConstrDB::Create(db.get(), 1, "Objects", true).get());
    ASSERT_TRUE(tree);
    hierarchy::CHierNodeBase* root = tree->GetRoot();

    Model_* model = nullptr;
    ASSERT_EQ(ZVLoadModel("/usr/share/assimp/models/3DS/cube_with_diffuse_texture.3DS", &model),
              base::kOk);
    DroppedFile withModel(model, {1, 2, 3});
    hierarchy::CHierNodeBase* stored = root->Impl().CreateObjectFromSource(*root, withModel, true);
    ZVReleaseModel(&model);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Impl().GetDisplayText(), "Cube");
    std::vector<std::uint8_t> blob;
    ASSERT_TRUE(stored->Impl().ReadData(blob, 0));
    char* names = nullptr;
    ASSERT_EQ(ZVGetObjectBlobEmbeddedData(blob.data(), static_cast<std::uint32_t>(blob.size()),
                                          nullptr, &names),
              base::kOk);
    ASSERT_NE(names, nullptr);
    HierObjInfoItem material;
    EXPECT_TRUE(ParseObjectReference(names, material));  // the first part's material
    ZVFreeString(&names);
    ASSERT_TRUE(db->GetItemInfoNoPreview(material.Id(), material));
    EXPECT_EQ(material.Name, "Cube [0]");

    // Without a model the source's own bytes are the data; without the flag nothing is.
    DroppedFile plain(nullptr, {1, 2, 3});
    hierarchy::CHierNodeBase* bytes = root->Impl().CreateObjectFromSource(*root, plain, true);
    ASSERT_NE(bytes, nullptr);
    ASSERT_TRUE(bytes->Impl().ReadData(blob, 0));
    EXPECT_EQ(blob, (std::vector<std::uint8_t>{1, 2, 3}));
    hierarchy::CHierNodeBase* bare = root->Impl().CreateObjectFromSource(*root, plain, false);
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->Impl().HasData(0));

    // When the data cannot be written, no node comes back and no empty object stays behind.
    const std::int64_t objects = ObjectCount();
    {
        sql::ScopedStatementFault fault([](std::string_view statement) {
            return statement.find("INSERT INTO tChunks") != std::string_view::npos;
        });
        EXPECT_EQ(root->Impl().CreateObjectFromSource(*root, plain, true), nullptr);
    }
    EXPECT_EQ(ObjectCount(), objects);
}

}  // namespace
}  // namespace database
