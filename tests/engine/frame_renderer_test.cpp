#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "baseline.h"
#include "chunk_3ds_builder.h"
#include "engine/geometry/object.h"
#include "engine/render/cell_graph.h"
#include "engine/render/edge_lists.h"
#include "engine/render/fog.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/light.h"
#include "engine/render/view.h"
#include "engine/resources/texture.h"
#include "engine/resources/texture_sources.h"
#include "geometry_fixtures.h"
#include "platform/base/file.h"
#include "platform/image/codec.h"
#include "platform/math/matrix.h"
#include "render_fixture.h"

namespace {

constexpr Rgb kBackground{58, 110, 165};

class FrameRenderer : public RenderTest {};

Material_* Colour(float r, float g, float b, float a = 1.0f) {
    Material_* material = nullptr;
    EXPECT_EQ(ZVCreateMaterial(r, g, b, a, &material), base::kOk);
    return material;
}

TEST_F(FrameRenderer, AnEmptySceneShowsTheDefaultBackground) {
    LookFrom({0, 0, 10});
    const image::Bitmap shown = Render({});
    ASSERT_EQ(shown.width, kWidth);
    ASSERT_EQ(shown.height, kHeight);
    EXPECT_EQ(window.presents, 1);
    for (const auto& [x, y] :
         {std::pair{0, 0}, {kWidth - 1, kHeight - 1}, {kWidth / 2, kHeight / 2}}) {
        EXPECT_EQ(PixelAt(shown, x, y), kBackground) << x << ", " << y;
    }
}

TEST_F(FrameRenderer, AHeadlightLitCubeIsDrawnInItsColourAroundTheCentre) {
    Material_* red = Colour(1, 0, 0);
    GeometryArrays cube = Cube();
    cube.parts[0].material = red;  // the model takes over this reference
    red->AddRef();
    ModelHolder model(std::move(cube));
    ASSERT_EQ(model.result, base::kOk);
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(model.model, &object, nullptr), base::kOk);
    LookFrom({0, 0, 10});
    params.headlight = 1;
    const image::Bitmap shown = Render({object});
    DumpPicture(shown, "headlight_cube");
    ExpectMatchesBaseline(shown, "headlight_cube");
    // The cube's corners share their vertices, so each normal is a diagonal: the face towards the
    // eye gets 1 / sqrt(3) of the light. The corners of the picture show the background.
    EXPECT_NEAR(PixelAt(shown, kWidth / 2, kHeight / 2).r, 147, 2);
    EXPECT_EQ(PixelAt(shown, kWidth / 2, kHeight / 2).g, 0);
    EXPECT_EQ(PixelAt(shown, 2, 2), kBackground);
    ZVReleaseObject(&object);
    ZVReleaseMaterial(&red);
}

TEST_F(FrameRenderer, ALoaded3dsModelIsDrawnLitByTheHeadlight) {
    Model_* model = nullptr;
    ASSERT_EQ(ZVLoadModel("/usr/share/assimp/models/3DS/fels.3ds", &model), base::kOk);
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(model, &object, nullptr), base::kOk);
    math::Vec3 low, high;
    ASSERT_EQ(ZVGetObjectBoundingBox(object, &low, &high), base::kOk);
    const math::Vec3 centre = (low + high) * 0.5f;
    const float size = math::Length(high - low);
    // Centred on the origin and seen from the front, at twice its size.
    const math::Mat4 placement = math::Translation(-centre);
    ASSERT_EQ(ZVSetObjectTransform(object, &placement), base::kOk);
    LookFrom({0, -size, size * 0.5f}, false, size);
    params.headlight = 1;
    const image::Bitmap shown = Render({object});
    DumpPicture(shown, "fels_3ds");
    ExpectMatchesBaseline(shown, "fels_3ds");
    int drawn = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            drawn += PixelAt(shown, x, y) != kBackground ? 1 : 0;
        }
    }
    EXPECT_GT(drawn, kWidth * kHeight / 10);
    EXPECT_EQ(PixelAt(shown, 0, 0), kBackground);
    ZVReleaseObject(&object);
    ZVReleaseModel(&model);
}

// A 3DS cube of side 100 inches, each side mapped once by "CHECKER.PNG", in a material as other
// writers store it: a grey diffuse colour, glossiness 0 and strength 100.
std::vector<std::uint8_t> TexturedCubeFile() {
    using tds_test::ChunkBytes;
    std::vector<math::Vec3> corners;
    ChunkBytes uv{0x4140, {}};
    ChunkBytes faces{0x4120, {}};
    uv.Put<std::uint16_t>(24);
    faces.Put<std::uint16_t>(12);
    // Each side: its normal's axis and sign; corners run counter-clockwise seen from outside.
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            const auto base = static_cast<std::uint16_t>(corners.size());
            for (const auto& [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
                float p[3];
                p[axis] = sign * 50;
                p[(axis + 1) % 3] = 50.0f * static_cast<float>(a) * sign;
                p[(axis + 2) % 3] = 50.0f * static_cast<float>(b);
                corners.push_back({p[0], p[1], p[2]});
                uv.Put((a + 1) * 0.5f).Put((b + 1) * 0.5f);
            }
            for (const auto& [a, b, c] : {std::array{0, 1, 2}, {0, 2, 3}}) {
                faces.Put(static_cast<std::uint16_t>(base + a))
                    .Put(static_cast<std::uint16_t>(base + b))
                    .Put(static_cast<std::uint16_t>(base + c))
                    .Put<std::uint16_t>(0);
            }
        }
    }
    ChunkBytes group{0x4130, {}};
    group.Name("Textured").Put<std::uint16_t>(12);
    for (std::uint16_t f = 0; f < 12; ++f) {
        group.Put(f);
    }
    faces.Add(group);
    ChunkBytes mesh{0x4100, {}};
    mesh.Add(tds_test::Vertices(corners)).Add(uv).Add(faces);
    const auto colour = [](std::uint16_t id, std::uint8_t grey) {
        return ChunkBytes{id, {}}.Add(ChunkBytes{0x0011, {}}.Put(grey).Put(grey).Put(grey));
    };
    const auto percent = [](std::uint16_t id, std::int16_t value) {
        return ChunkBytes{id, {}}.Add(ChunkBytes{0x0030, {}}.Put(value));
    };
    ChunkBytes material{0xAFFF, {}};
    material.Add(ChunkBytes{0xA000, {}}.Name("Textured"));
    material.Add(colour(0xA010, 150)).Add(colour(0xA020, 150)).Add(colour(0xA030, 230));
    material.Add(percent(0xA040, 0)).Add(percent(0xA041, 100));
    material.Add(ChunkBytes{0xA200, {}}
                     .Add(ChunkBytes{0x0030, {}}.Put<std::int16_t>(100))
                     .Add(ChunkBytes{0xA300, {}}.Name("CHECKER.PNG")));
    return tds_test::SceneFile({material, ChunkBytes{0x4000, {}}.Name("Cube").Add(mesh)});
}

