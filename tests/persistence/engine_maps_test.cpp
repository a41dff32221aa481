#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "container_test_util.h"
#include "engine/engine_fixture.h"
#include "engine/geometry/model_info.h"
#include "persistence/default_material.h"
#include "persistence/engine_starter.h"
#include "persistence/interface_wrappers.h"
#include "persistence/loader.h"
#include "persistence/material_services.h"
#include "persistence/saver.h"
#include "platform/base/text_encoding.h"
#include "platform/image/codec.h"

// Qt last: its keyword macros must not reach the headers above.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace persistence {
namespace {

using testing::Bytes;
using testing::Container;
using testing::Loaded;

const std::string kModel = "/usr/share/assimp/models/3DS/test1.3ds";

std::vector<std::uint8_t> Save(const std::function<void(CzoSaver&)>& fill) {
    CzoStorageMem storage;
    CzoSaver saver(storage, {}, 0, 0);
    fill(saver);
    EXPECT_TRUE(saver.WriteFile(true));
    return storage.TakeBytes();
}

std::pair<std::uint32_t, std::uint32_t> SizeOf(Texture_* texture) {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ZVGetTextureSize(texture, &width, &height);
    return {width, height};
}

std::vector<std::uint32_t> Words(const std::vector<std::uint8_t>& bytes, std::size_t count) {
    std::vector<std::uint32_t> words(count);
    std::memcpy(words.data(), bytes.data(), std::min(bytes.size(), count * 4));
    return words;
}

using EngineMapsTest = EngineTest;

TEST(EngineStarter, StartsForItsScopeAndNests) {
    ASSERT_EQ(CurrentRoot(), nullptr);
    {
        CZVStarter outer(false, false, 0);
        EXPECT_EQ(outer.result(), base::kOk);
        {
            CZVStarter inner(true, true, 4);
            EXPECT_EQ(inner.result(), base::kOk);
        }
        EXPECT_NE(CurrentRoot(), nullptr);
    }
    EXPECT_EQ(CurrentRoot(), nullptr);
}

TEST_F(EngineMapsTest, StylesMaterialsTexturesFilesAndModelsSurviveARoundTrip) {
    const auto texturePath = std::filesystem::path(::testing::TempDir()) / "zr_maps_grain.png";
    {
        const auto png = image::Encode(image::Bitmap(8, 4, 0xFF996633), image::ImageFormat::Png);
        std::ofstream(texturePath, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()),
                   static_cast<std::streamsize>(png->size()));
    }
    MaterialDesc desc;
    InitMaterialDesc(desc);
    desc.colours.diffuse = {0.2f, 0.4f, 0.6f, 1.0f};
    desc.baseTextureName = texturePath.string();
    zoruvis::zvhMaterialWrapper material(desc);
    ASSERT_TRUE(material.IsValid());
    zoruvis::zvhTextureWrapper texture(texturePath.c_str(), nullptr);
    ASSERT_TRUE(texture.IsValid());
    zopLine line;
    line.color = 0xFF102030;
    line.width = 2.5f;
    const std::vector<std::uint8_t> body = {1, 2, 3};

    std::uint16_t lineId = 0;
    std::uint32_t fileChunk = 0;
    const auto bytes = Save([&](CzoSaver& saver) {
        lineId = saver.GetLineID(line);
        EXPECT_EQ(saver.GetMaterialID(material), 1u);
        EXPECT_EQ(saver.AddMaterial(material.Get()), 1u);
        EXPECT_EQ(saver.GetMaterialID(zoruvis::zvhMaterialWrapper()), 0u);
        EXPECT_EQ(saver.GetTextureID(texture), 0u);
        fileChunk = saver.AddFileChunk("TEX\\GRAIN.PNG", std::span<const std::uint8_t>(body));
        EXPECT_EQ(saver.GetModelLoadRefNameID(kModel), saver.GetStringID(kModel));
        EXPECT_EQ(saver.GetModelLoadRefNameID("missing.3ds"), saver.GetStringID("missing.3ds"));
        EXPECT_EQ(saver.GetModelLoadRefExID(zoruvis::ModelLoadRefEx(kModel, nullptr)), 0u);
    });

