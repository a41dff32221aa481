#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/resources/material.h"
#include "engine/resources/material_blob.h"
#include "engine/resources/texture.h"
#include "engine_fixture.h"
#include "platform/gfx/device.h"

namespace {

Texture_* Colour(std::uint32_t bgr, const char* name = nullptr) {
    Texture_* texture = nullptr;
    EXPECT_EQ(ZVCreateTextureFromLoaderData(bgr, &texture, name), base::kOk);
    return texture;
}

MaterialDesc Described(float power) {
    MaterialDesc desc;
    InitMaterialDesc(desc);
    desc.colours.diffuse = {0.2f, 0.4f, 0.6f, 1.0f};
    desc.colours.power = power;
    return desc;
}

TEST_F(EngineTest, ATextureWhitensTheDiffuseUnlessTheColourIsKept) {
    Material_* material = nullptr;
    ASSERT_EQ(ZVCreateMaterial(0.2f, 0.4f, 0.6f, 1, &material), base::kOk);
    Texture_* texture = Colour(0xFFFFFF);
    ASSERT_EQ(ZVSetMaterialTexture(material, kSlotBaseTexture, texture), base::kOk);
    EXPECT_EQ(material->colours.diffuse, (ColourF{1, 1, 1, 1}));
    ZVSetMaterialTexture(material, kSlotBaseTexture, nullptr);
    EXPECT_EQ(material->colours.diffuse, (ColourF{0.2f, 0.4f, 0.6f, 1}));
    material->flags |= material_flag::kKeepColour;
    ZVSetMaterialTexture(material, kSlotBaseTexture, texture);
    EXPECT_EQ(material->colours.diffuse, (ColourF{0.2f, 0.4f, 0.6f, 1}));

    Texture_* out = nullptr;
    EXPECT_EQ(ZVGetMaterialTexture(material, kSlotBaseTexture, &out), base::kOk);
    EXPECT_EQ(out, texture);
    ZVReleaseTexture(&out);
    EXPECT_EQ(ZVGetMaterialTexture(material, 4, &out), base::kOk);
    EXPECT_EQ(out, nullptr);
    ZVReleaseTexture(&texture);
    ZVReleaseMaterial(&material);
}

TEST_F(EngineTest, DescriptionsBecomeMaterialsByTheirRules) {
    struct Case {
        float power, expected;
    };
    for (const Case c : {Case{0.5f, 5.0f}, Case{0, 0}, Case{1.0f, 1.0f}}) {
        const MaterialDesc desc = Described(c.power);
        Material_* material = nullptr;
        ASSERT_EQ(ZVCreateMaterialFromDesc(&desc, &material), base::kOk);
        EXPECT_EQ(material->colours.power, c.expected) << c.power;
        ZVReleaseMaterial(&material);
    }
    MaterialDesc desc = Described(10);
    desc.hasBaseTransform = true;
    desc.baseTransform.animated = true;
    desc.baseTransform.effectIndex = 7;  // beyond the three effects
    desc.noDefault = true;
    desc.transparent = true;
    desc.colours.diffuse.a = 0.5f;
    Material_* material = nullptr;
    ASSERT_EQ(ZVCreateMaterialFromDesc(&desc, &material), base::kOk);
    EXPECT_EQ(material->baseTransform->effectIndex, 0u);
    EXPECT_FALSE(material->defaultOn);
    EXPECT_EQ(material->colours.diffuse.a, 1.0f);  // transparency draws through the factor
    MaterialDesc* back = nullptr;
    ASSERT_EQ(ZVCreateMaterialDesc(material, &back), base::kOk);
    EXPECT_TRUE(back->noDefault);
    EXPECT_TRUE(back->hasBaseTransform);
    EXPECT_EQ(back->colours.diffuse.a, 0.5f);  // the own colour
    ZVFreeMaterialDesc(&back);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(ZVFreeMaterialDesc(&back), base::kOk);
    EXPECT_EQ(ZVFreeMaterialDesc(nullptr), base::kInvalidArg);
    ZVReleaseMaterial(&material);

    std::uint32_t count = 0;
    EXPECT_EQ(ZVGetTexEffectCount(&count), base::kOk);
    EXPECT_EQ(count, 3u);
    std::uint32_t parameters = 9;
    const float* defaults = reinterpret_cast<const float*>(1);
    EXPECT_EQ(ZVGetTexEffectInfo(3, &parameters, &defaults, nullptr, nullptr), base::kFail);
    EXPECT_EQ(parameters, 0u);
    EXPECT_EQ(defaults, nullptr);
}

TEST_F(EngineTest, ComparisonLooksAtWhatIsDrawn) {
    Material_* a = nullptr;
    Material_* b = nullptr;
    ZVCreateMaterial(1, 0, 0, 1, &a);
    ZVCreateMaterial(1, 0, 0, 1, &b);
    b->colours.specular.a = 0.5f;  // alphas of specular, ambient and emissive do not count
    std::uint8_t same = 0;
    EXPECT_EQ(ZVCompareMaterials(a, b, &same), base::kOk);
    EXPECT_EQ(same, 1);

    // A texture never equals its absence, nor do two different nameless textures.
    Texture_* first = Colour(0xFF);
    Texture_* second = Colour(0xFF);
    a->SetBaseTexture(first, false);
    ZVCompareMaterials(a, b, &same);
    EXPECT_EQ(same, 0);
    ZVCompareMaterials(b, a, &same);
    EXPECT_EQ(same, 0);
    b->SetBaseTexture(second, false);
    ZVCompareMaterials(a, b, &same);
    EXPECT_EQ(same, 0);
    // Textures of one name are the same texture.
    Texture_* named = Colour(0xFF, "RED");
    a->SetBaseTexture(named, false);
    b->SetBaseTexture(named, false);
    ZVCompareMaterials(a, b, &same);
    EXPECT_EQ(same, 1);
    EXPECT_EQ(ZVCompareMaterials(a, nullptr, &same), base::kOk);
    EXPECT_EQ(same, 0);
    for (Texture_** texture : {&first, &second, &named}) {
        ZVReleaseTexture(texture);
    }
    ZVReleaseMaterial(&a);
    ZVReleaseMaterial(&b);
}

TEST_F(EngineTest, TexelPickingHitsOnlyCutOutTexels) {
    const std::uint32_t pixels[] = {0xFF102030, 0xFE102030};
    TextureLoadParams params;
    params.colourKey = 0;
    Texture_* texture = nullptr;
    ASSERT_EQ(ZVCreateTextureFromPixels(pixels, nullptr, 2, 1, &params, &texture, nullptr),
              base::kOk);
    Material_* material = nullptr;
    ZVCreateMaterial(1, 1, 1, 1, &material);
    material->SetBaseTexture(texture, false);
    const math::Vec2 t0{0.25f, 0.5f}, t1{0.25f, 0.5f}, t2{0.75f, 0.5f};
    EXPECT_FALSE(material->HitTestTexel(0, 0, t0, t1, t2));  // alpha test off
    material->flags |= material_flag::kAlphaTest;
    EXPECT_FALSE(material->HitTestTexel(0, 0, t0, t1, t2));  // u 0.25: alpha 0xFF
    EXPECT_TRUE(material->HitTestTexel(0, 1, t0, t1, t2));   // u 0.75: alpha 0xFE
    ZVReleaseTexture(&texture);
    ZVReleaseMaterial(&material);

    bool outside = false;
    EXPECT_FLOAT_EQ(ApplyAddressMode(1.25f, kAddressWrap, &outside), 0.25f);
    EXPECT_FLOAT_EQ(ApplyAddressMode(1.25f, kAddressMirror, &outside), 0.75f);
    EXPECT_FLOAT_EQ(ApplyAddressMode(-0.5f, kAddressClamp, &outside), 0.0f);
    EXPECT_FLOAT_EQ(ApplyAddressMode(-0.5f, kAddressMirrorOnce, &outside), 0.5f);
    EXPECT_FALSE(outside);
    ApplyAddressMode(1.0f, kAddressBorder, &outside);
    EXPECT_TRUE(outside);
}

TEST_F(EngineTest, AMaterialListStoresEachMaterialOnce) {
    Material_* red = nullptr;
    ZVCreateMaterial(1, 0, 0, 1, &red);
    Texture_* texture = Colour(0xFF, "TEX\\RED.PNG");
    red->SetBaseTexture(texture, false);
    Material_* const entries[] = {red, red, nullptr};
    std::uint8_t* blob = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(ZVMaterialsToBlob(entries, 3, &blob, &size, nullptr), base::kOk);

    const char** names = nullptr;
    std::uint32_t nameCount = 0;
    ASSERT_EQ(ZVGetMaterialsBlobTextureNames(blob, size, &names, &nameCount), base::kOk);
    ASSERT_EQ(nameCount, 1u);
    EXPECT_STREQ(names[0], "TEX\\RED.PNG");
    ZVFreePointerArray(reinterpret_cast<const void***>(&names));

    Material_** read = nullptr;
    std::uint32_t count = 0;
    std::uint32_t consumed = 0;
    ASSERT_EQ(ZVCreateMaterialsFromBlob(blob, size, &read, &count, &consumed), base::kOk);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(consumed, size);
    EXPECT_EQ(read[0], read[1]);
    EXPECT_EQ(read[2], nullptr);
    EXPECT_EQ(read[0]->refCount(), 2);
    EXPECT_EQ(read[0]->baseTexture, texture);  // found again by its name
    std::uint8_t same = 0;
    ZVCompareMaterials(read[0], red, &same);
    EXPECT_EQ(same, 1);
    ZVReleasePartArray(reinterpret_cast<LoadedPart_***>(&read), count);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(ZVReleasePartArray(reinterpret_cast<LoadedPart_***>(&read), 0), base::kInvalidArg);

    // Cut anywhere, the list reads as a failure or as fewer materials, never past its end.
    for (std::uint32_t length = 0; length < size; ++length) {
        std::vector<std::uint8_t> cut(blob, blob + length);
        if (ZVCreateMaterialsFromBlob(cut.data(), length, &read, &count, nullptr) == base::kOk) {
            ZVReleasePartArray(reinterpret_cast<LoadedPart_***>(&read), count);
        }
    }
    ZVFreeBlob(&blob);
    ZVReleaseTexture(&texture);
    ZVReleaseMaterial(&red);
}

TEST_F(EngineTest, AnUnreadableDescriptionInAListIsSteppedOver) {
    Material_* red = nullptr;
    Material_* green = nullptr;
    ZVCreateMaterial(1, 0, 0, 1, &red);
    ZVCreateMaterial(0, 1, 0, 1, &green);
    Material_* const entries[] = {red, green};
    std::uint8_t* blob = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(ZVMaterialsToBlob(entries, 2, &blob, &size, nullptr), base::kOk);
    // Two entries, no names: the first description follows the 36-byte head; a version no
    // reader knows, with its size intact.
    std::vector<std::uint8_t> damaged(blob, blob + size);
    ZVFreeBlob(&blob);
    constexpr std::size_t kFirstDescription = 28 + 2 * 4;
    damaged[kFirstDescription] = 9;

    Material_** read = nullptr;
    std::uint32_t count = 0;
    std::uint32_t consumed = 0;
    ASSERT_EQ(ZVCreateMaterialsFromBlob(damaged.data(), size, &read, &count, &consumed), base::kOk);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(consumed, size);
    std::uint8_t same = 0;
    EXPECT_EQ(read[0], nullptr);
    ASSERT_NE(read[1], nullptr);
    ZVCompareMaterials(read[1], green, &same);
    EXPECT_EQ(same, 1);
    ZVReleasePartArray(reinterpret_cast<LoadedPart_***>(&read), count);
    ZVReleaseMaterial(&green);
    ZVReleaseMaterial(&red);
}

TEST_F(EngineTest, MaterialFilesAreBlobsOrImages) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("zr_mat_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const auto blob = WriteMaterialDescBlob(Described(20));
    std::ofstream(folder / "blue.mat", std::ios::binary)
        .write(reinterpret_cast<const char*>(blob.data()),
               static_cast<std::streamsize>(blob.size()));
    std::ofstream(folder / "junk.mat") << "neither a blob nor an image";
    const std::string directory = folder.string();
    ASSERT_EQ(ZVSetMaterialDirectory(directory.c_str(), 0), base::kOk);

    Material_* material = nullptr;
    ASSERT_EQ(ZVCreateMaterialFromFile("BLUE.MAT", &material), base::kOk);
    EXPECT_EQ(material->colours.power, 20.0f);
    Material_* again = nullptr;
    ASSERT_EQ(ZVCreateMaterialFromFile("blue.mat", &again), base::kOk);
    EXPECT_EQ(again, material);
    ZVReleaseMaterial(&again);
    ZVReleaseMaterial(&material);
    EXPECT_LT(ZVCreateMaterialFromFile("JUNK.MAT", &material), 0);
    EXPECT_EQ(material, nullptr);
    EXPECT_LT(ZVCreateMaterialFromFile("NONE.MAT", &material), 0);
    fs::remove_all(folder);
}

}  // namespace

// A material that names a model loads it through the object loader, and reports its name.
TEST_F(EngineTest, AMaterialLoadsTheModelItNames) {
    const std::string path = std::string(ZR_SOURCE_DIR) + "/samples/courtyard.3ds";
    MaterialDesc desc;
    desc.modelName = path;
    Material_* material = nullptr;
    ASSERT_EQ(ZVCreateMaterialFromDesc(&desc, &material), base::kOk);
    MaterialDesc read;
    ASSERT_EQ(ZVGetMaterialDesc(material, &read), base::kOk);
    ASSERT_TRUE(read.modelName.has_value());
    EXPECT_FALSE(read.modelName->empty());
    ZVReleaseMaterial(&material);

    desc.modelName = path + ".missing";  // a model that does not load leaves the member empty
    ASSERT_EQ(ZVCreateMaterialFromDesc(&desc, &material), base::kOk);
    MaterialDesc none;
    ASSERT_EQ(ZVGetMaterialDesc(material, &none), base::kOk);
    EXPECT_FALSE(none.modelName.has_value() && !none.modelName->empty());
    ZVReleaseMaterial(&material);
}