TEST_F(FrameRenderer, ATexturedPartOfA3dsFileShowsItsTexture) {
    // An 8 x 8 checker of two oranges whose mean is (200, 120, 40).
    image::Bitmap checker(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            checker.at(x, y) = (x + y) % 2 == 0 ? 0xFFE68C3Cu : 0xFFAA6414u;
        }
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zr-textured-3ds-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto png = image::Encode(checker, image::ImageFormat::Png);
    ASSERT_TRUE(png.ok());
    ASSERT_TRUE(base::WriteFileAtomically(folder / "CHECKER.PNG", *png));
    ASSERT_TRUE(base::WriteFileAtomically(folder / "cube.3ds", TexturedCubeFile()));

    Model_* model = nullptr;
    ASSERT_EQ(ZVLoadModelEx((folder / "cube.3ds").c_str(), 0, 1, &model), base::kOk);
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(model, &object, nullptr), base::kOk);
    LookFrom({0, 0, 10});
    params.headlight = 1;
    const image::Bitmap shown = Render({object});
    DumpPicture(shown, "textured_3ds_cube");
    // The side that faces the eye, away from its edges.
    int red = 0, green = 0, blue = 0, count = 0;
    for (int y = kHeight / 2 - 8; y < kHeight / 2 + 8; ++y) {
        for (int x = kWidth / 2 - 8; x < kWidth / 2 + 8; ++x) {
            const Rgb c = PixelAt(shown, x, y);
            red += c.r;
            green += c.g;
            blue += c.b;
            ++count;
        }
    }
    EXPECT_NEAR(red / count, 200, 25);
    EXPECT_NEAR(green / count, 120, 25);
    EXPECT_NEAR(blue / count, 40, 25);
    ZVReleaseObject(&object);
    ZVReleaseModel(&model);
    std::filesystem::remove_all(folder);
}

TEST_F(FrameRenderer, ATwoSided3dsMaterialIsSeenFromBehind) {
    using tds_test::ChunkBytes;
    for (bool twoSided : {false, true}) {
        SCOPED_TRACE(twoSided);
        // A square of side 100 inches whose front faces -z, away from the eye.
        ChunkBytes faces{0x4120, {}};
        faces.Put<std::uint16_t>(2);
        for (std::uint16_t corner : {0, 2, 1, 0, 0, 3, 2, 0}) {
            faces.Put(corner);
        }
        faces.Add(ChunkBytes{0x4130, {}}
                      .Name("Red")
                      .Put<std::uint16_t>(2)
                      .Put<std::uint16_t>(0)
                      .Put<std::uint16_t>(1));
        ChunkBytes mesh{0x4100, {}};
        mesh.Add(tds_test::Vertices({{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}}))
            .Add(faces);
        ChunkBytes material{0xAFFF, {}};
        material.Add(ChunkBytes{0xA000, {}}.Name("Red"));
        material.Add(
            ChunkBytes{0xA020, {}}.Add(ChunkBytes{0x0010, {}}.Put(1.0f).Put(0.0f).Put(0.0f)));
        if (twoSided) {
            material.Add(ChunkBytes{0xA081, {}});
        }
        const auto bytes =
            tds_test::SceneFile({material, ChunkBytes{0x4000, {}}.Name("Sq").Add(mesh)});
        const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                           ("zr-two-sided-" + std::to_string(getpid()) + ".3ds");
        ASSERT_TRUE(base::WriteFileAtomically(file, bytes));
        Model_* model = nullptr;
        ASSERT_EQ(ZVLoadModelEx(file.c_str(), 0, 1, &model), base::kOk);
        std::filesystem::remove(file);
        Object_* object = nullptr;
        ASSERT_EQ(ZVCreateObject(model, &object, nullptr), base::kOk);
        LookFrom({0, 0, 10});
        params.headlight = 1;
        const image::Bitmap shown = Render({object});
        EXPECT_EQ(PixelAt(shown, kWidth / 2, kHeight / 2) != kBackground, twoSided);
        ZVReleaseObject(&object);
        ZVReleaseModel(&model);
    }
}

// A red quad of side 2 facing +z at depth z, as an object of its own model.
struct Quad {
    Quad(float x, float y, float z, float r, float g, float b, float a = 1.0f) {
        Material_* material = Colour(r, g, b, a);
        GeometryArrays geometry;
        AddQuad(geometry, 0, 0, 0, material);
        ZVReleaseMaterial(&material);
        holder = std::make_unique<ModelHolder>(std::move(geometry));
        const math::Mat4 placement = math::Translation({x, y, z});
        EXPECT_EQ(ZVCreateObject(holder->model, &object, &placement), base::kOk);
    }
    ~Quad() { ZVReleaseObject(&object); }
    std::unique_ptr<ModelHolder> holder;
    Object_* object = nullptr;
};

Model_& own(Quad& quad) {
    return *quad.object->model();
}

