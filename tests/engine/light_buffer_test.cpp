#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/random.h"
#include "platform/gfx/device.h"

#include "engine/geometry/object.h"
#include "engine/render/light.h"
#include "engine/render/light_buffer.h"
#include "engine/render/light_buffer_api.h"
#include "engine/render/light_buffer_passes.h"
#include "engine/render/light_rig.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"
#include "geometry_fixtures.h"
#include "picture_dump.h"
#include "platform/math/matrix.h"
#include "render_fixture.h"

namespace {

constexpr std::uint32_t kFloorCategory = 0x5000;

Object_* Place(GeometryArrays geometry, const math::Mat4& placement) {
    auto* model = new Model_();
    EXPECT_EQ(model->BuildFromArrays(std::move(geometry), {}), base::kOk);
    Object_* object = nullptr;
    EXPECT_EQ(ZVCreateObject(model, &object, &placement), base::kOk);
    ZVReleaseModel(&model);
    return object;
}

int Brightness(const image::Bitmap& bitmap, int x, int y) {
    const image::Argb c = bitmap.at(x, y);
    return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
}

// A white floor of 4 x 4 turned about z and moved away from the origin, a box of side 1 over
// one quarter of it and a light above.
class LightBufferScene : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Material_* white = nullptr;
        ZVCreateMaterial(1, 1, 1, 1, &white);
        GeometryArrays floorGeometry;
        AddQuad(floorGeometry, 0, 0, 0, white);
        floorGeometry.parts[0].kind = kFloorCategory;
        floorPlacement =
            math::Scaling({2, 2, 1}) * math::RotationZ(0.6f) * math::Translation({3, -1, 0});
        floor = Place(std::move(floorGeometry), floorPlacement);
        GeometryArrays cube = Cube();
        cube.parts[0].material = white;
        white->AddRef();
        boxCentre = math::TransformCoord(math::Vec3{0.5f, 0.5f, 0}, floorPlacement);
        boxCentre.z = 1.0f;
        box = Place(std::move(cube),
                    math::Scaling({0.5f, 0.5f, 0.5f}) * math::Translation(boxCentre));
        ZVReleaseMaterial(&white);

        LightDesc desc;
        ZVInitLightDesc(&desc);
        desc.light.type = gfx::LightType::Point;
        desc.attenuationKind = kAttenuationNone;
        desc.light.ambient = {0, 0, 0, 1};
        ZVCreateLight(&desc, &light);
        lightAt = {boxCentre.x, boxCentre.y, 5};
        const math::Mat4 at = math::Translation(lightAt);
        ZVSetLightTransform(light, &at);
        ZVInitLightBufferOptions(&options);
        options.resolution = 0;  // 0.1 per texel: 64 x 64 for the floor
    }
    void TearDown() override {
        ZVReleaseObject(&floor);
        ZVReleaseObject(&box);
        ZVReleaseLight(&light);
        EngineTest::TearDown();
    }

    void Bake() {
        Object_* scene[] = {floor, box};
        ASSERT_EQ(ZVComputeLightBuffers(2, scene, 1, &light, nullptr, &options, nullptr, nullptr,
                                        false, nullptr, 0),
                  base::kOk);
    }

    image::Bitmap FloorBuffer() {
        image::Bitmap bitmap;
        Texture_* texture = PartLightBufferTexture(*floor, 0);
        EXPECT_NE(texture, nullptr);
        if (texture != nullptr) {
            EXPECT_EQ(ZVGetTextureImage(texture, &bitmap), base::kOk);
        }
        return bitmap;
    }

    // The texel of the floor's light buffer under a world point.
    std::pair<int, int> TexelUnder(math::Vec3 world) {
        const LightBuf& record = *floor->lightBufs[0];
        const math::Vec3 q = math::TransformCoord(world, record.inverseFrame);
        return {static_cast<int>(q.x * static_cast<float>(record.width)),
                static_cast<int>((1 - q.y) * static_cast<float>(record.height))};
    }

    math::Mat4 floorPlacement;
    math::Vec3 boxCentre;
    math::Vec3 lightAt;
    Object_* floor = nullptr;
    Object_* box = nullptr;
    Light_* light = nullptr;
    ZVLightBufferOptions options;
};

