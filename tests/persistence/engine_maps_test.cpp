#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "container_test_util.h"
#include "engine/engine_fixture.h"
#include "engine/geometry/model_info.h"
#include "persistence/loader.h"
#include "persistence/material_services.h"
#include "persistence/saver.h"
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

}  // namespace
}  // namespace persistence