Light_* WhiteLight(math::Vec3 direction) {
    LightDesc desc = DefaultLightDesc();
    desc.light.type = gfx::LightType::Directional;
    desc.light.ambient = {0, 0, 0, 1};
    desc.light.specular = {0, 0, 0, 1};
    Light_* light = nullptr;
    EXPECT_EQ(ZVCreateLight(&desc, &light), base::kOk);
    const math::Mat4 placement = ComputeLightOrientation({0, 0, 0}, direction);
    ZVSetLightTransform(light, &placement);
    return light;
}

TEST_F(FrameRenderer, AutomaticRangeIsClampedForThePassAndTheViewKeepsItsOwn) {
    Quad nearQuad(0, 0, 9.99f, 1, 0, 0);  // in front of the eye by 0.01
    Quad farQuad(0, 0, -2000, 0, 1, 0);
    LookFrom({0, 0, 10});
    ViewDesc desc = view->desc();
    desc.autoNearFar = 1;
    desc.nearPlane = 2;
    desc.farPlane = 20;
    ZVSetViewDesc(view, &desc);
    params.headlight = 1;
    // The fitted range is what the pass's projection was made from: read it back from the
    // device's projection (depth 0 at near, 1 at far).
    Render({nearQuad.object, farQuad.object});
    const math::Mat4 projection =
        CurrentRoot()->devices().mainGfxDevice()->GetTransform(gfx::TransformState::Projection);
    const float a = projection[2][2];
    const float b = projection[3][2];
    EXPECT_NEAR(b / a, 0.05f, 1e-4f);
    EXPECT_NEAR(b / (a + 1), 1000.0f, 5.0f);  // ill-conditioned: a is nearly -1
    EXPECT_EQ(view->desc().nearPlane, 2.0f);
    EXPECT_EQ(view->desc().farPlane, 20.0f);
}

TEST_F(FrameRenderer, LightsBeyondTheDeviceLimitAreSetButNotShownAndGoOffNextFrame) {
    Quad quad(0, 0, 0, 1, 1, 1);
    LookFrom({0, 0, 10});
    std::vector<Light_*> lights;
    for (int i = 0; i < 10; ++i) {
        lights.push_back(WhiteLight({0, 0, -1}));
    }
    std::uint8_t allShown = 7;
    params.allLightsShown = &allShown;
    Render({quad.object}, lights);
    gfx::Device& device = *CurrentRoot()->devices().mainGfxDevice();
    EXPECT_EQ(allShown, 0);
    EXPECT_EQ(params.lightCount, 10u);
    gfx::Light set;
    EXPECT_EQ(device.GetLight(9, &set), base::kOk);
    EXPECT_EQ(lights[9]->deviceIndex, 9u);

    Render({quad.object}, {lights[0]});
    EXPECT_EQ(allShown, 1);
    // The pass turns its own lights off at its end, and the surplus of the last frame too.
    for (std::uint32_t i = 0; i < 10; ++i) {
        EXPECT_FALSE(device.GetLightEnable(i)) << i;
    }
    // The quad is lit head-on by the light: white.
    EXPECT_EQ(PixelAt(window.pixels, kWidth / 2, kHeight / 2), (Rgb{255, 255, 255}));
    for (Light_*& light : lights) {
        ZVReleaseLight(&light);
    }
}

// With cells the scene's lights wait switched off, and each object that is drawn switches them
// on: a lit box looks the same with and without a cell around it, and the lights end off.
TEST_F(FrameRenderer, WithCellsEveryDrawnObjectIsLitByTheSceneLights) {
    Material_* red = Colour(1, 0, 0);
    GeometryArrays cube = Cube();
    cube.parts[0].material = red;
    red->AddRef();
    ModelHolder model(std::move(cube));
    ASSERT_EQ(model.result, base::kOk);
    Object_* box = nullptr;
    ASSERT_EQ(ZVCreateObject(model.model, &box, nullptr), base::kOk);
    Light_* light = WhiteLight({0, 0, -1});
    LookFrom({0, 0, 10});
    const image::Bitmap withoutCells = Render({box}, {light});
    const Rgb lit = PixelAt(withoutCells, kWidth / 2, kHeight / 2);
    EXPECT_GT(lit.r, 100) << lit;

    CellGraph_ cells;
    cells.AddCell().objects = {box};
    params.cells = &cells;
    std::uint8_t allShown = 7;
    params.allLightsShown = &allShown;
    const image::Bitmap withCells = Render({box}, {light});
    EXPECT_EQ(PixelAt(withCells, kWidth / 2, kHeight / 2), lit);
    EXPECT_EQ(allShown, 1);
    EXPECT_FALSE(CurrentRoot()->devices().mainGfxDevice()->GetLightEnable(0));

    // An empty entry of the light list lights nothing, with or without cells, even where its
    // slot held a light in the frame before.
    const float dim = 0.4f;
    params.intensity = &dim;
    for (const bool withCells : {false, true}) {
        SCOPED_TRACE(withCells ? "with cells" : "without cells");
        params.cells = nullptr;
        const Rgb once = PixelAt(Render({box}, {light}), kWidth / 2, kHeight / 2);
        EXPECT_LT(once.r, 200) << once;
        params.cells = withCells ? &cells : nullptr;
        const image::Bitmap afterGap = Render({box}, {nullptr, light});
        EXPECT_EQ(PixelAt(afterGap, kWidth / 2, kHeight / 2), once);
    }
    params.intensity = nullptr;
    params.cells = nullptr;
    ZVReleaseLight(&light);
    ZVReleaseObject(&box);
    ZVReleaseMaterial(&red);
}

