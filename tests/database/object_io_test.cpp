#include "database/object_io.h"

#include <gtest/gtest.h>

#include "database/manager.h"
#include "database/value_encoding.h"
#include "engine/engine_fixture.h"
#include "engine_client/handles.h"
#include "platform/base/file.h"
#include "platform/image/codec.h"
#include "platform/sql/database.h"
#include "test_host.h"

namespace database {
namespace {

using testing::ManagerRef;
using testing::TestHost;

class ObjectIoTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        manager->SetLanguage(0x0409);
        path = testing::AddUserDatabase(host, manager.manager, "Mine.mdb", 5);
        db = DBRef<CZDBDatabase>::Adopt(manager->GetDatabase(5, false));
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->AddRoot(root, 7, "Things", nullptr, nullptr));
        ASSERT_TRUE(db->AddObjectLinked(object, root, "Chair", nullptr, nullptr));
    }

    std::int64_t Count(const std::string& statement) {
        std::string error;
        auto raw = sql::Database::Open(path, {}, &error);
        return raw ? raw->QueryLong(statement).value_or(-1) : -1;
    }

    // Every string holds as many uses as rows name it.
    void ExpectUseCountsAddUp() {
        EXPECT_EQ(Count("SELECT COUNT(*) FROM tStrings s WHERE s.use <> "
                        "(SELECT COUNT(*) FROM tHier WHERE Name=s.ID) + "
                        "(SELECT COUNT(*) FROM tObj WHERE Name=s.ID) + "
                        "(SELECT COUNT(*) FROM tChunkStrRef WHERE StringID=s.ID) + "
                        "(SELECT COUNT(*) FROM tInfo WHERE Name=s.ID)"),
                  0);
    }

    TestHost host;
    ManagerRef manager{host};
    std::filesystem::path path;
    DBRef<CZDBDatabase> db;
    DBObjID root, object;
};

TEST_F(ObjectIoTest, ChunksRecordTheirStringsAndMaterials) {
    DBObjID texture;
    ASSERT_TRUE(db->AddObjectLinked(texture, root, "Grain", nullptr, nullptr));
    const std::vector<std::uint8_t> image = {9, 8, 7};
    ASSERT_TRUE(db->WriteChunk(texture, 1, image));
    HierObjInfoItem textureInfo;
    ASSERT_TRUE(db->GetItemInfoNoPreview(texture, textureInfo));
    zoruvis::zvhMaterialWrapper material(0.1f, 0.2f, 0.3f, 1.0f);

    std::uint32_t oak = 0, reference = 0;
    {
        CZDBSaver saver(*db, object);
        oak = saver.AddString("oak");
        EXPECT_EQ(saver.AddTextureName("oak"), oak);
        EXPECT_EQ(saver.AddString(""), 0u);
        EXPECT_EQ(saver.AddMaterial(material.Get()), 1u);
        EXPECT_EQ(saver.AddMaterial(material.Get()), 1u);
        EXPECT_EQ(saver.AddMaterial(nullptr), 0u);
        ASSERT_TRUE(saver.WriteChunk(1, std::vector<std::uint8_t>{1, 2}));
        reference = saver.AddString(FormatDBObjectReference(textureInfo));
        ASSERT_TRUE(saver.WriteChunk(3, std::vector<std::uint8_t>{3}));
        EXPECT_TRUE(saver.SaveMaterialChunk());
        EXPECT_TRUE(saver.SaveMaterialChunk());  // nothing left to save
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tChunkStrRef"), 2);
    EXPECT_EQ(Count("SELECT use FROM tStrings WHERE en='oak'"), 1);
    EXPECT_TRUE(db->HasChunk(object, 2));
    ExpectUseCountsAddUp();

    CZDBLoader loader(*db, object);
    std::string text;
    ASSERT_TRUE(loader.GetStringCopy(oak, text));
    EXPECT_EQ(text, "oak");
    EXPECT_FALSE(loader.GetStringCopy(4242, text));
    EXPECT_TRUE(text.empty());
    Material_* read = nullptr;
    ASSERT_TRUE(loader.GetMaterial(1, read));
    MaterialDesc desc;
    ASSERT_EQ(ZVGetMaterialDesc(read, &desc), base::kOk);
    EXPECT_FLOAT_EQ(desc.colours.diffuse.g, 0.2f);
    EXPECT_FALSE(loader.GetMaterial(0, read));
    EXPECT_FALSE(loader.GetMaterial(2, read));
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(loader.LoadReferencedData(reference, text, data));
    EXPECT_EQ(data, image);

    // A chunk written again without strings gives back those of its old content.
    {
        CZDBSaver saver(*db, object);
        ASSERT_TRUE(saver.WriteChunk(1, std::vector<std::uint8_t>{4}));
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tStrings WHERE en='oak'"), 0);
    ExpectUseCountsAddUp();
}

TEST_F(ObjectIoTest, AStoredMaterialFindsItsTextureInAFolderWindows1252CannotName) {
    const auto folder =
        host.folder() / "\xD0\x9C\xD0\xBE\xD0\xB4\xD0\xB5\xD0\xBB\xD1\x8C";  // "Модель"
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "wood.png").string();
    const auto png = image::Encode(image::Bitmap(4, 4, 0xFF884422), image::ImageFormat::Png);
    ASSERT_TRUE(png.ok());
    ASSERT_TRUE(base::WriteFileAtomically(file, *png));
    zoruvis::zvhTextureWrapper texture;
    ASSERT_EQ(ZVCreateTextureFromFile(file.c_str(), nullptr, texture.GetAddress()), base::kOk);
    zoruvis::zvhMaterialWrapper material(1.0f, 1.0f, 1.0f, 1.0f);
    ASSERT_EQ(ZVSetMaterialTexture(material.Get(), 0, texture.Get()), base::kOk);
    MaterialDesc written;
    ASSERT_EQ(ZVGetMaterialDesc(material.Get(), &written), base::kOk);
    ASSERT_TRUE(written.baseTextureName);
    {
        CZDBSaver saver(*db, object);
        EXPECT_EQ(saver.AddMaterial(material.Get()), 1u);
        ASSERT_TRUE(saver.WriteChunk(1, std::vector<std::uint8_t>{1}));
        ASSERT_TRUE(saver.SaveMaterialChunk());
    }
    texture.Release();
    material.Release();

    CZDBLoader loader(*db, object);
    Material_* read = nullptr;
    ASSERT_TRUE(loader.GetMaterial(1, read));
    MaterialDesc desc;
    ASSERT_EQ(ZVGetMaterialDesc(read, &desc), base::kOk);
    EXPECT_EQ(desc.baseTextureName, written.baseTextureName);
    Texture_* found = nullptr;
    ASSERT_EQ(ZVGetMaterialTexture(read, 0, &found), base::kOk);
    EXPECT_NE(found, nullptr) << "the texture is loaded from its file";
    ZVReleaseTexture(&found);
}

TEST_F(ObjectIoTest, RefusedWritesKeepNoUses) {
    {
        // An object of a database that is not this one is refused.
        CZDBSaver saver(*db, {77, object.ID, kObjectKind});
        saver.AddString("lost");
        EXPECT_FALSE(saver.WriteChunk(1, std::vector<std::uint8_t>{1}));
        saver.AddString("never written");
    }
    ExpectUseCountsAddUp();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM tChunkStrRef"), 0);

    // Without chunk 2 there are no materials.
    CZDBLoader loader(*db, object);
    Material_* read = nullptr;
    EXPECT_FALSE(loader.GetMaterial(1, read));
}

}  // namespace
}  // namespace database
