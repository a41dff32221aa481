#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/engine_memory.h"
#include "engine/render/light.h"
#include "engine/render/light_blob.h"
#include "engine/zv_api.h"
#include "platform/base/byte_writer.h"
#include "platform/math/matrix.h"

namespace {

void ExpectNear(gfx::Vector3 actual, math::Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(Light, TheDescriptionIsOneHundredFortyEightBytesWithTheDocumentedDefaults) {
    LightDesc desc;
    ASSERT_EQ(ZVInitLightDesc(&desc), base::kOk);
    EXPECT_EQ(ZVInitLightDesc(nullptr), base::kInvalidArg);
    EXPECT_EQ(desc.light.type, gfx::LightType::Point);
    EXPECT_EQ(desc.light.specular, (gfx::ColorValue{0.6f, 0.6f, 0.6f, 1}));
    EXPECT_EQ(desc.light.ambient, (gfx::ColorValue{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(desc.light.range, 50.0f);
    EXPECT_EQ(desc.light.attenuation1, 1.0f);
    EXPECT_EQ(desc.attenuationKind, 4u);
    EXPECT_EQ(desc.flareSize, 30.0f);
    EXPECT_EQ(offsetof(LightDesc, attenuationKind), 108u);
    EXPECT_EQ(offsetof(LightDesc, shadowSharpness), 144u);
}

TEST(Light, PlacementAloneGivesPositionAndDirection) {
    LightDesc desc = DefaultLightDesc();
    desc.light.position = {5, 5, 5};
    desc.light.direction = {1, 0, 0};
    Light_* light = nullptr;
    ASSERT_EQ(ZVCreateLight(&desc, &light), base::kOk);
    LightDesc stored;
    ASSERT_EQ(ZVGetLightDesc(light, &stored), base::kOk);
    ExpectNear(stored.light.position, {0, 0, 0});
    ExpectNear(stored.light.direction, {0, 0, -1});

    const math::Mat4 placement = ComputeLightOrientation({1, 2, 3}, {0, 3, 0});
    ASSERT_EQ(ZVSetLightTransform(light, &placement), base::kOk);
    ASSERT_EQ(ZVGetLightDesc(light, &stored), base::kOk);
    ExpectNear(stored.light.position, {1, 2, 3});
    ExpectNear(stored.light.direction, {0, 1, 0});
    math::Mat4 back;
    ASSERT_EQ(ZVGetLightTransform(light, &back), base::kOk);
    EXPECT_EQ(back, placement);
    ZVReleaseLight(&light);
    EXPECT_EQ(light, nullptr);
    EXPECT_EQ(ZVReleaseLight(&light), base::kOk);
    EXPECT_EQ(ZVReleaseLight(nullptr), base::kInvalidArg);
}

TEST(Light, AttenuationPresetsOverwriteTheTermsAndOtherKindsKeepThem) {
    struct Case {
        std::uint32_t kind;
        float a0, a1, a2;
    };
    for (const Case& c : {Case{0, 3, 4, 5}, Case{1, 1, 0, 0}, Case{3, 1, 0.01f, 0},
                          Case{6, 1, 1, 0}, Case{7, 3, 4, 5}}) {
        LightDesc desc = DefaultLightDesc();
        desc.attenuationKind = c.kind;
        desc.light.attenuation0 = 3;
        desc.light.attenuation1 = 4;
        desc.light.attenuation2 = 5;
        desc.light.diffuse.a = 0.25f;
        Light_ light(desc);
        EXPECT_EQ(light.desc().light.attenuation0, c.a0) << c.kind;
        EXPECT_EQ(light.desc().light.attenuation1, c.a1) << c.kind;
        EXPECT_EQ(light.desc().light.attenuation2, c.a2) << c.kind;
        EXPECT_EQ(light.desc().light.diffuse.a, 1.0f);
    }
}

TEST(Light, TheDeviceLightScalesSwitchesAndNarrowsTheCone) {
    LightDesc desc = DefaultLightDesc();
    desc.light.type = gfx::LightType::Spot;
    desc.light.diffuse = {1, 0.5f, 0.25f, 1};
    desc.intensity = 2;
    desc.specularOn = 0;
    desc.light.attenuation0 = desc.light.attenuation1 = desc.light.attenuation2 = 0;
    desc.light.theta = 1.0f;
    desc.light.phi = 0.5f;
    desc.softSpotEdge = 1;
    gfx::Light light = MakeDeviceLight(desc, nullptr, 0.5f);
    EXPECT_EQ(light.diffuse, (gfx::ColorValue{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(light.specular, (gfx::ColorValue{0, 0, 0, 1}));
    EXPECT_EQ(light.attenuation0, 1.0f);
    EXPECT_FLOAT_EQ(light.theta, 0.5f * 0.95f);
    desc.softSpotEdge = 0;
    EXPECT_EQ(MakeDeviceLight(desc, nullptr, 1).theta, 0.5f);

    // Mirrored in the plane z = 0.
    desc.light.position = {1, 2, 3};
    desc.light.direction = {0, 0, 1};
    const math::Mat4 mirror = math::Reflection({0, 0, 1, 0});
    light = MakeDeviceLight(desc, &mirror, 1);
    ExpectNear(light.position, {1, 2, -3});
    ExpectNear(light.direction, {0, 0, -1});
}

// A blob laid out by hand from the table of its bytes.
std::vector<std::uint8_t> HandMadeBlob(std::uint32_t sizeField, std::size_t length) {
    base::ByteWriter out;
    out.Bytes("ZVLG", 4);
    out.U32(sizeField);
    out.U32(2);  // spot
    for (float v : {0.1f, 0.2f, 0.3f, 1.0f, 0.4f, 0.5f, 0.6f, 1.0f, 0.7f, 0.8f, 0.9f, 1.0f}) {
        out.F32(v);
    }
    for (float v :
         {1.0f, 2.0f, 3.0f, 0.0f, -1.0f, 0.0f, 77.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.3f, 0.6f}) {
        out.F32(v);
    }
    out.U8(1);
    out.U8(0);
    out.U8(1);
    out.U8(1);
    out.U32(9);  // attenuation kind: keep the terms
    out.U32(3);
    out.U32(4);
    for (float v : {2.5f, 40.0f, 1.5f, 0.75f, 0.125f}) {
        out.F32(v);
    }
    out.U8(1);       // aux flag 0, stored inverted
    out.F32(0.75f);  // aux factor 0.25, stored as 1 - value
    std::vector<std::uint8_t> bytes = out.Take();
    bytes.resize(length);
    return bytes;
}

TEST(LightBlob, AHandMadeBlobReadsFieldByFieldAndWritesBackTheSameBytes) {
    const std::vector<std::uint8_t> blob = HandMadeBlob(153, 153);
    ASSERT_EQ(blob.size(), 153u);
    std::uint32_t sizeField = 0;
    const LightDesc desc = ReadLightBlob(blob, &sizeField);
    EXPECT_EQ(sizeField, 153u);
    EXPECT_EQ(desc.light.type, gfx::LightType::Spot);
    EXPECT_EQ(desc.light.ambient, (gfx::ColorValue{0.7f, 0.8f, 0.9f, 1}));
    EXPECT_EQ(desc.light.range, 77.0f);
    EXPECT_EQ(desc.light.phi, 0.6f);
    EXPECT_EQ(desc.specularOn, 0);
    EXPECT_EQ(desc.glowKind, 3u);
    EXPECT_EQ(desc.flareKind, 4u);
    EXPECT_EQ(desc.glowAlpha, 0.125f);
    EXPECT_EQ(desc.castsShadows, 0u);
    EXPECT_EQ(desc.shadowSharpness, 0.25f);
    EXPECT_EQ(WriteLightBlob(desc), blob);

    // Through the API: the light stands at the stored position, facing the stored direction.
    Light_* light = nullptr;
    ASSERT_EQ(ZVCreateLightFromBlob(blob.data(), 153, &light, &sizeField), base::kOk);
    ExpectNear(light->desc().light.position, {1, 2, 3});
    ExpectNear(light->desc().light.direction, {0, -1, 0});
    std::uint8_t* saved = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(ZVSaveLightToBlob(light, &saved, &size), base::kOk);
    ASSERT_EQ(size, 153u);
    EXPECT_EQ(ReadLightBlob({saved, size}, nullptr).shadowSharpness, 0.25f);
    engine_memory::FreeAndNull(&saved);  // the engine is not started, so ZVFreeBlob refuses
    ZVReleaseLight(&light);
}

TEST(LightBlob, ShortForeignAndLyingBlobsGiveDefaultsForWhatIsMissing) {
    // 112 bytes: the device light only; the tail reads as defaults of a zeroed record.
    const std::vector<std::uint8_t> shortBlob = HandMadeBlob(112, 112);
    LightDesc desc = ReadLightBlob(shortBlob, nullptr);
    EXPECT_EQ(desc.light.range, 77.0f);
    EXPECT_EQ(desc.flareIntensity, 0.5f);
    EXPECT_EQ(desc.glowAlpha, 0.5f);
    EXPECT_EQ(desc.castsShadows, 1u);
    EXPECT_EQ(desc.shadowSharpness, 1.0f);
    // A size word larger than the bytes handed over reads only those bytes.
    desc = ReadLightBlob(HandMadeBlob(153, 120), nullptr);
    EXPECT_EQ(desc.light.range, 77.0f);
    EXPECT_EQ(desc.glowKind, 0u);
    // Another magic: a default light, and success.
    std::vector<std::uint8_t> foreign = HandMadeBlob(153, 153);
    foreign[0] = 'X';
    std::uint32_t sizeField = 7;
    Light_* light = nullptr;
    ASSERT_EQ(ZVCreateLightFromBlob(foreign.data(), 153, &light, &sizeField), base::kOk);
    EXPECT_EQ(sizeField, 0u);
    EXPECT_EQ(light->desc().light.range, 50.0f);
    ZVReleaseLight(&light);
    ASSERT_EQ(ZVCreateLightFromBlob(foreign.data(), 2, &light, nullptr), base::kOk);
    ZVReleaseLight(&light);
    EXPECT_EQ(ZVCreateLightFromBlob(nullptr, 0, &light, nullptr), base::kInvalidArg);
}

TEST(LightRecords, EachRecordMakesAKeyAndASecondDirectionalLight) {
    base::ByteWriter out;
    out.U32(2);
    for (int record = 0; record < 2; ++record) {
        for (float v : {0.5f, 0.5f, 2.0f,      // ambient, scaled down by 2
                        1.0f, 0.0f, 0.0f,      // first direction
                        4.0f, 2.0f, 1.0f,      // first colour, scaled down by 4
                        0.0f, 1.0f, 0.0f,      // second direction
                        0.5f, 0.25f, 0.0f}) {  // second colour
            out.F32(v);
        }
    }
    const std::vector<std::uint8_t> bytes = out.Take();
    std::vector<std::vector<Light_*>> groups;
    ASSERT_EQ(
        ZVCreateLightFromRecord(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &groups),
        base::kOk);
    ASSERT_EQ(groups.size(), 2u);
    const LightDesc& key = groups[0][0]->desc();
    EXPECT_EQ(key.light.type, gfx::LightType::Directional);
    EXPECT_EQ(key.intensity, 8.0f);
    EXPECT_EQ(key.light.diffuse, (gfx::ColorValue{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(key.light.ambient, (gfx::ColorValue{0.25f, 0.25f, 1, 1}));
    ExpectNear(key.light.direction, {-1, 0, 0});
    EXPECT_EQ(key.castsShadows, 1u);
    EXPECT_EQ(groups[1][0]->desc().castsShadows, 0u);
    const LightDesc& second = groups[0][1]->desc();
    EXPECT_EQ(second.ambientOn, 0);
    EXPECT_EQ(second.intensity, 1.0f);
    ExpectNear(second.light.direction, {0, -1, 0});
    for (auto& group : groups) {
        for (Light_*& light : group) {
            ZVReleaseLight(&light);
        }
    }
    groups.clear();
    EXPECT_EQ(ZVCreateLightFromRecord(bytes.data(), 63, &groups), base::kFail);
    EXPECT_EQ(ZVCreateLightFromRecord(bytes.data(), 3, &groups), base::kFail);
    EXPECT_EQ(ZVCreateLightFromRecord(bytes.data(), 4 + 60, &groups), base::kFail);
    EXPECT_TRUE(groups.empty());
}

}  // namespace