TEST_F(FrameRenderer, HeadlightOnlyModeDrawsTheFarthestSurfaceOnWhite) {
    // The shadow pass draws opaque parts black and translucent ones in their colour; the depth
    // test keeps the farthest surface.
    Quad front(0, 0, 1, 1, 0, 0, 0.5f);
    Quad back(-1, 0, -1, 0, 0, 1);
    LookFrom({0, 0, 10}, true, 4.0f);
    Light_* light = WhiteLight({0, 0, 1});  // handed to the object draw, lights nothing
    params.mode = render_mode::kHeadlightOnly;
    const image::Bitmap shown = Render({front.object, back.object}, {light});
    DumpPicture(shown, "headlight_only_mode");
    const float perUnit = kHeight / 4.0f;
    const auto x = [&](float at) { return static_cast<int>(kWidth / 2 + at * perUnit); };
    EXPECT_EQ(PixelAt(shown, x(-0.5f), kHeight / 2), (Rgb{0, 0, 0}));
    const Rgb frontOnly = PixelAt(shown, x(0.5f), kHeight / 2);
    EXPECT_EQ(frontOnly.r, 255);
    EXPECT_NEAR(frontOnly.g, 128, 2);
    EXPECT_EQ(PixelAt(shown, 1, 1), (Rgb{255, 255, 255}));
    ZVReleaseLight(&light);
}

TEST_F(FrameRenderer, TransparentObjectsAreBlendedFromTheFarthestToTheNearest) {
    // Handed over nearest first; drawn in the other order, each blends over the one behind.
    Quad nearest(0, 0, 2, 1, 0, 0, 0.5f);
    Quad middle(0, 0, 1, 0, 1, 0, 0.5f);
    Quad opaque(0, 0, 0, 0, 0, 1);
    LookFrom({0, 0, 10});
    params.headlight = 1;
    const image::Bitmap shown = Render({nearest.object, middle.object, opaque.object});
    DumpPicture(shown, "transparent_order");
    ExpectMatchesBaseline(shown, "transparent_order");
    // ((blue * 0.5 + green * 0.5) * 0.5 + red * 0.5)
    const Rgb centre = PixelAt(shown, kWidth / 2, kHeight / 2);
    EXPECT_NEAR(centre.r, 128, 2);
    EXPECT_NEAR(centre.g, 64, 2);
    EXPECT_NEAR(centre.b, 64, 2);
}

TEST_F(FrameRenderer, AnOrthographicViewWithAutomaticRangeShowsItsObject) {
    Quad quad(0, 0, 0, 0, 1, 0);
    LookFrom({0, 0, 50}, true, 4.0f);
    ViewDesc desc = view->desc();
    desc.autoNearFar = 1;
    desc.nearPlane = 0.1f;
    desc.farPlane = 2.0f;  // would leave the quad outside
    ZVSetViewDesc(view, &desc);
    params.headlight = 1;
    const image::Bitmap shown = Render({quad.object});
    DumpPicture(shown, "orthographic_auto_range");
    EXPECT_EQ(PixelAt(shown, kWidth / 2, kHeight / 2), (Rgb{0, 255, 0}));
    EXPECT_EQ(PixelAt(shown, 1, 1), kBackground);
}

// A white floor of side 8 in z = 0 and a red caster of side 1 two units over it, whose shadow a
// sun slanting along +x throws onto the floor.
struct ShadowOverFloor {
    ShadowOverFloor() {
        const math::Mat4 big = math::Scaling({4, 4, 1});
        ZVSetObjectTransform(floorQuad.object, &big);
        const math::Mat4 small = math::Scaling({0.5f, 0.5f, 1}) * math::Translation({0, 0, 2});
        ZVSetObjectTransform(caster.object, &small);
        const math::Plane ground{0, 0, 1, -0.01f};
        EXPECT_EQ(ZVSetObjectShadowCasting(caster.object, &sun, 1, &ground, 1), base::kOk);
    }
    ~ShadowOverFloor() { ZVReleaseLight(&sun); }
    ShadowOverFloor(const ShadowOverFloor&) = delete;
    ShadowOverFloor& operator=(const ShadowOverFloor&) = delete;
    Quad floorQuad{0, 0, 0, 1, 1, 1};
    Quad caster{0, 0, 2, 1, 0, 0};
    Light_* sun = WhiteLight({0.5f, 0, -1});
};

TEST_F(FrameRenderer, PlanarShadowsFallOnTheirPlaneInTheInverseLightColour) {
    const ShadowOverFloor scene;
    LookFrom({0, 0, 10});
    params.shadows = 1;
    const image::Bitmap shown = Render({scene.floorQuad.object, scene.caster.object}, {scene.sun});
    DumpPicture(shown, "planar_shadow");
    ExpectMatchesBaseline(shown, "planar_shadow");
    // The light falls at 1 / sqrt(1.25) of full strength (228 of 255). Its direction moves the
    // shadow by z x 0.5 = 1 along +x: beside the caster, the lit floor half covered by the
    // shadow's black at alpha 0.5.
    const float perUnit = kHeight / 4.0f;
    const int shadowX = static_cast<int>(kWidth / 2 + 1.0f * perUnit);
    EXPECT_NEAR(PixelAt(shown, shadowX, kHeight / 2).r, 114, 2);
    EXPECT_EQ(PixelAt(shown, kWidth / 2, kHeight / 2), (Rgb{228, 0, 0}));
    EXPECT_EQ(PixelAt(shown, static_cast<int>(kWidth / 2 - 1.0f * perUnit), kHeight / 2),
              (Rgb{228, 228, 228}));
}