TEST_F(LightBufferScene, TheBoxDarkensTheTexelsUnderItOnly) {
    Bake();
    const image::Bitmap buffer = FloorBuffer();
    DumpPicture(buffer, "light_buffer_floor");
    ASSERT_EQ(buffer.width, 64);
    const auto [sx, sy] = TexelUnder({boxCentre.x, boxCentre.y, 0});
    const auto [ox, oy] =
        TexelUnder(math::TransformCoord(math::Vec3{-0.5f, -0.5f, 0}, floorPlacement));
    EXPECT_LT(Brightness(buffer, sx, sy), 90);
    EXPECT_GT(Brightness(buffer, ox, oy), 150);
}

// The frame draws the baked floor with its shadow: dark under the box, light elsewhere.
TEST_F(LightBufferScene, TheFrameShowsTheBakedShadow) {
    Bake();
    CaptureWindow window{96, 96};
    BackBuffer_* backBuffer = nullptr;
    std::int32_t status = 0;
    ASSERT_EQ(ZVCreateBackBuffer(&window, &backBuffer, &status), base::kOk);
    View_* view = nullptr;
    const math::Vec3 eye{3, -1, 12}, target{3, -1, 0}, up{0, 1, 0};
    ASSERT_EQ(ZVCreateView(&eye, &target, &up, 1, 6, 6, 1, 20, &view), base::kOk);
    ZVRenderParams params;
    params.backBuffer = backBuffer;
    params.view = view;
    params.headlight = 1;
    Object_* scene[] = {floor};
    ASSERT_EQ(ZVRenderScene(&params, 1, scene, 0, nullptr), base::kOk);
    DumpPicture(window.pixels, "light_buffer_frame");
    // 16 pixels a unit from the middle; the box stands 1.39 up and 0.26 right of the centre.
    EXPECT_LT(PixelAt(window.pixels, 52, 26).r, 90);
    EXPECT_GT(PixelAt(window.pixels, 48, 64).r, 150);
    ZVReleaseView(&view);
    ZVReleaseBackBuffer(&backBuffer);
}

// Texels between shadow and light, which soft edges have more of.
int PenumbraTexels(const image::Bitmap& buffer) {
    int count = 0;
    for (int y = 0; y < buffer.height; ++y) {
        for (int x = 0; x < buffer.width; ++x) {
            const int b = Brightness(buffer, x, y);
            count += b > 90 && b < 150 ? 1 : 0;
        }
    }
    return count;
}

// Lower sharpness takes more samples (1, 4, 16), draws jitter only on the larger grids and
// softens the shadow's edge.
TEST_F(LightBufferScene, SofterLightsTakeMoreSamplesAndBlurTheEdge) {
    struct Case {
        float sharpness;
        std::uint32_t passes;
        int randomDraws;
    };
    const Case cases[] = {{1.0f, 1, 0}, {0.85f, 4, 0}, {0.5f, 16, 32}};
    options.resolution = 1;  // 0.025 a texel: 256 x 256
    int previous = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sharpness);
        const ShadowSampling sampling = ShadowSamplingFor(c.sharpness, false);
        EXPECT_EQ(sampling.grid * sampling.grid, c.passes);
        LightDesc desc;
        ZVGetLightDesc(light, &desc);
        desc.shadowSharpness = c.sharpness;
        ZVSetLightDesc(light, &desc);
        base::SeedRand15(11);
        Bake();
        const int next = base::Rand15();
        base::SeedRand15(11);
        for (int i = 0; i < c.randomDraws; ++i) {
            base::Rand15();
        }
        EXPECT_EQ(next, base::Rand15());
        const image::Bitmap buffer = FloorBuffer();
        DumpPicture(buffer, "light_buffer_sharpness_" + std::to_string(c.passes));
        const int penumbra = PenumbraTexels(buffer);
        EXPECT_GT(penumbra, previous);
        previous = penumbra;
        const auto [sx, sy] = TexelUnder({boxCentre.x, boxCentre.y, 0});
        EXPECT_LT(Brightness(buffer, sx, sy), 90);
    }
    // A directional light is always one sample, whatever its sharpness.
    EXPECT_EQ(ShadowSamplingFor(0.1f, true).grid, 1u);
}