    Loaded loaded(bytes);
    ASSERT_TRUE(loaded.loader.Load());
    EXPECT_EQ(loaded.loader.GetLine(lineId), line);
    EXPECT_EQ(loaded.loader.GetChunkCopy(fileChunk)->bytes, body);

    // One material record: {16 + T, 16, 1, T}, then {12 + n, 12, n} and the blob.
    const auto materials = loaded.loader.ReadChunk(16);
    ASSERT_TRUE(materials);
    const auto head = Words(*materials, 7);
    EXPECT_EQ(head[0], materials->size());
    EXPECT_EQ(head[1], 16u);
    EXPECT_EQ(head[2], 1u);
    EXPECT_EQ(head[3], materials->size() - 16);
    EXPECT_EQ(head[5], 12u);
    EXPECT_EQ(head[4], head[6] + 12);

    zoruvis::zvhMaterialWrapper read;
    ASSERT_TRUE(loaded.loader.GetMaterialWrapper(1, read));
    MaterialDesc readDesc;
    ASSERT_EQ(ZVGetMaterialDesc(read.Get(), &readDesc), base::kOk);
    EXPECT_EQ(readDesc.colours.diffuse, desc.colours.diffuse);
    Texture_* base = nullptr;
    ASSERT_EQ(ZVGetMaterialTexture(read.Get(), 0, &base), base::kOk);
    EXPECT_EQ(SizeOf(base), std::make_pair(8u, 4u));
    ZVReleaseTexture(&base);
    // Id 0 is no material; an unknown id answers the grey default.
    EXPECT_FALSE(loaded.loader.GetMaterialWrapper(0, read));
    Material_* fallback = nullptr;
    ASSERT_TRUE(loaded.loader.GetMaterial(9, fallback));
    ASSERT_EQ(ZVGetMaterialDesc(fallback, &readDesc), base::kOk);
    EXPECT_FLOAT_EQ(readDesc.colours.diffuse.r, 0.66f);

    EXPECT_EQ(SizeOf(loaded.loader.GetTexture(0).Get()), std::make_pair(8u, 4u));
    EXPECT_FALSE(loaded.loader.GetTexture(1).IsValid());

    // The model that loaded stores the engine's names; the missing one its name three times.
    const auto plain = loaded.loader.ReadChunk(21);
    ASSERT_TRUE(plain);
    const auto records = Words(*plain, 11);
    EXPECT_EQ(records[2], 2u);
    EXPECT_EQ(loaded.loader.GetStringById(records[5]), kModel);
    EXPECT_EQ(loaded.loader.GetStringById(records[8]), "missing.3ds");
    EXPECT_EQ(records[9], records[8]);
    EXPECT_EQ(records[10], records[8]);
    const zoruvis::ModelLoadRef& model = loaded.loader.GetModelLoadRef(0);
    EXPECT_EQ(model.name, kModel);
    EXPECT_TRUE(model.model.IsValid());
    EXPECT_FALSE(loaded.loader.GetModelLoadRef(1).model.IsValid());
    EXPECT_TRUE(loaded.loader.GetModelLoadRef(7).name.empty());

    const zoruvis::ModelLoadRefEx& extended = loaded.loader.GetModelLoadRefEx(0);
    ModelInfo info;
    ASSERT_EQ(ZVGetModelInfo(extended.model.Get(), &info, nullptr), base::kOk);
    EXPECT_EQ(extended.vector.x, info.max.x - info.min.x);
    EXPECT_EQ(extended.vector.z, info.max.z - info.min.z);
    EXPECT_TRUE(extended.flag3 && extended.flag4 && !extended.flag0);
    std::filesystem::remove(texturePath);
}