TEST_F(FrameRenderer, AnObjectFlaggedNotClippedIgnoresTheUserPlanesAndTheNextDoesNot) {
    // The user plane keeps x >= 0 and an extra plane y >= 0: only the upper right quarter.
    Quad clipped(-1.5f, 0, 0, 1, 0, 0);
    Quad free(1.5f, 0, 0, 0, 1, 0);
    Quad after(-1.5f, 0, -1, 0, 0, 1);
    free.object->notClipped = true;
    const math::Plane user{1, 0, 0, 1.5f};  // x >= -1.5
    const math::Plane extra{0, 1, 0, 0};    // y >= 0
    params.userClipPlane = &user;
    params.extraClipPlanes = &extra;
    params.extraClipPlaneCount = 1;
    LookFrom({0, 0, 10}, true, 4.0f);
    params.headlight = 1;
    const image::Bitmap shown = Render({clipped.object, free.object, after.object});
    DumpPicture(shown, "not_clipped");
    const float perUnit = kHeight / 4.0f;
    const auto at = [&](float x, float y) {
        return PixelAt(shown, static_cast<int>(kWidth / 2 + x * perUnit),
                       static_cast<int>(kHeight / 2 - y * perUnit));
    };
    EXPECT_EQ(at(-1.0f, 0.5f), (Rgb{255, 0, 0}));
    EXPECT_EQ(at(-2.0f, 0.5f), kBackground);   // both the red quad and the blue one behind are cut
    EXPECT_EQ(at(-1.0f, -0.5f), kBackground);  // below y = 0 for both
    EXPECT_EQ(at(1.5f, -0.5f), (Rgb{0, 255, 0}));  // the free quad is whole
    EXPECT_EQ(
        CurrentRoot()->devices().mainGfxDevice()->GetRenderState(gfx::RenderState::ClipPlaneEnable),
        0b101u);
}

TEST_F(FrameRenderer, ALostDeviceDrawsNothingAndTheNextFrameDrawsAgain) {
    Quad quad(0, 0, 0, 1, 1, 1);
    LookFrom({0, 0, 10});
    params.headlight = 1;
    gfx::Driver* driver = CurrentRoot()->devices().driver();
    driver->Script().cooperativeLevel = [](const gfx::Device&) { return gfx::kDeviceLost; };
    Render({quad.object});
    EXPECT_EQ(window.presents, 0);
    EXPECT_FALSE(backBuffer->parts[0]->busy);
    driver->Script().cooperativeLevel = nullptr;
    Render({quad.object});
    EXPECT_EQ(window.presents, 1);
}

TEST_F(FrameRenderer, MaskObjectsHideWhatLiesBehindThemWithoutBeingSeen) {
    Quad mask(0, 0, 1, 0, 1, 0);
    Quad behind(0, 0, 0, 1, 0, 0);
    const math::Mat4 aside = math::Translation({2.5f, 0, 0});
    Quad beside(0, 0, 0, 1, 0, 0);
    ZVSetObjectTransform(beside.object, &aside);
    base::zoruVector<Object_*> masks;
    masks.Append(mask.object);
    params.maskObjects = &masks;
    LookFrom({0, 0, 10}, true, 4.0f);
    params.headlight = 1;
    const image::Bitmap shown = Render({behind.object, beside.object});
    DumpPicture(shown, "mask_objects");
    EXPECT_EQ(PixelAt(shown, kWidth / 2, kHeight / 2), kBackground);
    EXPECT_EQ(PixelAt(shown, kWidth / 2 + 40, kHeight / 2), (Rgb{255, 0, 0}));
    EXPECT_EQ(params.maskObjects, &masks);
}

TEST_F(FrameRenderer, ModesChangeWhatIsClearedDrawnAndPresented) {
    Quad quad(0, 0, 0, 1, 0, 0);
    LookFrom({0, 0, 10}, true, 4.0f);
    params.headlight = 1;
    // A device marked for a reset to its window is reset before the frame.
    Device_* main = CurrentRoot()->devices().mainDevice();
    main->resetPending = true;
    params.mode = render_mode::kWireframe;
    const image::Bitmap wire = Render({quad.object});
    DumpPicture(wire, "wireframe");
    EXPECT_FALSE(main->resetPending);
    EXPECT_EQ(window.presents, 1);
    EXPECT_EQ(PixelAt(wire, kWidth / 2 + 3, kHeight / 2 + 9), kBackground);  // inside the quad
    int red = 0;
    for (int x = 0; x < kWidth; ++x) {
        red += PixelAt(wire, x, kHeight / 2).r == 255 ? 1 : 0;
    }
    EXPECT_GE(red, 2);  // its left and right edges
    EXPECT_LE(red, 6);
    // The stencil-only mode writes no colour and presents nothing.
    params.mode = render_mode::kStencilOnly;
    Render({quad.object});
    EXPECT_EQ(window.presents, 1);
    // The light-buffer mode clears to white and draws unlit.
    params.mode = render_mode::kLightBufferOnly;
    const image::Bitmap unlit = Render({quad.object});
    EXPECT_EQ(PixelAt(unlit, 1, 1), (Rgb{255, 255, 255}));
}

// Two monitors of 48 x 64 side by side and one device on the first: a window over both is drawn
// in two parts.
std::shared_ptr<gfx::Driver> SmallDevice() {
    std::string error;
    std::shared_ptr<gfx::Driver> driver = gfx::Driver::Open(&error);
    if (driver != nullptr) {
        gfx::AdapterInfo adapter = driver->RealAdapter();
        adapter.mode.width = 48;
        adapter.mode.height = 64;
        adapter.monitor = 1;
        driver->SetAdapters({adapter});
        driver->SetMonitors({{{0, 0, 48, 64}, 1}, {{48, 0, 96, 64}, 2}});
    }
    return driver;
}

class TwoParts : public ::testing::Test {
  protected:
    void SetUp() override {
        SetDriverFactoryForTests(SmallDevice);
        ASSERT_EQ(ZVStart(nullptr), base::kOk);
        SetDriverFactoryForTests(nullptr);
    }
    void TearDown() override { EXPECT_EQ(ZVStop(), base::kOk); }
};