// Ambient occlusion darkens the floor where the box stands on it, with no shadows cast.
TEST_F(LightBufferScene, OcclusionDarkensTheContact) {
    box->SetTransform(nullptr, false);
    const math::Mat4 resting =
        math::Scaling({0.5f, 0.5f, 0.5f}) * math::Translation({boxCentre.x, boxCentre.y, 0.5f});
    box->SetTransform(&resting, false);
    LightDesc desc;
    ZVGetLightDesc(light, &desc);
    desc.castsShadows = 0;
    ZVSetLightDesc(light, &desc);
    Bake();
    const image::Bitmap plain = FloorBuffer();
    options.ambientOcclusion = 1;
    options.ambientIntensity = 0.8f;
    Bake();
    const image::Bitmap occluded = FloorBuffer();
    DumpPicture(occluded, "light_buffer_occlusion");
    // Under the box, where it stands on the floor, against a far corner.
    const auto [cx, cy] = TexelUnder({boxCentre.x, boxCentre.y, 0});
    const auto [fx, fy] =
        TexelUnder(math::TransformCoord(math::Vec3{-0.8f, -0.8f, 0}, floorPlacement));
    EXPECT_LT(std::abs(Brightness(plain, cx, cy) - Brightness(plain, fx, fy)), 60);
    EXPECT_LT(Brightness(occluded, cx, cy) + 60, Brightness(occluded, fx, fy));
    EXPECT_LT(Brightness(occluded, fx, fy), Brightness(plain, fx, fy) + 10);
}

bool StopAtSecondCall(float, void* cookie) {
    return ++*static_cast<int*>(cookie) < 2;
}

// A bake, stopped or not, leaves the device's targets as they were; a stopped one makes no
// texture.
TEST_F(LightBufferScene, CancellingRestoresTheTargetsAndMakesNothing) {
    gfx::Device& device = *EngineMainDevice();
    const auto target = device.GetRenderTarget();
    const auto depth = device.GetDepthStencilSurface();
    int calls = 0;
    Object_* scene[] = {floor, box};
    ASSERT_EQ(ZVComputeLightBuffers(2, scene, 1, &light, nullptr, &options, StopAtSecondCall,
                                    &calls, false, nullptr, 0),
              base::kOk);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(PartLightBufferTexture(*floor, 0), nullptr);
    EXPECT_EQ(device.GetRenderTarget(), target);
    EXPECT_EQ(device.GetDepthStencilSurface(), depth);
    Bake();
    EXPECT_NE(PartLightBufferTexture(*floor, 0), nullptr);
    EXPECT_EQ(device.GetRenderTarget(), target);
    EXPECT_EQ(device.GetDepthStencilSurface(), depth);
}

// Seen from above, a box under the floor shows no part: it is left out of the bake and loses the
// light buffer it had.
TEST_F(LightBufferScene, AHiddenObjectIsAbsentFromTheVisibleParts) {
    Material_* grey = nullptr;
    ZVCreateMaterial(0.5f, 0.5f, 0.5f, 1, &grey);
    GeometryArrays hiddenGeometry;
    AddQuad(hiddenGeometry, 0, 0, 0, grey);
    hiddenGeometry.parts[0].kind = kFloorCategory;
    Object_* hidden = Place(std::move(hiddenGeometry),
                            math::Scaling({0.3f, 0.3f, 1}) * math::Translation({3, -1, -1}));
    ZVReleaseMaterial(&grey);
    Object_* scene[] = {floor, box, hidden};
    View_* above = nullptr;
    const math::Vec3 eye{3, -1, 12}, target{3, -1, 0}, up{0, 1, 0};
    ASSERT_EQ(ZVCreateView(&eye, &target, &up, 1, 8, 8, 1, 20, &above), base::kOk);

    CaptureWindow window{128, 128};
    ZVRenderParams params;
    std::int32_t status = 0;
    ASSERT_EQ(ZVCreateBackBuffer(&window, &params.backBuffer, &status), base::kOk);
    params.view = above;
    const gfx::Rect rect{0, 0, 127, 127};
    VisibleParts visible;
    ASSERT_EQ(QueryVisibleParts(&params, 3, scene, &rect, false, &visible), base::kOk);
    EXPECT_EQ(visible, (VisibleParts{{0, {0}}, {1, {0}}}));
    ZVReleaseBackBuffer(&params.backBuffer);
    EXPECT_EQ(QueryVisibleParts(&params, 3, scene, &rect, false, &visible), base::kInvalidArg);

    ASSERT_EQ(ZVComputeLightBuffers(3, scene, 1, &light, nullptr, &options, nullptr, nullptr, false,
                                    nullptr, 0),
              base::kOk);
    EXPECT_NE(PartLightBufferTexture(*hidden, 0), nullptr);
    ASSERT_EQ(ZVComputeLightBuffers(3, scene, 1, &light, nullptr, &options, nullptr, nullptr, false,
                                    above, 128),
              base::kOk);
    EXPECT_NE(PartLightBufferTexture(*floor, 0), nullptr);
    EXPECT_TRUE(hidden->lightBufs.empty());
    ZVReleaseView(&above);
    ZVReleaseObject(&hidden);
}