// A plain reference to a model that loaded stores the two names the engine keeps for it (in their
// upper-cased stored form) beside the name it was made with.
TEST_F(EngineMapsTest, APlainReferenceStoresTheNamesTheEngineLoadedItsModelUnder) {
    const std::string stored = base::AsciiUpper(kModel);
    const zoruvis::ModelLoadRef ref(kModel, 1, 1, nullptr);
    ASSERT_TRUE(ref.model.IsValid());
    EXPECT_EQ(ref.GetRequestName(), stored);
    EXPECT_EQ(ref.GetResolvedName(), stored);

    const auto bytes = Save([&](CzoSaver& saver) { saver.GetModelLoadRefNameID(kModel); });
    Loaded loaded(bytes);
    ASSERT_TRUE(loaded.loader.Load());
    const auto plain = loaded.loader.ReadChunk(21);
    ASSERT_TRUE(plain);
    const auto records = Words(*plain, 8);
    EXPECT_EQ(loaded.loader.GetStringById(records[5]), kModel);
    EXPECT_EQ(loaded.loader.GetStringById(records[6]), stored);
    EXPECT_EQ(loaded.loader.GetStringById(records[7]), stored);
}

TEST_F(EngineMapsTest, ModelReferencesShareIdsByNameThenVectorAndFlags) {
    auto plain = [](const char* name, std::uint8_t useCache) {
        zoruvis::ModelLoadRef ref;
        ref.name = name;
        ref.useCache = useCache;
        return ref;
    };
    auto extended = [](const char* name, float x, std::uint8_t flag3) {
        zoruvis::ModelLoadRefEx ref;
        ref.name = name;
        ref.vector.x = x;
        ref.flag3 = flag3;
        return ref;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CzoStorageMem storage;
    CzoSaver saver(storage, {}, 0, 0);
    EXPECT_EQ(saver.GetModelLoadRefID(plain("chair.3ds", 1)), 0u);
    EXPECT_EQ(saver.GetModelLoadRefID(plain("chair.3ds", 0)), 0u);
    EXPECT_EQ(saver.GetModelLoadRefID(plain("CHAIR.3DS", 1)), 1u);
    EXPECT_EQ(saver.GetModelLoadRefExID(extended("chair.3ds", 1, 1)), 0u);
    EXPECT_EQ(saver.GetModelLoadRefExID(extended("chair.3ds", 1, 0)), 1u);
    EXPECT_EQ(saver.GetModelLoadRefExID(extended("chair.3ds", 2, 1)), 2u);
    EXPECT_EQ(saver.GetModelLoadRefExID(extended("chair.3ds", nan, 1)), 3u);
    EXPECT_EQ(saver.GetModelLoadRefExID(extended("chair.3ds", nan, 1)), 3u);
    EXPECT_EQ(saver.GetModelLoadRefExID(extended("chair.3ds", 1, 1)), 0u);

    // An extended record with flags 5 reads back with flags 0 and 4 set and flag 3 clear; a
    // query reads the names without loading.
    Bytes strings;
    strings.Words({20, 12, 1}).Text("missing.3ds").Zeros(1);
    Bytes refs;
    refs.Words({40, 20, 1, 20, 40, 100}).Words({0x40000000, 0, 0x3F800000, 5});
    Loaded loaded(Container({{1, strings.get()}, {20, refs.get()}}));
    ASSERT_TRUE(loaded.loader.Load());
    const zoruvis::ModelLoadRefEx& read = loaded.loader.GetModelLoadRefEx(0);
    EXPECT_EQ(read.name, "missing.3ds");
    EXPECT_TRUE(read.flag0 && read.flag4 && !read.flag3);
    EXPECT_EQ(read.vector.x, 2.0f);
    EXPECT_EQ(read.vector.z, 1.0f);
    CModelLoadRefExIDQuery query;
    ASSERT_TRUE(query.LoadIdMapFromChunk(loaded.loader, 20));
    EXPECT_EQ(query.Get(0).name, "missing.3ds");
    EXPECT_EQ(query.Get(0).vector.x, 1.0f);
}

TEST_F(EngineMapsTest, TexturesFromImagesAndTheirTexts) {
    image::Bitmap image(6, 3, 0xFF336699);
    image.pixels[0] = 0x80336699;
    for (const bool ownFormat : {true, false}) {
        zoruvis::zvhTextureWrapper texture;
        ASSERT_EQ(zoruvis::CreateTextureFromImage(image, ownFormat, texture), base::kOk);
        EXPECT_EQ(SizeOf(texture.Get()), std::make_pair(6u, 3u));
        image::Bitmap read;
        ASSERT_EQ(ZVGetTextureImage(texture.Get(), &read), base::kOk);
        EXPECT_EQ(read.pixels[0] >> 24, 0x80u) << ownFormat;
        EXPECT_FALSE(zoruvis::IsTextureWriteProtected(texture));
        ZVSetTextureWriteProtect(texture.Get(), 1);
        EXPECT_TRUE(zoruvis::IsTextureWriteProtected(texture));
        std::string text;
        EXPECT_FALSE(zoruvis::GetExtInfoString(texture, text));
        ASSERT_TRUE(zoruvis::SetExtInfoString(texture, "bark"));
        ASSERT_TRUE(zoruvis::GetExtInfoString(texture, text));
        EXPECT_EQ(text, "bark");
    }
    zoruvis::zvhTextureWrapper none;
    EXPECT_EQ(zoruvis::CreateTextureFromImage(image::Bitmap(), true, none), base::kFail);
}

// Ids are 16-bit and 0 is no material: the 65,536th material has no id.
TEST_F(EngineMapsTest, AFullMaterialMapFailsTheSave) {
    CzoStorageMem storage;
    CzoSaver saver(storage, {}, 0, 0);
    std::vector<zoruvis::zvhMaterialWrapper> held;
    held.reserve(65536);
    for (int i = 0; i < 65535; ++i) {
        held.emplace_back(0.5f, 0.5f, 0.5f, 1.0f);
        ASSERT_EQ(saver.GetMaterialID(held.back()), i + 1);
    }
    held.emplace_back(0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(saver.GetMaterialID(held.back()), 0u);
    EXPECT_FALSE(saver.WriteFile(true));
}

TEST_F(EngineMapsTest, AMaterialAndItsTextSurviveTheClipboard) {
    int argc = 1;
    char name[] = "persistence_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    zoruvis::zvhMaterialWrapper material = zoruvis::MakeColorMaterial(0.25f, 0.5f, 0.75f);
    ASSERT_TRUE(zoruvis::SetExtInfoString(material, "Oak, oiled"));
    ASSERT_TRUE(zoruvis::CopyMaterialToClipboard(material));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Oak, oiled");
    zoruvis::zvhMaterialWrapper pasted = zoruvis::PasteMaterialFromClipboard();
    ASSERT_TRUE(pasted.IsValid());
    EXPECT_NE(pasted.Get(), material.Get());
    EXPECT_TRUE(zoruvis::MaterialMatchesBlob(pasted, *zoruvis::MaterialToBlob(material)));
    EXPECT_EQ(zoruvis::GetExtInfoStringValue(pasted), "Oak, oiled");

    // A long text is cut to 1023 bytes, never inside a character.
    const std::string longText = std::string(1022, 'a') + "\xC3\xA9 end";
    ASSERT_TRUE(zoruvis::SetExtInfoString(material, longText));
    ASSERT_TRUE(zoruvis::CopyMaterialToClipboard(material));
    EXPECT_EQ(zoruvis::GetExtInfoStringValue(zoruvis::PasteMaterialFromClipboard()),
              std::string(1022, 'a'));

    // Without a text only the material goes; text alone is no material.
    zoruvis::zvhMaterialWrapper plain = zoruvis::MakeDefaultMaterial();
    ASSERT_TRUE(zoruvis::CopyMaterialToClipboard(plain));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasText());
    std::string text;
    EXPECT_FALSE(zoruvis::GetExtInfoString(zoruvis::PasteMaterialFromClipboard(), text));
    QGuiApplication::clipboard()->setText("just text");
    EXPECT_FALSE(zoruvis::PasteMaterialFromClipboard().IsValid());
    EXPECT_FALSE(zoruvis::CopyMaterialToClipboard(zoruvis::zvhMaterialWrapper()));

    // A unique copy is a material of its own with the same description.
    zoruvis::zvhMaterialWrapper shared = material;
    ASSERT_TRUE(zoruvis::MakeMaterialUnique(shared));
    EXPECT_NE(shared.Get(), material.Get());
    EXPECT_TRUE(zoruvis::MaterialMatchesBlob(shared, *zoruvis::MaterialToBlob(material)));
    EXPECT_FALSE(zoruvis::MaterialMatchesBlob(plain, *zoruvis::MaterialToBlob(material)));
}

TEST_F(EngineMapsTest, EveryLoaderAnswersOneSharedDefaultMaterial) {
    Loaded first(Container({}));
    Loaded second(Container({}));
    ASSERT_TRUE(first.loader.Load() && second.loader.Load());
    Material_* a = nullptr;
    Material_* b = nullptr;
    ASSERT_TRUE(first.loader.GetMaterial(3, a));
    ASSERT_TRUE(second.loader.GetMaterial(1, b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, DefaultMapMaterial().Get());
    MaterialDesc desc;
    ASSERT_EQ(ZVGetMaterialDesc(a, &desc), base::kOk);
    EXPECT_EQ(desc.colours.diffuse, (ColourF{0.66f, 0.66f, 0.66f, 1.0f}));

    // The cleaner registers with the application when there is one, and releases its material.
    static std::vector<IPreAppExitCleaner*> registered;
    registered.clear();
    {
        CStdMatCleaner unregistered(zoruvis::MakeDefaultMaterial());
        EXPECT_FALSE(unregistered.registered());
    }
    SetExitCleanerRegistrar([](IPreAppExitCleaner* cleaner) { registered.push_back(cleaner); });
    CStdMatCleaner cleaner(zoruvis::MakeDefaultMaterial());
    SetExitCleanerRegistrar(nullptr);
    EXPECT_TRUE(cleaner.registered());
    EXPECT_EQ(registered, std::vector<IPreAppExitCleaner*>{&cleaner});
    ASSERT_TRUE(cleaner.material().IsValid());
    registered.front()->CleanUpBeforeExit();
    EXPECT_FALSE(cleaner.material().IsValid());
}

TEST_F(EngineMapsTest, ListenersHearEveryRecordOnBothSides) {
    struct Heard : IzoRecordListener<zoruvis::zvhMaterialWrapper>,
                   IzoRecordListener<TextureKey>,
                   IzoRecordListener<zoruvis::ModelLoadRef> {
        std::vector<Material_*> materials;
        std::vector<Texture_*> textures;
        std::vector<std::string> models;
        void OnRecordAdded(const zoruvis::zvhMaterialWrapper& m) override {
            materials.push_back(m.Get());
        }
        void OnRecordAdded(const TextureKey& t) override { textures.push_back(t.texture.Get()); }
        void OnRecordAdded(const zoruvis::ModelLoadRef& r) override { models.push_back(r.name); }
    };
    const zoruvis::zvhMaterialWrapper red = zoruvis::MakeColorMaterial(1, 0, 0);
    const zoruvis::zvhMaterialWrapper blue = zoruvis::MakeColorMaterial(0, 0, 1);
    Heard saved;
    const auto bytes = Save([&](CzoSaver& saver) {
        saver.materials().SetListener(&saved);
        saver.textures().SetListener(&saved);
        saver.modelRefs().SetListener(&saved);
        saver.GetMaterialID(red);
        saver.GetMaterialID(blue);
        saver.GetMaterialID(red);
        saver.GetTextureID(zoruvis::zvhTextureWrapper());
        saver.GetModelLoadRefNameID("missing.3ds");
        saver.GetModelLoadRefNameID("missing.3ds");
    });
    EXPECT_EQ(saved.materials, (std::vector<Material_*>{red.Get(), blue.Get()}));
    EXPECT_EQ(saved.textures, std::vector<Texture_*>{nullptr});
    EXPECT_EQ(saved.models, std::vector<std::string>{"missing.3ds"});

    Heard loadedHeard;
    Loaded loaded(bytes);
    loaded.loader.materials().SetListener(&loadedHeard);
    loaded.loader.textures().SetListener(&loadedHeard);
    loaded.loader.modelRefs().SetListener(&loadedHeard);
    ASSERT_TRUE(loaded.loader.Load());
    ASSERT_EQ(loadedHeard.materials.size(), 2u);
    EXPECT_EQ(loadedHeard.materials[1], loaded.loader.materials().GetMaterial(2));
    EXPECT_EQ(loadedHeard.textures, std::vector<Texture_*>{nullptr});
    EXPECT_EQ(loadedHeard.models, std::vector<std::string>{"missing.3ds"});
}

// A root saver and loader that keep their own strings and materials, as the database's do.
struct RootSaver final : CZORUSaverInterface {
    std::vector<std::string> strings;
    std::vector<Material_*> materials;
    std::uint32_t AddString(std::string_view text) override {
        strings.emplace_back(text);
        return static_cast<std::uint32_t>(strings.size()) + 500;
    }
    std::uint16_t AddMaterial(Material_* material) override {
        materials.push_back(material);
        return static_cast<std::uint16_t>(materials.size() + 40);
    }
    std::uint32_t AddModelLoadRefName(std::string_view name) override { return AddString(name); }
    std::uint32_t AddTextureName(std::string_view name) override { return AddString(name); }
    std::uint32_t AddStringEx(std::string_view text, std::uint32_t) override {
        return AddString(text);
    }
    std::uint32_t AddBlobReference(std::string_view name, bool*) override {
        return AddString(name);
    }
    std::uint32_t QueryBlobReference(std::uint32_t a, std::uint32_t, std::uint32_t) override {
        return a * 2;
    }
    bool Finish() override { return false; }
};

struct RootLoader final : CZORULoaderInterface {
    bool GetStringCopy(std::uint32_t id, std::string& out) override {
        if (id != 7) {
            return false;
        }
        out = "seven";
        return true;
    }
    bool GetMaterial(std::uint32_t, Material_*& out) override {
        out = nullptr;
        return false;
    }
    bool ResolveString(std::uint32_t, std::string&, std::uint32_t, std::uint32_t) override {
        return false;
    }
    bool ResolveReference(std::uint32_t a, std::uint32_t b) override { return a == b; }
};

TEST_F(EngineMapsTest, WrappersPassOnlyTheRootOperationsOn) {
    RootSaver root;
    CzoSaverWrapper saver(root);
    const zoruvis::zvhMaterialWrapper grey = zoruvis::MakeDefaultMaterial();
    EXPECT_EQ(saver.AddString("a"), 501u);
    EXPECT_EQ(saver.AddBlobReference("b", nullptr), 502u);
    EXPECT_EQ(saver.QueryBlobReference(21, 0, 0), 42u);
    EXPECT_EQ(saver.GetMaterialID(grey), 41u);
    EXPECT_EQ(root.materials, std::vector<Material_*>{grey.Get()});
    EXPECT_TRUE(saver.Finish());
    // Nothing else reaches the root saver, and nothing claims to have been done.
    EXPECT_EQ(saver.GetStringID("c"), 0u);
    EXPECT_EQ(saver.GetTextureNameID("d.png"), 0u);
    EXPECT_EQ(saver.NewChunk(5), nullptr);
    EXPECT_FALSE(saver.AddChunk(5, std::vector<std::uint8_t>{1}));
    EXPECT_FALSE(saver.WriteFile(true));
    EXPECT_EQ(root.strings, (std::vector<std::string>{"a", "b"}));

    RootLoader rootLoader;
    CzoLoaderWrapper loader(rootLoader);
    EXPECT_EQ(loader.GetStringById(7), "seven");
    EXPECT_EQ(loader.GetStringById(8), "");
    EXPECT_TRUE(loader.ResolveReference(3, 3));
    EXPECT_FALSE(loader.LoadIdMaps(false));
    EXPECT_EQ(loader.GetLine(0), zopLine());
    EXPECT_FALSE(loader.GetBlob(1));

    // The material map travels through them as one block.
    CZVHCMaterialID saved;
    saved.GetMaterialID(zoruvis::MakeColorMaterial(0.1f, 0.2f, 0.3f));
    const auto block = saved.SaveWithWrapper(root);
    ASSERT_TRUE(block);
    CZVHCMaterialID read;
    ASSERT_TRUE(read.LoadWithWrapper(rootLoader, *block));
    EXPECT_TRUE(read.loadAttempted() && read.chunkFound());
    MaterialDesc desc;
    ASSERT_EQ(ZVGetMaterialDesc(read.GetMaterial(1), &desc), base::kOk);
    EXPECT_FLOAT_EQ(desc.colours.diffuse.g, 0.2f);
}

}  // namespace
}  // namespace persistence