TEST_F(TwoParts, APixelCallbackGetsEachPartAndAnEmptyTargetListIsFilledForTheFrame) {
    CaptureWindow window(96, 64);
    BackBuffer_* backBuffer = nullptr;
    std::int32_t status = 0;
    ASSERT_EQ(ZVCreateBackBuffer(&window, &backBuffer, &status), base::kOk);
    ASSERT_EQ(backBuffer->parts.size(), 2u);
    struct Seen {
        std::vector<PixelCallbackInfo> parts;
        std::vector<std::uint32_t> firstPixels;
    };
    static Seen seen;
    seen = {};
    ZVRenderParams params;
    params.backBuffer = backBuffer;
    params.pixelCallback = [](std::uint32_t, const PixelCallbackInfo& info) {
        seen.parts.push_back(info);
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, info.pixels, 4);
        seen.firstPixels.push_back(pixel);
    };
    std::vector<OffscreenTargetSet> targets;
    ScenePassArguments arguments;
    arguments.targets = &targets;
    arguments.lastPass = false;
    ASSERT_EQ(RenderScenePass(params, arguments), base::kOk);
    ASSERT_EQ(seen.parts.size(), 2u);
    EXPECT_EQ(targets.size(), 2u);
    EXPECT_EQ(seen.parts[1].partIndex, 1u);
    EXPECT_EQ(seen.parts[1].partCount, 2u);
    EXPECT_EQ(seen.parts[1].part, (gfx::Rect{48, 0, 96, 64}));
    EXPECT_EQ(seen.parts[0].backBuffer, (gfx::Rect{0, 0, 96, 64}));
    EXPECT_EQ(seen.firstPixels[0] & 0xFFFFFF, 0x3A6EA5u);
    EXPECT_EQ(window.presents, 0);
    // The next pass of the frame draws into the same targets, and the last one lets them go.
    const auto first = targets[0].target;
    arguments.lastPass = true;
    ASSERT_EQ(RenderScenePass(params, arguments), base::kOk);
    EXPECT_EQ(seen.parts.size(), 4u);
    EXPECT_TRUE(targets.empty());
    EXPECT_EQ(CurrentRoot()->devices().mainGfxDevice()->GetRenderTarget() == first, false);
    ZVReleaseBackBuffer(&backBuffer);
}

TEST_F(FrameRenderer, LevelsOfDetailAndAlternativesReplaceTheModelForTheDraw) {
    Quad red(0, 0, 0, 1, 0, 0);
    Quad green(0, 0, 0, 0, 1, 0);
    Quad blue(0, 0, 0, 0, 0, 1);
    LookFrom({0, 0, 10}, true, 4.0f);
    params.headlight = 1;
    Model_* model = red.object->model();
    // The quad covers a bit more than half the picture's height (its sphere about 45 pixels):
    // a level for sizes below 30 is not taken, one for sizes below 1000 is.
    // The model holds one reference of each model linked to it.
    const auto link = [](std::vector<Model_::LinkedModel>& list, Model_* linked, float value) {
        linked->AddRef();
        list.push_back({linked, value});
    };
    link(model->levelsOfDetail(), green.object->model(), 30.0f);
    EXPECT_EQ(PixelAt(Render({red.object}), kWidth / 2, kHeight / 2), (Rgb{255, 0, 0}));
    Model_* far = blue.object->model();
    link(model->levelsOfDetail(), far, 1000.0f);
    const image::Bitmap small = Render({red.object});
    DumpPicture(small, "level_of_detail");
    EXPECT_EQ(PixelAt(small, kWidth / 2, kHeight / 2), (Rgb{0, 0, 255}));
    EXPECT_EQ(red.object->model(), model);  // the object keeps its own model

    // An alternative chosen by key, then by key and mask; its own levels apply to it.
    Quad white(0, 0, 0, 1, 1, 1);
    link(model->alternatives(), white.object->model(), 0x12);
    params.alternativeKey = 0x12;
    EXPECT_EQ(PixelAt(Render({red.object}), kWidth / 2, kHeight / 2), (Rgb{255, 255, 255}));
    params.alternativeKey = 0x32;
    EXPECT_EQ(PixelAt(Render({red.object}), kWidth / 2, kHeight / 2), (Rgb{0, 0, 255}));
    base::zoruVector<std::uint32_t> masks;
    masks.Append(0x0F);
    params.alternativeMasks = &masks;
    EXPECT_EQ(PixelAt(Render({red.object}), kWidth / 2, kHeight / 2), (Rgb{255, 255, 255}));
}

// A render record lays its layers over every part of the model, each where its mask lets it:
// the second layer first, then the first one over it.
TEST_F(FrameRenderer, RenderRecordsLayTheirMaterialsOverThePartsThroughTheirMasks) {
    Quad quad(0, 0, 0, 1, 0, 0);
    LookFrom({0, 0, 10}, true, 4.0f);
    params.headlight = 1;
    // The mask's left texel is opaque, its right one clear; no colour key.
    TextureLoadParams unkeyed;
    unkeyed.colourKey = 0;
    unkeyed.filter = unkeyed.mipFilter = 1;
    const std::uint32_t leftOnly[] = {0xFFFFFFFF, 0x00FFFFFF};
    const std::uint32_t everywhere[] = {0xFFFFFFFF, 0xFFFFFFFF};
    Texture_* leftMask = nullptr;
    Texture_* fullMask = nullptr;
    ASSERT_EQ(ZVCreateTextureFromPixels(leftOnly, nullptr, 2, 1, &unkeyed, &leftMask, nullptr),
              base::kOk);
    ASSERT_EQ(ZVCreateTextureFromPixels(everywhere, nullptr, 2, 1, &unkeyed, &fullMask, nullptr),
              base::kOk);
    ModelRenderRecord record;
    record.first = {Colour(0, 0, 1), leftMask->mainTexture(), {1, 1, 0, 0}};
    record.second = {Colour(0, 1, 0), fullMask->mainTexture(), {1, 1, 0, 0}};
    own(quad).renderRecords().push_back(std::move(record));
    const image::Bitmap shown = Render({quad.object});
    DumpPicture(shown, "render_records");
    const Rgb left = PixelAt(shown, kWidth / 2 - 8, kHeight / 2);
    const Rgb right = PixelAt(shown, kWidth / 2 + 8, kHeight / 2);
    EXPECT_TRUE(left.b > 200 && left.r < 40 && left.g < 40) << left;
    EXPECT_TRUE(right.g > 200 && right.r < 40 && right.b < 40) << right;
    own(quad).renderRecords().clear();
    ZVReleaseTexture(&leftMask);
    ZVReleaseTexture(&fullMask);
}