TEST_F(LightBufferScene, ArgumentsAndCategories) {
    Object_* scene[] = {floor, box};
    EXPECT_EQ(ZVComputeLightBuffers(0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    false, nullptr, 0),
              base::kOk);
    EXPECT_EQ(ZVComputeLightBuffers(2, nullptr, 1, &light, nullptr, &options, nullptr, nullptr,
                                    false, nullptr, 0),
              base::kInvalidArg);
    EXPECT_EQ(ZVComputeLightBuffers(2, scene, 1, &light, nullptr, nullptr, nullptr, nullptr, false,
                                    nullptr, 0),
              base::kInvalidArg);
    // Which "OnWhat" codes bake a part of each category.
    struct Case {
        std::uint32_t onWhat;
        std::uint32_t kind;
        bool baked;
    };
    const Case cases[] = {{0, 0x5000, false}, {1, 0x5000, true},  {1, 0x6000, false},
                          {2, 0x6000, true},  {2, 0x8000, false}, {3, 0x8000, true},
                          {3, 0x0000, false}, {7, 0x5000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.onWhat << " " << c.kind);
        floor->model()->parts()[0].kind = c.kind;
        options.onWhat = c.onWhat;
        ReleaseLightBuffers(*floor);
        Bake();
        EXPECT_EQ(PartLightBufferTexture(*floor, 0) != nullptr, c.baked);
    }
}

// A shadow record makes any part a shadow receiver: it is baked whatever its own kind, and its
// kind is its own again afterwards.
TEST_F(LightBufferScene, AShadowRecordMakesAReceiver) {
    PartRecord& part = floor->model()->parts()[0];
    part.kind = 0;
    options.onWhat = 1;
    Bake();
    EXPECT_EQ(PartLightBufferTexture(*floor, 0), nullptr);
    ObjectPartRecord record;
    record.part = 0;
    record.plane = {0, 0, 1, 0};
    floor->shadows().push_back(record);
    Bake();
    EXPECT_EQ(part.kind, 0u);
    const image::Bitmap buffer = FloorBuffer();
    ASSERT_EQ(buffer.width, 64);
    const auto [sx, sy] = TexelUnder({boxCentre.x, boxCentre.y, 0});
    EXPECT_LT(Brightness(buffer, sx, sy), 90);
}

TEST(LightBufferFigures, SizesDepthsFactorsAndDirections) {
    struct Texels {
        float extent;
        std::uint32_t level;
        std::uint32_t count;
    };
    for (const Texels& t : {Texels{100, 2, 1024}, Texels{100, 0, 512}, Texels{0.35f, 0, 4},
                            Texels{0.05f, 1, 2}, Texels{1, 7, 128}, Texels{300.05f, 0, 512}}) {
        EXPECT_EQ(LightBufTexelCount(t.extent, LightBufTexelSize(t.level)), t.count) << t.extent;
    }
    struct Depth {
        float distance;
        bool directional;
        float nearPlane, farPlane;
    };
    for (const Depth& d : {Depth{300, true, 100, 299.995f}, Depth{2, false, 0.01f, 1.995f},
                           Depth{50, true, 0.01f, 49.995f}}) {
        const ShadowViewDepth depth = ShadowViewDepthFor(d.distance, d.directional);
        EXPECT_FLOAT_EQ(depth.nearPlane, d.nearPlane) << d.distance;
        EXPECT_FLOAT_EQ(depth.farPlane, d.farPlane) << d.distance;
    }
    EXPECT_EQ(FactorByte(1.5f), 255u);
    EXPECT_EQ(FactorByte(0.5f), 128u);
    EXPECT_EQ(FactorByte(1.0f / 16), 16u);
    EXPECT_EQ(OcclusionDirectionCount(512, 256), 256u);
    EXPECT_EQ(OcclusionDirectionCount(256, 128), 196u);
    EXPECT_EQ(OcclusionDirectionCount(32, 32), 32u);
    const std::vector<math::Vec3> spiral = OcclusionDirections(32);
    ASSERT_EQ(spiral.size(), 32u);
    // The first and last steps have running angle 0: straight down the z axis.
    for (const math::Vec3& end : {spiral.front(), spiral.back()}) {
        EXPECT_NEAR(end.z, -1.0f, 1e-6f);
    }
}

}  // namespace