// Clipped instances draw the parts again at their own places, cut by their planes; when the
// first has a place of its own the object itself is not drawn.
TEST_F(FrameRenderer, ClippedInstancesDrawTheObjectAgainAtTheirPlacesCutByTheirPlanes) {
    Quad quad(0, 0, 0, 1, 0, 0);
    LookFrom({0, 0, 10}, true, 4.0f);  // 6 x 4 units over 96 x 64 pixels
    params.headlight = 1;
    const math::Plane keepAll{0, 0, 1, 100};
    ClippedInstance leftCopy{
        quad.object, true, {keepAll, keepAll, keepAll}, math::Translation({-2, 0, 0}), {}, nullptr};
    ClippedInstance rightHalf{quad.object,
                              true,
                              {math::Plane{1, 0, 0, -2}, keepAll, keepAll},
                              math::Translation({2, 0, 0}),
                              {},
                              nullptr};
    quad.object->instances = {leftCopy, rightHalf};
    const image::Bitmap shown = Render({quad.object});
    DumpPicture(shown, "clipped_instances");
    const auto red = [&shown](int x) { return PixelAt(shown, x, kHeight / 2).r > 200; };
    EXPECT_TRUE(red(16));           // the left copy, whole
    EXPECT_FALSE(red(kWidth / 2));  // the object's own place
    EXPECT_FALSE(red(72));          // the right copy's cut-off half
    EXPECT_TRUE(red(88));           // its kept half
    EXPECT_EQ(
        CurrentRoot()->devices().mainGfxDevice()->GetRenderState(gfx::RenderState::ClipPlaneEnable),
        0u);
    // An instance without a place of its own draws at its source; the object is drawn too.
    Quad other(0, 0, 0, 0, 1, 0);
    const math::Mat4 aside = math::Translation({2, 0, 0});
    ZVSetObjectTransform(other.object, &aside);
    quad.object->instances = {{other.object, false, {}, {}, {}, nullptr}};
    const image::Bitmap both = Render({quad.object});
    EXPECT_GT(PixelAt(both, kWidth / 2, kHeight / 2).r, 200);
    EXPECT_GT(PixelAt(both, 80, kHeight / 2).r, 200);
    quad.object->instances.clear();
}

// An instance's planes go after the highest plane the frame uses (planes 0 and 2 give 3 to 5),
// so the user's plane and the extra one still cut the copies.
TEST_F(FrameRenderer, ClippedInstancesKeepTheFramesPlanesAndTakeTheNextFreeOnes) {
    Quad quad(0, 0, 0, 1, 0, 0);
    LookFrom({0, 0, 10}, true, 4.0f);  // 16 pixels a unit
    params.headlight = 1;
    const math::Plane user{0, 1, 0, 0};    // y >= 0
    const math::Plane extra{-1, 0, 0, 2};  // x <= 2
    params.userClipPlane = &user;
    params.extraClipPlanes = &extra;
    params.extraClipPlaneCount = 1;
    const math::Plane keepAll{0, 0, 1, 100};
    const math::Plane leftOfMinusTwo{-1, 0, 0, -2};
    quad.object->instances = {
        {quad.object, true, {leftOfMinusTwo, keepAll, keepAll}, math::Translation({-2, 0, 0})},
        {quad.object, true, {keepAll, keepAll, keepAll}, math::Translation({2, 0, 0})},
    };
    const image::Bitmap shown = Render({quad.object});
    DumpPicture(shown, "clipped_instances_frame_planes");
    const auto red = [&shown](float x, float y) {
        return PixelAt(shown, static_cast<int>(kWidth / 2 + x * 16),
                       static_cast<int>(kHeight / 2 - y * 16))
                   .r > 200;
    };
    EXPECT_TRUE(red(-2.5f, 0.5f));
    EXPECT_FALSE(red(-1.5f, 0.5f));   // the instance's own plane
    EXPECT_FALSE(red(-2.5f, -0.5f));  // the user's plane
    EXPECT_TRUE(red(1.5f, 0.5f));
    EXPECT_FALSE(red(2.5f, 0.5f));   // the extra plane
    EXPECT_FALSE(red(1.5f, -0.5f));  // the user's plane
    EXPECT_EQ(
        CurrentRoot()->devices().mainGfxDevice()->GetRenderState(gfx::RenderState::ClipPlaneEnable),
        0b101u);
    quad.object->instances.clear();
}

// A level of detail stands in for an object during its draw only: afterwards it holds no
// pointer to the object, which may be gone before the level is drawn or examined again.
TEST_F(FrameRenderer, ALevelOfDetailKeepsNoPointerToTheObjectItDrew) {
    Quad own(0, 0, 0, 1, 0, 0);
    Quad level(0, 0, 0, 0, 0, 1);
    LookFrom({0, 0, 10}, true, 4.0f);
    params.headlight = 1;
    Model_* model = own.object->model();
    Model_* far = level.object->model();
    far->AddRef();
    model->levelsOfDetail().push_back({far, 1000.0f});
    Object_* copy = nullptr;
    ASSERT_EQ(ZVCreateObject(model, &copy, nullptr), base::kOk);
    copy->SetDeformations({Deformation{{1, 0, 0, 0}, 1, 2, 0}});
    EXPECT_EQ(PixelAt(Render({copy}), kWidth / 2, kHeight / 2), (Rgb{0, 0, 255}));
    EXPECT_NE(far->currentObject(), copy);
    ZVReleaseObject(&copy);
    // Examining and drawing the level afterwards touches nothing of the object that is gone.
    far->BindObject(far->currentObject(), 0);
    BuildEdgeLists(*far, *view, true);
    FreeEdgeLists(*far);
    EXPECT_EQ(PixelAt(Render({level.object}), kWidth / 2, kHeight / 2), (Rgb{0, 0, 255}));
}

}  // namespace

namespace {

// Asking for mirrors in a scene that has none gives the plain frame, textures and all.
TEST_F(FrameRenderer, AskingForMirrorsWithoutAnyDrawsThePlainFrame) {
    Model_* model = nullptr;
    ASSERT_EQ(ZVLoadModel(ZR_SOURCE_DIR "/samples/courtyard.3ds", &model), base::kOk);
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(model, &object, nullptr), base::kOk);
    ZVReleaseModel(&model);
    LookFrom({0.3f, 0.6f, 0.8f}, false, 1.0f);
    params.headlight = 1;
    const image::Bitmap plain = Render({object});
    params.mode |= render_mode::kMirrors;
    const image::Bitmap asked = Render({object});
    DumpPicture(asked, "mirrors_asked_none_there");
    EXPECT_EQ(asked.pixels, plain.pixels);
    ZVReleaseObject(&object);
}

}  // namespace

// A caster outside the view still throws its shadow into it.
TEST_F(FrameRenderer, AShadowFallsIntoTheViewFromACasterOutsideIt) {
    Quad floorQuad(0, 0, 0, 1, 1, 1);
    const math::Mat4 big = math::Scaling({4, 4, 1});
    ZVSetObjectTransform(floorQuad.object, &big);
    Quad caster(0, 0, 2, 1, 0, 0);
    // Above the top of the view, whose edge at z = 2 lies at y = 1.6.
    const math::Mat4 high = math::Scaling({0.25f, 0.25f, 1}) * math::Translation({0, 2.2f, 2});
    ZVSetObjectTransform(caster.object, &high);
    Light_* sun = WhiteLight({0, -1, -1});
    const math::Plane ground{0, 0, 1, -0.01f};
    ASSERT_EQ(ZVSetObjectShadowCasting(caster.object, &sun, 1, &ground, 1), base::kOk);
    LookFrom({0, 0, 10});
    params.shadows = 1;
    const image::Bitmap shown = Render({floorQuad.object, caster.object}, {sun});
    DumpPicture(shown, "planar_shadow_from_outside");
    // The shadow lies 2 below the caster, round y = 0.2.
    const float perUnit = kHeight / 4.0f;
    const Rgb shadow = PixelAt(shown, kWidth / 2, static_cast<int>(kHeight / 2 - 0.2f * perUnit));
    const Rgb floor = PixelAt(shown, kWidth / 2 + 20, kHeight / 2);
    EXPECT_GT(floor.r, 100) << floor;
    EXPECT_LT(shadow.r * 4, floor.r * 3) << shadow << floor;
    ZVReleaseLight(&sun);
}

// A shadow in fog is fogged as the floor under it is: a pixel of it takes the fog colour by the
// share the floor beside it does, and nothing of it is left in full fog. The flattening leaves
// the shadow's points with a w other than 1, which the fog distance must divide out, and it has
// no inverse: a lamp near the one-sided caster throws its shadow as the far sun does.
TEST_F(FrameRenderer, AShadowInFogFadesAsItsFloorDoes) {
    const ShadowOverFloor scene;
    Object_* floorQuad = scene.floorQuad.object;
    Object_* caster = scene.caster.object;
    LightDesc desc = DefaultLightDesc();
    desc.light.type = gfx::LightType::Point;
    desc.light.ambient = {0, 0, 0, 1};
    desc.light.specular = {0, 0, 0, 1};
    desc.light.range = 10000;
    desc.light.attenuation0 = 1;
    Light_* lamp = nullptr;
    ASSERT_EQ(ZVCreateLight(&desc, &lamp), base::kOk);
    const math::Mat4 lampAt = math::Translation({-2, 0, 6});
    ZVSetLightTransform(lamp, &lampAt);
    LookFrom({0, 0, 10});
    // Either light throws the caster's shadow one unit along +x.
    const float perUnit = kHeight / 4.0f;
    const int shadowX = static_cast<int>(kWidth / 2 + 1.0f * perUnit);
    const int floorX = static_cast<int>(kWidth / 2 - 1.0f * perUnit);
    const int y = kHeight / 2;
    const ColourF grey{0.5f, 0.5f, 0.5f, 1};
    const math::Plane ground{0, 0, 1, -0.01f};
    struct Case {
        const char* name;
        Light_* light;
        float end;  // the fog is linear from the near plane to here beyond it
    };
    const Case cases[] = {{"sun_half_fog", scene.sun, 20},
                          {"sun_near_fog", scene.sun, 5},
                          {"sun_full_fog", scene.sun, 1},
                          {"lamp_half_fog", lamp, 20},
                          {"lamp_full_fog", lamp, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Light_* light = c.light;
        ASSERT_EQ(ZVSetObjectShadowCasting(caster, &light, 1, &ground, 1), base::kOk);
        params.fog = nullptr;
        params.shadows = 0;
        const int unshadowed = PixelAt(Render({floorQuad}, {light}), shadowX, y).r;
        params.shadows = 1;
        const image::Bitmap clear = Render({floorQuad, caster}, {light});
        FogDesc fog = MakeFog(0, c.end, &grey, true, false);
        params.fog = &fog;
        const image::Bitmap fogged = Render({floorQuad, caster}, {light});
        DumpPicture(fogged, std::string("shadow_") + c.name);
        const int floorClear = PixelAt(clear, floorX, y).r;
        const int shadowClear = PixelAt(clear, shadowX, y).r;
        EXPECT_NEAR(shadowClear, unshadowed / 2, 2);
        const float f = static_cast<float>(PixelAt(fogged, floorX, y).r - 127) /
                        static_cast<float>(floorClear - 127);
        EXPECT_NEAR(PixelAt(fogged, shadowX, y).r, (1 - f) * 127 + f * shadowClear, 3) << f;
        if (c.end < 2) {
            EXPECT_EQ(PixelAt(fogged, shadowX, y), (Rgb{127, 127, 127}));
        }
    }
    params.fog = nullptr;
    ZVReleaseLight(&lamp);
}
