#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "baseline.h"
#include "engine/geometry/mirror_planes.h"
#include "engine/geometry/object.h"
#include "engine/geometry/progressive_mesh.h"
#include "engine/render/background.h"
#include "engine/render/cell_graph.h"
#include "engine/render/fog.h"
#include "engine/render/light.h"
#include "engine/render/light_rig.h"
#include "engine/render/material_tiles.h"
#include "engine/render/scene_pick.h"
#include "engine/resources/material.h"
#include "engine/resources/tex_effects.h"
#include "engine/resources/texture_sources.h"
#include "geometry_fixtures.h"
#include "platform/math/matrix.h"
#include "render_fixture.h"
#include "scene_pass_fixture.h"

namespace {

constexpr Rgb kBackground{58, 110, 165};

Material_* Colour(float r, float g, float b, float a = 1.0f) {
    Material_* material = nullptr;
    EXPECT_EQ(ZVCreateMaterial(r, g, b, a, &material), base::kOk);
    return material;
}

// An object of a model built from the geometry; the model's reference passes to the object.
Object_* Place(GeometryArrays geometry, const math::Mat4& placement = {}) {
    auto* model = new Model_();
    EXPECT_EQ(model->BuildFromArrays(std::move(geometry), {}), base::kOk);
    Object_* object = nullptr;
    EXPECT_EQ(ZVCreateObject(model, &object, &placement), base::kOk);
    ZVReleaseModel(&model);
    return object;
}

// A cube of side `size` in one colour.
Object_* Box(Material_* material, math::Vec3 centre, float size) {
    GeometryArrays cube = Cube();
    cube.parts[0].material = material;
    material->AddRef();
    return Place(std::move(cube),
                 math::Scaling({size / 2, size / 2, size / 2}) * math::Translation(centre));
}

// A floor mirror in y = 0 from x = 0.5 to 3 and z = -1 to 4.
Object_* FloorMirror(Material_* glass) {
    GeometryArrays floor;
    AddQuad(floor, 0, 0, 0, glass);
    Object_* mirror =
        Place(std::move(floor), math::Scaling({1.25f, 2.5f, 1}) * math::RotationX(-1.5707964f) *
                                    math::Translation({1.75f, 0, 1.5f}));
    PlaneSettings settings = GetPlaneSettings(mirror->model()->parts()[0]);
    settings.mirror = 1;
    settings.mirrorPlane = {0, 0, 1, 0};  // the quad's own plane, in model space
    EXPECT_EQ(ZVSetModelPartMirror(mirror->model(), 0, 0, &settings), base::kOk);
    return mirror;
}

bool IsNear(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

bool Reddish(Rgb c) {
    return c.r > c.g + 25 && c.r > c.b;
}
bool Greenish(Rgb c) {
    return c.g > c.r + 25 && c.g > c.b;
}

class SceneRender : public RenderTest {
  protected:
    void Look(math::Vec3 eye, math::Vec3 target, math::Vec3 up, float height = 4.0f) {
        ZVReleaseView(&view);
        ASSERT_EQ(ZVCreateView(&eye, &target, &up, 0, height * kWidth / kHeight, height, 0.1f,
                               100.0f, &view),
                  base::kOk);
        params.view = view;
    }
    // The number of pixels near a colour.
    static int Count(const image::Bitmap& shown, Rgb colour, int tolerance = 40) {
        int count = 0;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                count += IsNear(PixelAt(shown, x, y), colour, tolerance) ? 1 : 0;
            }
        }
        return count;
    }
};

TEST_F(SceneRender, ARedBoxIsReflectedUpsideDownAndOnlyInsideTheMirror) {
    Material_* red = Colour(1, 0, 0);
    Material_* green = Colour(0, 1, 0);
    Material_* glass = Colour(0.3f, 0.3f, 0.3f, 0.5f);
    Object_* top = Box(red, {0.5f, 1.5f, 0}, 1);
    Object_* bottom = Box(green, {0.5f, 0.5f, 0}, 1);
    // A floor mirror in y = 0 whose left edge cuts the reflection in half.
    Object_* mirror = FloorMirror(glass);

    Look({0.5f, 3, 9}, {0.5f, 0.5f, 0}, {0, 1, 0}, 6);
    params.headlight = 1;
    params.mode = render_mode::kMirrors;
    std::uint32_t groups = 9;
    params.mirrorGroupCount = &groups;
    Render({top, bottom, mirror});
    EXPECT_EQ(groups, 1u);
    EXPECT_EQ(window.presents, 0);
    params.mirrorGroupCount = nullptr;
    const image::Bitmap shown = Render({top, bottom, mirror});
    DumpPicture(shown, "mirror_floor");
    ExpectMatchesBaseline(shown, "mirror_floor");

    // Down the column through the boxes: red, green, and in the mirror (joining the green box's
    // foot) green before red.
    const int column = kWidth / 2 + 3;
    std::vector<char> runs;
    for (int y = 0; y < kHeight; ++y) {
        const Rgb c = PixelAt(shown, column, y);
        const char k = Reddish(c) ? 'r' : Greenish(c) ? 'g' : '.';
        if (k != '.' && (runs.empty() || runs.back() != k)) {
            runs.push_back(k);
        }
    }
    EXPECT_EQ(std::string(runs.begin(), runs.end()), "rgr");
    // Left of the mirror's edge nothing of the boxes shows below the floor line.
    const int left = kWidth / 2 - 4;
    for (int y = kHeight / 2 + 8; y < kHeight; ++y) {
        const Rgb c = PixelAt(shown, left, y);
        EXPECT_FALSE(Reddish(c) || Greenish(c)) << y;
    }
    EXPECT_EQ(glass->colours.diffuse.a, 0.5f);
    for (Object_* o : {top, bottom, mirror}) {
        ZVReleaseObject(&o);
    }
    for (Material_* m : {red, green, glass}) {
        ZVReleaseMaterial(&m);
    }
}

// A texture of one colour, 4 x 4 texels.
Texture_* Plain(std::uint32_t argb) {
    std::vector<std::uint32_t> texels(16, argb);
    Texture_* texture = nullptr;
    EXPECT_EQ(CreateTextureFromPixels(texels.data(), nullptr, 4, 4, nullptr, &texture, nullptr),
              base::kOk);
    return texture;
}

TEST_F(SceneRender, EachBackdropKindFillsTheViewAroundTheEye) {
    const std::uint32_t sky[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                  0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    struct Case {
        const char* name;
        std::uint32_t kind;
        int textures;
        math::Vec3 direction;  // the eye looks along it, z up
        Rgb centre;
    };
    const Case cases[] = {
        {"backdrop_picture", background_kind::kPicture, 1, {0, 1, 0}, {255, 0, 0}},
        {"backdrop_sphere", background_kind::kSphere, 1, {0, 1, 0}, {255, 0, 0}},
        {"backdrop_cylinder", background_kind::kCylinder, 2, {1, 0.2f, 0}, {255, 0, 0}},
        {"backdrop_skybox_front", background_kind::kSkyBox, 6, {1, 0, 0}, {255, 0, 0}},
        {"backdrop_skybox_side", background_kind::kSkyBox, 6, {0, 1, 0}, {0, 0, 255}},
        {"backdrop_skybox_top", background_kind::kSkyBox, 6, {0.01f, 0, 1}, {0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackgroundSettings settings;
        settings.kind = c.kind;
        for (int k = 0; k < c.textures; ++k) {
            settings.images.push_back(Plain(sky[k]));
        }
        Background_* background = nullptr;
        ASSERT_EQ(ZVCreateBackground(&settings, &background), base::kOk);
        ReleaseBackgroundTextures(settings);
        const math::Vec3 eye{0, 0, 0.5f};
        Look(eye, eye + c.direction * 10.0f, {0, 0, 1});
        params.background = background;
        const image::Bitmap shown = Render({});
        DumpPicture(shown, c.name);
        EXPECT_TRUE(IsNear(PixelAt(shown, kWidth / 2, kHeight / 2), c.centre, 8))
            << PixelAt(shown, kWidth / 2, kHeight / 2);
        params.background = nullptr;
        ZVReleaseBackground(&background);
    }
}

TEST_F(SceneRender, TheGradientRunsFromSkyToGroundAcrossTheHorizon) {
    BackgroundSettings settings;  // the default colours: blue sky, green ground
    settings.kind = background_kind::kStoredGradient;
    Background_* background = nullptr;
    ASSERT_EQ(ZVCreateBackground(&settings, &background), base::kOk);
    Look({0, 0, 0}, {0, 10, 0}, {0, 0, 1}, 30);
    params.background = background;
    const image::Bitmap shown = Render({});
    DumpPicture(shown, "backdrop_gradient");
    const Rgb top = PixelAt(shown, kWidth / 2, 1);
    const Rgb bottom = PixelAt(shown, kWidth / 2, kHeight - 2);
    EXPECT_GT(top.b, top.g);
    EXPECT_GT(bottom.g, bottom.b);
    // Along a row the colour does not change: the gradient follows latitude only.
    EXPECT_TRUE(IsNear(PixelAt(shown, 2, 5), PixelAt(shown, kWidth - 3, 5), 3));
    ExpectMatchesBaseline(shown, "backdrop_gradient");
    params.background = nullptr;
    ZVReleaseBackground(&background);
}

TEST_F(SceneRender, FogFillsTheBackgroundAndFadesDistantObjects) {
    Material_* white = Colour(1, 1, 1);
    Object_* nearBox = Box(white, {-1, 0, 3}, 1);
    Object_* farBox = Box(white, {1.5f, 0, -20}, 6);
    const ColourF grey{0.5f, 0.5f, 0.5f, 1};
    FogDesc fog = MakeFog(0, 15, &grey, true, false);  // fully grey 15 units in
    params.fog = &fog;
    params.headlight = 1;
    LookFrom({0, 0, 10});
    const image::Bitmap shown = Render({nearBox, farBox});
    DumpPicture(shown, "fog");
    EXPECT_TRUE(IsNear(PixelAt(shown, 1, 1), {127, 127, 127}, 1));
    const Rgb nearPixel = PixelAt(shown, 25, kHeight / 2);
    const Rgb farPixel = PixelAt(shown, 60, kHeight / 2);
    EXPECT_GT(nearPixel.r, farPixel.r + 5) << nearPixel << farPixel;
    EXPECT_TRUE(IsNear(farPixel, {127, 127, 127}, 2)) << farPixel;
    ExpectMatchesBaseline(shown, "fog");
    params.fog = nullptr;
    ZVReleaseObject(&nearBox);
    ZVReleaseObject(&farBox);
    ZVReleaseMaterial(&white);
}

TEST_F(SceneRender, ALightShowsItsGlowAndFlareOnlyWithColour) {
    LightDesc desc = DefaultLightDesc();
    desc.light.type = gfx::LightType::Point;
    desc.light.position = {1, 0.5f, 0};
    desc.glowKind = 2;
    desc.glowSize = 2.0f;
    desc.glowAlpha = 1.0f;
    desc.flareKind = 4;
    desc.flareSize = 1.0f;
    desc.flareIntensity = 4.0f;
    Light_* light = nullptr;
    ASSERT_EQ(ZVCreateLight(&desc, &light), base::kOk);
    const math::Mat4 placement = math::Translation({1, 0.5f, 0});
    ASSERT_EQ(ZVSetLightTransform(light, &placement), base::kOk);
    LookFrom({0, 0, 10});
    const image::Bitmap shown = Render({}, {light});
    DumpPicture(shown, "glow_flare");
    int changed = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            changed += PixelAt(shown, x, y) != kBackground ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 100);
    ExpectMatchesBaseline(shown, "glow_flare");
    // A wireframe frame is the same frame with its triangles drawn as edges: the sprites are
    // still there, as lines.
    params.mode = render_mode::kWireframe;
    const image::Bitmap wires = Render({}, {light});
    params.mode = render_mode::kNormal;
    DumpPicture(wires, "glow_flare_wireframe");
    EXPECT_GT(kWidth * kHeight - Count(wires, kBackground, 0), 20);

    desc.diffuseOn = desc.specularOn = desc.ambientOn = 0;
    ZVSetLightDesc(light, &desc);
    const image::Bitmap dark = Render({}, {light});
    EXPECT_EQ(Count(dark, kBackground, 0), kWidth * kHeight);
    ZVReleaseLight(&light);
}

TEST_F(SceneRender, CellsShowOnlyWhatTheirOpenPortalsLetThrough) {
    Material_* red = Colour(1, 0, 0);
    Object_* here = Box(red, {-1.5f, 0, 0}, 1);
    Object_* there = Box(red, {1.5f, 0, 0}, 1);
    CellGraph_ cells;
    Cell& first = cells.AddCell();
    Cell& second = cells.AddCell();
    first.objects = {here};
    second.objects = {there};
    CellPortal portal;
    portal.plane = {-1, 0, 0, 0.5f};  // x = 0.5, facing the first cell
    portal.vertices = {{0.5f, -3, -3}, {0.5f, 3, -3}, {0.5f, 3, 8}, {0.5f, -3, 8}};
    CellConnection& door = cells.Connect(first, second, {portal});
    params.cells = &cells;
    params.headlight = 1;
    LookFrom({0, 0, 10});

    struct Case {
        std::uint8_t marker;
        bool secondShown;
    };
    for (const Case c : {Case{portal_marker::kOpen, true}, Case{portal_marker::kClosed, false},
                         Case{portal_marker::kOneWay, false}}) {
        SCOPED_TRACE(static_cast<int>(c.marker));
        door.portals[0].marker = c.marker;
        const image::Bitmap shown = Render({here, there});
        EXPECT_TRUE(here->visible);
        EXPECT_EQ(there->visible, c.secondShown);
        EXPECT_TRUE(Reddish(PixelAt(shown, 24, kHeight / 2)));
        EXPECT_EQ(Reddish(PixelAt(shown, 72, kHeight / 2)), c.secondShown);
    }
    // A portal wholly outside the view lets nothing through.
    door.portals[0].marker = portal_marker::kOpen;
    for (math::Vec3& v : door.portals[0].vertices) {
        v.y += 40;
    }
    Render({here, there});
    EXPECT_FALSE(there->visible);
    params.cells = nullptr;
    ZVReleaseObject(&here);
    ZVReleaseObject(&there);
    ZVReleaseMaterial(&red);
}

TEST_F(SceneRender, PickingFindsTheNearestOrFarthestHit) {
    Material_* red = Colour(1, 0, 0);
    Material_* blue = Colour(0, 0, 1);
    Object_* front = Box(red, {0, 0, 2}, 1);
    Object_* back = Box(blue, {0, 0, -2}, 1);
    LookFrom({0, 0, 10});
    Object_* objects[] = {front, back};
    const math::Vec3 centre{0, 0, 0};
    struct Case {
        bool farthest;
        std::uint32_t object;
        Material_* material;
    };
    for (const Case c : {Case{false, 0, red}, Case{true, 1, blue}}) {
        PickResult result;
        ASSERT_EQ(ZVPickObjects(c.farthest, view, 0, 0, nullptr, 2, objects, &centre, 0, &result),
                  base::kOk);
        EXPECT_EQ(result.hit, 1);
        EXPECT_EQ(result.objectIndex, c.object);
        EXPECT_NEAR(result.point.z, c.farthest ? -2.5f : 2.5f, 1e-3);
        EXPECT_EQ(result.material, c.material);
        LoadedPart_::Release(result.material);
    }
    const math::Vec3 corner{-0.95f, -0.95f, 0};
    PickResult missed;
    ASSERT_EQ(ZVPickObjects(false, view, 0, 0, nullptr, 2, objects, &corner, 0, &missed),
              base::kOk);
    EXPECT_EQ(missed.hit, 0);
    EXPECT_EQ(missed.objectIndex, 0u);
    EXPECT_EQ(missed.texture, (math::Vec2{0, 0}));
    EXPECT_EQ(missed.material, nullptr);
    EXPECT_EQ(ZVPickObjects(false, nullptr, 0, 0, nullptr, 2, objects, &corner, 0, &missed),
              base::kInvalidArg);

    // Through the window: its centre pixel.
    PickViewContext context{backBuffer, view, nullptr, 0};
    PickResult atWindow;
    ASSERT_EQ(ZVPickAtWindowPoint(&context, 2, objects, kWidth / 2, kHeight / 2, 0, &atWindow),
              base::kOk);
    EXPECT_EQ(atWindow.hit, 1);
    EXPECT_EQ(atWindow.objectIndex, 0u);
    LoadedPart_::Release(atWindow.material);
    ZVReleaseObject(&front);
    ZVReleaseObject(&back);
    ZVReleaseMaterial(&red);
    ZVReleaseMaterial(&blue);
}

// A block standing in the middle of its tile.
Model_* Pebble(Material_* material) {
    GeometryArrays cube = Cube();
    for (PositionRecord& corner : cube.positions) {
        corner.position = {0.5f + corner.position.x * 0.3f, 0.5f + corner.position.y * 0.3f,
                           0.3f + corner.position.z * 0.3f};
    }
    cube.parts[0].material = material;
    material->AddRef();
    auto* pebble = new Model_();
    EXPECT_EQ(pebble->BuildFromArrays(std::move(cube), {}), base::kOk);
    return pebble;
}

TEST_F(SceneRender, AnAttachedModelIsLaidIntoEveryTileOfTheSurface) {
    Material_* yellow = Colour(1, 1, 0);
    Model_* pebble = Pebble(yellow);
    Material_* ground = Colour(0.8f, 0.6f, 0.2f);
    ground->model = pebble;  // the material holds the model's reference
    GeometryArrays quad;
    AddQuad(quad, 0, 0, 0, ground);
    for (PositionRecord& corner : quad.positions) {
        corner.uv = corner.uv * 3.0f;  // three by three tiles
    }
    Object_* floor = Place(std::move(quad), math::Scaling({2, 2, 1}));

    std::vector<TileInstance> tiles;
    ASSERT_EQ(PlaceMaterialTiles(*floor->model(), 0, *floor, *ground, tiles, nullptr), base::kOk);
    // Each triangle covers the six tiles on its side of the diagonal and the three it crosses.
    EXPECT_GE(tiles.size(), 9u);
    EXPECT_LE(tiles.size(), 18u);
    EXPECT_EQ(PlaceMaterialTiles(*floor->model(), 5, *floor, *ground, tiles, nullptr), base::kFail);
    // A slot animated at speed 0 stays where it is and does not mark the frame animated.
    TexTransformBlock slot;
    slot.animated = true;
    std::uint8_t animated = 0;
    EXPECT_EQ(TimedSlotMatrix(slot, 0, &animated), slot.matrix);
    EXPECT_EQ(animated, 0);
    slot.speed = 0.5f;
    TimedSlotMatrix(slot, 0, &animated);
    EXPECT_EQ(animated, 1);

    params.headlight = 1;
    LookFrom({0, -6, 8}, false, 6);
    const image::Bitmap shown = Render({floor});
    DumpPicture(shown, "material_tiles");
    const auto changedByTiles = [&](const image::Bitmap& withTiles) {
        ground->model = nullptr;
        const image::Bitmap bare = Render({floor});
        ground->model = pebble;
        int changed = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                changed += PixelAt(withTiles, x, y) != PixelAt(bare, x, y) ? 1 : 0;
            }
        }
        return changed;
    };
    EXPECT_GT(changedByTiles(shown), 100);
    ExpectMatchesBaseline(shown, "material_tiles");
    // A wireframe frame lays the tiles too, as edges.
    params.mode = render_mode::kWireframe;
    const image::Bitmap wires = Render({floor});
    DumpPicture(wires, "material_tiles_wireframe");
    EXPECT_GT(changedByTiles(wires), 30);
    params.mode = render_mode::kNormal;
    ZVReleaseObject(&floor);
    ZVReleaseMaterial(&ground);
    ZVReleaseMaterial(&yellow);
}

TEST_F(SceneRender, ASceneCanBeRenderedIntoANewTexture) {
    Material_* red = Colour(1, 0, 0);
    Object_* box = Box(red, {0, 0, 0}, 2);
    LookFrom({0, 0, 10});
    params.headlight = 1;
    Texture_* texture = nullptr;
    params.outTexture = &texture;
    Render({box});
    params.outTexture = nullptr;
    EXPECT_EQ(window.presents, 0);
    ASSERT_NE(texture, nullptr);
    std::uint32_t width = 0, height = 0;
    ASSERT_EQ(texture->GetImageSize(&width, &height), base::kOk);
    EXPECT_EQ(width, static_cast<std::uint32_t>(kWidth));
    EXPECT_EQ(height, static_cast<std::uint32_t>(kHeight));
    gfx::LockedRect locked;
    ASSERT_EQ(texture->mainTexture()->LockRect(0, &locked), base::kOk);
    const auto pixel = [&](int x, int y) {
        const auto* row = static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch;
        return Rgb{row[4 * x + 2], row[4 * x + 1], row[4 * x]};
    };
    EXPECT_TRUE(Reddish(pixel(kWidth / 2, kHeight / 2))) << pixel(kWidth / 2, kHeight / 2);
    EXPECT_EQ(pixel(1, 1), kBackground);
    texture->mainTexture()->UnlockRect(0);
    ReleaseTexture(texture);
    // The window is untouched and draws again as usual.
    EXPECT_EQ(PixelAt(Render({box}), kWidth / 2, kHeight / 2).g, 0);
    EXPECT_EQ(window.presents, 1);
    ZVReleaseObject(&box);
    ZVReleaseMaterial(&red);
}

TEST_F(SceneRender, LayerPiecesCoverTheirPixelRectanglesBehindAndInFront) {
    Material_* yellow = Colour(1, 1, 0);
    Material_* red = Colour(1, 0, 0);
    Material_* blue = Colour(0, 0, 1);
    Object_* box = Box(blue, {0, 0, 0}, 3);
    // Behind: the left half; in front: a square over the middle of the box.
    const BackgroundLayerEntry back[] = {{yellow, 0, kWidth / 2.0f, 0, kHeight}};
    const BackgroundLayerEntry front[] = {{red, 40, 56, 24, 40}};
    BackgroundSettings settings;
    settings.kind = background_kind::kColour;
    settings.colour1 = {0, 0, 0, 1};
    settings.firstLayerCount = 1;
    settings.firstLayers = back;
    settings.secondLayerCount = 1;
    settings.secondLayers = front;
    Background_* background = nullptr;
    ASSERT_EQ(ZVCreateBackground(&settings, &background), base::kOk);
    LookFrom({0, 0, 10});
    params.headlight = 1;
    params.background = background;
    const image::Bitmap shown = Render({box});
    DumpPicture(shown, "layers");
    EXPECT_TRUE(IsNear(PixelAt(shown, 2, 2), {255, 255, 0}, 3));                   // back, left
    EXPECT_TRUE(IsNear(PixelAt(shown, kWidth - 3, 2), {0, 0, 0}, 3));              // colour
    EXPECT_TRUE(IsNear(PixelAt(shown, kWidth / 2, kHeight / 2), {255, 0, 0}, 3));  // front
    const Rgb boxLeft = PixelAt(shown, kWidth / 2 - 12, kHeight / 2);
    EXPECT_GT(boxLeft.b, 100) << boxLeft;  // the box hides the back layer
    params.background = nullptr;
    ZVReleaseBackground(&background);
    ZVReleaseObject(&box);
    for (Material_* m : {yellow, red, blue}) {
        ZVReleaseMaterial(&m);
    }
}

}  // namespace

// A half-transparent floor mirror shows the box beneath it only when see-through mirrors are on:
// what lies behind the mirror is drawn first and laid over the reflection.
TEST_F(SceneRender, ASeeThroughMirrorShowsWhatLiesBeneathIt) {
    Material_* red = Colour(1, 0, 0);
    Material_* blue = Colour(0, 0, 1);
    Material_* glass = Colour(0.3f, 0.3f, 0.3f, 0.5f);
    Object_* above = Box(red, {1.75f, 0.75f, 1.5f}, 0.5f);
    Object_* beneath = Box(blue, {1.0f, -1.5f, 1.5f}, 1);
    Object_* mirror = FloorMirror(glass);
    Look({0.5f, 3, 9}, {0.5f, 0.5f, 0}, {0, 1, 0}, 6);
    params.headlight = 1;
    params.mode = render_mode::kMirrors;

    const std::uint32_t flagsBefore = glass->flags;
    const image::Bitmap plain = Render({above, beneath, mirror});
    std::uint8_t option = 1;
    ZVSwapGlobalOption(&option);
    const image::Bitmap seeThrough = Render({above, beneath, mirror});
    ZVSwapGlobalOption(&option);
    DumpPicture(seeThrough, "mirror_see_through");
    ExpectMatchesBaseline(seeThrough, "mirror_see_through");
    ASSERT_NE(backBuffer->parts[0]->seeThrough, nullptr);
    // Inside the mirror over the blue box: the plain mirror shows the reflected sky under its
    // grey, the see-through one mostly the box.
    const Rgb overBox[2] = {PixelAt(plain, 54, 56), PixelAt(seeThrough, 54, 56)};
    EXPECT_GT(overBox[1].b - overBox[1].g, overBox[0].b - overBox[0].g + 25)
        << overBox[0] << overBox[1];
    // The plain mirror hides the box beneath it and shows the red box's reflection.
    EXPECT_GT(overBox[0].g, overBox[0].r + 15) << overBox[0];
    EXPECT_TRUE(Reddish(PixelAt(plain, 63, 52))) << PixelAt(plain, 63, 52);
    // The mirror's material is as it was before the frame.
    EXPECT_EQ(glass->colours.diffuse.a, 0.5f);
    EXPECT_EQ(glass->flags, flagsBefore);

    for (Object_* o : {above, beneath, mirror}) {
        ZVReleaseObject(&o);
    }
    for (Material_* m : {red, blue, glass}) {
        ZVReleaseMaterial(&m);
    }
}

// Where the floor mirror of FloorMirror lies on the screen, shrunk by `margin` pixels: the
// mirror's corners projected by the view.
struct ScreenQuad {
    std::array<math::Vec2, 4> corners;
    bool Contains(float x, float y, float margin) const {
        float area = 0;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const math::Vec2 a = corners[i];
            const math::Vec2 b = corners[(i + 1) % corners.size()];
            area += a.x * b.y - b.x * a.y;
        }
        const float turn = area < 0 ? -1.0f : 1.0f;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const math::Vec2 a = corners[i];
            const math::Vec2 b = corners[(i + 1) % corners.size()];
            const float cross = turn * ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x));
            if (cross / std::hypot(b.x - a.x, b.y - a.y) < margin) {
                return false;
            }
        }
        return true;
    }
};

ScreenQuad QuadOnScreen(View_& view, const std::array<math::Vec3, 4>& corners, int width,
                        int height) {
    math::Mat4 viewProjection;
    EXPECT_EQ(view.GetViewProjectionMatrix(&viewProjection), base::kOk);
    // Normalised y grows towards the bottom row.
    ScreenQuad quad;
    for (int i = 0; i < 4; ++i) {
        const math::Vec3 p = math::TransformCoord(corners[i], viewProjection);
        quad.corners[i] = {(p.x + 1) / 2 * static_cast<float>(width),
                           (p.y + 1) / 2 * static_cast<float>(height)};
    }
    return quad;
}

// The pixels inside the mirror that the reflection turned red: red with mirrors and not red in
// the same frame without them.
int ReflectedRedPixels(const image::Bitmap& mirrored, const image::Bitmap& plain,
                       const ScreenQuad& inMirror) {
    int reflected = 0;
    for (int y = 0; y < mirrored.height; ++y) {
        for (int x = 0; x < mirrored.width; ++x) {
            const float cx = static_cast<float>(x) + 0.5f;
            const float cy = static_cast<float>(y) + 0.5f;
            const bool shown = Reddish(PixelAt(mirrored, x, y)) && !Reddish(PixelAt(plain, x, y));
            reflected += inMirror.Contains(cx, cy, 1.5f) && shown ? 1 : 0;
        }
    }
    return reflected;
}

// The scene of the mirror tests: a box of side 0.5 in one colour standing over the floor mirror
// of FloorMirror.
struct BoxOverFloorMirror {
    BoxOverFloorMirror(math::Vec3 centre = {1.75f, 0.75f, 1.5f}, Rgb colour = {255, 0, 0})
        : paint(Colour(static_cast<float>(colour.r) / 255, static_cast<float>(colour.g) / 255,
                       static_cast<float>(colour.b) / 255)),
          glass(Colour(0.3f, 0.3f, 0.3f, 0.5f)),
          box(Box(paint, centre, 0.5f)),
          mirror(FloorMirror(glass)) {}
    ~BoxOverFloorMirror() {
        ZVReleaseObject(&box);
        ZVReleaseObject(&mirror);
        ZVReleaseMaterial(&paint);
        ZVReleaseMaterial(&glass);
    }
    BoxOverFloorMirror(const BoxOverFloorMirror&) = delete;
    BoxOverFloorMirror& operator=(const BoxOverFloorMirror&) = delete;
    Material_* paint;
    Material_* glass;
    Object_* box;
    Object_* mirror;
};

ScreenQuad FloorMirrorOnScreen(View_& view, int width, int height) {
    return QuadOnScreen(view, {{{0.5f, 0, -1}, {0.5f, 0, 4}, {3, 0, 4}, {3, 0, -1}}}, width,
                        height);
}

// Every kind of background lies behind a mirror's reflection: the frame with mirrors shows the
// box's reflection inside the mirror and is the plain frame everywhere else.
TEST_F(SceneRender, AMirrorReflectsOverEveryKindOfBackground) {
    Material_* red = Colour(1, 0, 0);
    Material_* glass = Colour(0.3f, 0.3f, 0.3f, 0.5f);
    Object_* box = Box(red, {1.75f, 0.75f, 1.5f}, 0.5f);
    Object_* mirror = FloorMirror(glass);
    Look({0.5f, 3, 9}, {0.5f, 0.5f, 0}, {0, 1, 0}, 6);
    params.headlight = 1;
    const ScreenQuad inMirror = QuadOnScreen(
        *view, {{{0.5f, 0, -1}, {0.5f, 0, 4}, {3, 0, 4}, {3, 0, -1}}}, kWidth, kHeight);

    const std::uint32_t sky[6] = {0xFF2040FF, 0xFF20FF40, 0xFFFFFF20,
                                  0xFF20FFFF, 0xFFFF20FF, 0xFF808080};
    struct Case {
        const char* name;
        std::uint32_t kind;
        int textures;
    };
    const Case cases[] = {
        {"colour", background_kind::kColour, 0},
        {"gradient", background_kind::kStoredGradient, 0},
        {"picture", background_kind::kPicture, 1},
        {"sphere", background_kind::kSphere, 1},
        {"cylinder", background_kind::kCylinder, 2},
        {"sky_box", background_kind::kSkyBox, 6},
        {"projected", background_kind::kProjectedFit, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackgroundSettings settings;
        settings.kind = c.kind;
        settings.colour1 = {0.2f, 0.6f, 0.3f, 1};
        for (int k = 0; k < c.textures; ++k) {
            settings.images.push_back(Plain(sky[k]));
        }
        Background_* background = nullptr;
        ASSERT_EQ(ZVCreateBackground(&settings, &background), base::kOk);
        ReleaseBackgroundTextures(settings);
        params.background = background;
        params.mode = 0;
        const image::Bitmap plain = Render({box, mirror});
        params.mode = render_mode::kMirrors;
        const image::Bitmap mirrored = Render({box, mirror});
        DumpPicture(mirrored, std::string("mirror_over_") + c.name);

        int reflected = 0;
        int changedOutside = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const float cx = static_cast<float>(x) + 0.5f;
                const float cy = static_cast<float>(y) + 0.5f;
                if (inMirror.Contains(cx, cy, 1.5f)) {
                    // The box's reflection, not the box itself where it stands over the mirror.
                    const bool shown =
                        Reddish(PixelAt(mirrored, x, y)) && !Reddish(PixelAt(plain, x, y));
                    reflected += shown ? 1 : 0;
                } else if (!inMirror.Contains(cx, cy, -1.5f)) {
                    const bool same = IsNear(PixelAt(plain, x, y), PixelAt(mirrored, x, y), 2);
                    changedOutside += same ? 0 : 1;
                }
            }
        }
        EXPECT_GT(reflected, 20) << reflected;
        EXPECT_EQ(changedOutside, 0);
        params.background = nullptr;
        ZVReleaseBackground(&background);
    }
    ZVReleaseObject(&box);
    ZVReleaseObject(&mirror);
    ZVReleaseMaterial(&red);
    ZVReleaseMaterial(&glass);
}

// A mirror reflects clipped instances cut as they are in front of it: a copy whose plane keeps
// only the lower half of the box shows only that half in the mirror too.
TEST_F(SceneRender, AMirrorReflectsClippedInstancesCutByTheirPlanes) {
    Material_* red = Colour(1, 0, 0);
    Material_* glass = Colour(0.3f, 0.3f, 0.3f, 0.5f);
    Object_* box = Box(red, {1.75f, 0.75f, 1.5f}, 0.5f);  // from y = 0.5 to 1
    Object_* mirror = FloorMirror(glass);
    Look({0.5f, 3, 9}, {0.5f, 0.5f, 0}, {0, 1, 0}, 6);
    params.headlight = 1;
    const ScreenQuad inMirror = QuadOnScreen(
        *view, {{{0.5f, 0, -1}, {0.5f, 0, 4}, {3, 0, 4}, {3, 0, -1}}}, kWidth, kHeight);
    const math::Plane keepAll{0, 1, 0, 100};
    const math::Plane lowerHalf{0, -1, 0, 0.75f};  // y <= 0.75
    const auto reflectedWith = [&](const math::Plane& plane) {
        box->instances = {{box, true, {plane, keepAll, keepAll}, box->world()}};
        params.mode = 0;
        const image::Bitmap plain = Render({box, mirror});
        params.mode = render_mode::kMirrors;
        const image::Bitmap mirrored = Render({box, mirror});
        DumpPicture(mirrored, plane == keepAll ? "mirror_instance_whole" : "mirror_instance_cut");
        return ReflectedRedPixels(mirrored, plain, inMirror);
    };
    const int whole = reflectedWith(keepAll);
    const int cut = reflectedWith(lowerHalf);
    EXPECT_GT(whole, 20);
    EXPECT_GT(cut, 5) << whole;
    EXPECT_LT(cut, whole * 3 / 4) << whole;
    box->instances.clear();
    ZVReleaseObject(&box);
    ZVReleaseObject(&mirror);
    ZVReleaseMaterial(&red);
    ZVReleaseMaterial(&glass);
}

// Two mirrors at different heights are two groups, each drawn through its own stencil: the
// backdrop of the second group's pass stays out of the first mirror, so both show their box,
// over the gradient and over a fog that fills the background.
TEST_F(SceneRender, EachMirrorGroupKeepsItsReflectionOverTheGradientAndTheFog) {
    Material_* red = Colour(1, 0, 0);
    Material_* glass = Colour(0.3f, 0.3f, 0.3f, 0.5f);
    Object_* right = Box(red, {1.75f, 0.75f, 1.5f}, 0.5f);
    Object_* left = Box(red, {-1.75f, 0.45f, 1.5f}, 0.5f);
    Object_* rightMirror = FloorMirror(glass);
    Object_* leftMirror = FloorMirror(glass);
    const math::Mat4 lower = math::Scaling({1.25f, 2.5f, 1}) * math::RotationX(-1.5707964f) *
                             math::Translation({-1.75f, -0.3f, 1.5f});
    ZVSetObjectTransform(leftMirror, &lower);
    BackgroundSettings settings;
    settings.kind = background_kind::kStoredGradient;
    Background_* background = nullptr;
    ASSERT_EQ(ZVCreateBackground(&settings, &background), base::kOk);
    params.background = background;
    Look({0, 3, 9}, {0, 0.5f, 0}, {0, 1, 0}, 6);
    params.headlight = 1;
    const ColourF grey{0.5f, 0.5f, 0.5f, 1};
    FogDesc fog = MakeFog(100, 100, &grey, true, false);  // fills the background, spares the boxes
    const std::vector<Object_*> scene{right, left, rightMirror, leftMirror};
    for (const bool fogged : {false, true}) {
        SCOPED_TRACE(fogged ? "fog" : "gradient");
        params.fog = fogged ? &fog : nullptr;
        std::uint32_t groups = 0;
        params.mode = render_mode::kMirrors;
        params.mirrorGroupCount = &groups;
        Render(scene);
        EXPECT_EQ(groups, 2u);
        params.mirrorGroupCount = nullptr;
        const image::Bitmap mirrored = Render(scene);
        params.mode = 0;
        const image::Bitmap plain = Render(scene);
        DumpPicture(mirrored, fogged ? "mirror_groups_fog" : "mirror_groups_gradient");
        const std::array<std::array<math::Vec3, 4>, 2> mirrors{{
            {{{0.5f, 0, -1}, {0.5f, 0, 4}, {3, 0, 4}, {3, 0, -1}}},
            {{{-3, -0.3f, -1}, {-3, -0.3f, 4}, {-0.5f, -0.3f, 4}, {-0.5f, -0.3f, -1}}},
        }};
        for (const auto& corners : mirrors) {
            const ScreenQuad inMirror = QuadOnScreen(*view, corners, kWidth, kHeight);
            EXPECT_GT(ReflectedRedPixels(mirrored, plain, inMirror), 20) << corners[0].x;
        }
    }
    params.fog = nullptr;
    params.background = nullptr;
    ZVReleaseBackground(&background);
    for (Object_* o : scene) {
        Object_* held = o;
        ZVReleaseObject(&held);
    }
    ZVReleaseMaterial(&red);
    ZVReleaseMaterial(&glass);
}

// Lighting settings light the frame with their rig instead of the given lights, and their fog
// fills the background; the record's own fog is back after the frame.
TEST_F(SceneRender, LightingSettingsBringTheRigAndTheFog) {
    Material_* white = Colour(1, 1, 1);
    Object_* box = Box(white, {0, 0, 0}, 1);
    LightDesc desc;
    ASSERT_EQ(ZVInitLightDesc(&desc), base::kOk);
    desc.light.type = gfx::LightType::Directional;
    Light_* given = nullptr;
    ASSERT_EQ(ZVCreateLight(&desc, &given), base::kOk);
    LookFrom({0, 0, 5});

    LightingSettings settings;
    settings.elevation = 1.5707964f;  // the key light shines straight down -z
    for (LightSet& set : settings.sets) {
        set.lights.fill(desc);
        set.keyOn = set.fillOn = false;
    }
    settings.fog = {1, 0, 1000, {1, 0, 0, 1}, 1};
    params.lightingSettings = &settings;
    const image::Bitmap unlit = Render({box}, {given});
    EXPECT_EQ(PixelAt(unlit, 1, 1), (Rgb{255, 0, 0}));
    EXPECT_LT(PixelAt(unlit, kWidth / 2, kHeight / 2).g, 60) << PixelAt(unlit, kWidth / 2, 32);
    EXPECT_EQ(params.fog, nullptr);

    settings.sets[0].keyOn = true;
    settings.fog.on = 0;
    const image::Bitmap keyLit = Render({box}, {given});
    EXPECT_EQ(PixelAt(keyLit, 1, 1), kBackground);
    EXPECT_GT(PixelAt(keyLit, kWidth / 2, kHeight / 2).g, 120) << PixelAt(keyLit, 48, 32);
    EXPECT_FALSE(box->shading.has_value());

    params.lightingSettings = nullptr;
    ZVReleaseLight(&given);
    ZVReleaseObject(&box);
    ZVReleaseMaterial(&white);
}

// A texture whose left half is red and right half blue, 64 x 64 texels.
Texture_* RedBlue() {
    std::vector<std::uint32_t> texels(64 * 64);
    for (std::size_t i = 0; i < texels.size(); ++i) {
        texels[i] = (i % 64) < 32 ? 0xFFFF0000 : 0xFF0000FF;
    }
    Texture_* texture = nullptr;
    EXPECT_EQ(CreateTextureFromPixels(texels.data(), nullptr, 64, 64, nullptr, &texture, nullptr),
              base::kOk);
    return texture;
}

// The colours across the middle row in runs: 'r' red, 'b' blue, one letter a run.
std::string RunsAcross(const image::Bitmap& shown) {
    std::string runs;
    for (int x = 0; x < shown.width; ++x) {
        const Rgb c = PixelAt(shown, x, shown.height / 2);
        const char k = c.r > 200 && c.b < 60 ? 'r' : c.b > 200 && c.r < 60 ? 'b' : '.';
        if (runs.empty() || runs.back() != k) {
            runs.push_back(k);
        }
    }
    return runs;
}

// A stretched picture spans its angle: a view twice as wide shows it twice, tiled or mirrored,
// and the offset kind moves it.
TEST_F(SceneRender, StretchedProjectedPicturesFollowTheirAngle) {
    LookFrom({0, 0, 5});  // the window is 6 wide at distance 5
    struct Case {
        std::uint32_t kind;
        float offset;
        const char* runs;
    };
    const Case cases[] = {
        {background_kind::kProjectedTile, 0, "brbr"},
        {background_kind::kProjectedFit, 0, "rb"},
        {background_kind::kProjectedOffset, 0.25f, "rbr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        BackgroundSettings settings;
        settings.kind = c.kind;
        settings.stretched = 1;                        // stretched
        settings.angle = 2 * std::atan(0.5f * 3 / 5);  // half the view's width
        settings.cropRectangle = {c.offset, 1, 0, 1};
        settings.images.push_back(RedBlue());
        Background_* background = nullptr;
        ASSERT_EQ(ZVCreateBackground(&settings, &background), base::kOk);
        ReleaseBackgroundTextures(settings);
        params.background = background;
        const image::Bitmap shown = Render({});
        DumpPicture(shown, "backdrop_stretched_" + std::to_string(c.kind));
        std::string runs = RunsAcross(shown);
        std::erase(runs, '.');
        EXPECT_EQ(runs, c.runs);
        params.background = nullptr;
        ZVReleaseBackground(&background);
    }
}

// A projected material paints the part of the backdrop that lies behind the object onto it: the
// quad's red and blue meet where the backdrop's do, not halfway across the quad.
TEST_F(SceneRender, AProjectedMaterialLaysTheBackdropOntoTheObject) {
    LookFrom({0, 0, 5});
    BackgroundSettings settings;
    settings.kind = background_kind::kPicture;
    settings.cropped = 0;  // not cropped
    settings.images.push_back(RedBlue());
    Background_* background = nullptr;
    ASSERT_EQ(ZVCreateBackground(&settings, &background), base::kOk);
    ReleaseBackgroundTextures(settings);
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, nullptr);
    Object_* quad =
        Place(std::move(geometry), math::Scaling({1.5f, 1, 1}) * math::Translation({-0.5f, 0, 0}));

    Material_* projected = nullptr;
    EXPECT_EQ(ZVCreateProjectedMaterial(quad, 0, 0, 0, nullptr, background, &projected),
              base::kInvalidArg);
    BackgroundSettings plain;
    plain.kind = background_kind::kColour;
    Background_* colour = nullptr;
    ASSERT_EQ(ZVCreateBackground(&plain, &colour), base::kOk);
    EXPECT_EQ(ZVCreateProjectedMaterial(quad, 0, 0, 0, view, colour, &projected), base::kFail);
    EXPECT_EQ(projected, nullptr);
    ZVReleaseBackground(&colour);

    ASSERT_EQ(ZVCreateProjectedMaterial(quad, 0, 0, 0, view, background, &projected), base::kOk);
    ASSERT_EQ(ZVSetObjectMaterial(quad, projected), base::kOk);
    params.headlight = 1;
    const image::Bitmap shown = Render({quad});
    DumpPicture(shown, "projected_material");
    // World x -1.5, -0.25 and 0.5 on the middle row; the quad spans -2 to 1.
    const Rgb left = PixelAt(shown, 24, kHeight / 2);
    const Rgb nearSeam = PixelAt(shown, 44, kHeight / 2);
    const Rgb right = PixelAt(shown, 56, kHeight / 2);
    EXPECT_GT(left.r, left.b + 40) << left;
    EXPECT_GT(nearSeam.r, nearSeam.b + 40) << nearSeam;
    EXPECT_GT(right.b, right.r + 40) << right;
    ZVReleaseMaterial(&projected);
    ZVReleaseObject(&quad);
    ZVReleaseBackground(&background);
}

// Tiles that stand over the edge of their host surface are cut at the host triangle's edges.
TEST_F(SceneRender, TilesAreCutAtTheEdgesOfTheirHostTriangle) {
    Material_* yellow = Colour(1, 1, 0);
    Material_* ground = Colour(0.8f, 0.6f, 0.2f);
    ground->model = Pebble(yellow);
    GeometryArrays quad;
    AddQuad(quad, 0, 0, 0, ground);
    for (PositionRecord& corner : quad.positions) {
        corner.uv = corner.uv * 2.5f;  // the last row and column of tiles stand half outside
    }
    Object_* floor = Place(std::move(quad), math::Scaling({2, 2, 1}));

    params.headlight = 1;
    LookFrom({0, 0, 8}, true, 6);  // from above: the floor covers x 27 to 69, y 11 to 53
    const image::Bitmap shown = Render({floor});
    DumpPicture(shown, "material_tiles_cut");
    // The tiles take the floor's material, in shade on their sides.
    const Rgb floorColour = PixelAt(shown, 40, 30);
    int tiles = 0;
    int outside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = PixelAt(shown, x, y);
            const bool onFloor = x >= 26 && x <= 70 && y >= 10 && y <= 54;
            if (!onFloor) {
                outside += c != kBackground ? 1 : 0;
            } else if (!IsNear(c, floorColour, 8) && !IsNear(c, kBackground, 8)) {
                ++tiles;
            }
        }
    }
    EXPECT_GT(tiles, 200);
    EXPECT_EQ(outside, 0);
    ZVReleaseObject(&floor);
    ZVReleaseMaterial(&ground);
    ZVReleaseMaterial(&yellow);
}

// A chunk's progressive mesh is drawn in its place, refined as far as the model's detail factor
// asks: the base triangle at 0, the triangle one split wider at 1.
TEST_F(SceneRender, AProgressiveMeshIsDrawnAtTheModelsDetail) {
    Material_* red = Colour(1, 0, 0);
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, red);
    Object_* object = Place(std::move(geometry));
    Model_* model = object->model();

    ProgressiveMesh::Base base;
    for (std::uint32_t p = 0; p < 3; ++p) {
        base.wedges.push_back({p, {0, 0, 1}, {0, 0}});
    }
    base.positions = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    PmFace face;
    face.wedge = {0, 1, 2};
    base.faces = {face};
    VertexSplit split;  // position 0 moves to x -1 and a new one stands at x 1, at the boundary
    split.fanCount = -1;
    split.code = static_cast<std::uint16_t>((0x82 << 2) | VertexSplit::kFirstTakesStartAttribute);
    split.delta = {1, 0, 0};
    split.wedgeDeltas = {{0, 0, 0, 0, 0}};
    model->SetProgressiveMesh(
        0, std::make_unique<ProgressiveMesh>(model, std::move(base), std::vector{split}, 8, 8));
    LookFrom({0, 0, 5});
    params.headlight = 1;
    const auto redPixels = [&](float detail) {
        model->detailFactor = detail;
        const image::Bitmap shown = Render({object});
        DumpPicture(shown, "progressive_" + std::to_string(static_cast<int>(detail)));
        return Count(shown, {255, 0, 0}, 60);
    };
    const int coarse = redPixels(0);
    const int fine = redPixels(1);
    EXPECT_EQ(model->progressiveMesh(0)->appliedSplits(), 1u);
    // A triangle of area 2, then 3, at 16 pixels a unit.
    EXPECT_NEAR(coarse, 512, 60);
    EXPECT_NEAR(fine, 768, 80);
    ZVReleaseObject(&object);
    ZVReleaseMaterial(&red);
}

namespace {

// A quad standing upright in the plane x = `x`, from y = -1 to 4 and z = -2 to 6, facing -x
// (`facesMinusX`) or +x.
Object_* Wall(Material_* material, float x, bool facesMinusX) {
    GeometryArrays quad;
    AddQuad(quad, 0, 0, 0, material);
    const float turn = facesMinusX ? -1.5707964f : 1.5707964f;
    return Place(std::move(quad), math::Scaling({4, 2.5f, 1}) * math::RotationY(turn) *
                                      math::Translation({x, 1.5f, 2}));
}

}  // namespace

// A shadow is reflected like the wall it falls on: in a room with a mirror on the wall at x = 3,
// the shadow a box casts on the facing wall at x = -1 shows in the mirror where the mirror image
// of the real shadow lies.
TEST_F(SceneRender, AShadowOnTheFacingWallShowsInAWallMirror) {
    Material_* white = Colour(1, 1, 1);
    Material_* red = Colour(1, 0, 0);
    Material_* glass = Colour(0.3f, 0.3f, 0.3f, 0.5f);
    Object_* mirror = Wall(glass, 3, true);
    PlaneSettings settings = GetPlaneSettings(mirror->model()->parts()[0]);
    settings.mirror = 1;
    settings.mirrorPlane = {0, 0, 1, 0};
    ASSERT_EQ(ZVSetModelPartMirror(mirror->model(), 0, 0, &settings), base::kOk);
    Object_* wall = Wall(white, -1, false);
    Object_* box = Box(red, {1.5f, 1, 1.5f}, 0.6f);
    const math::Plane facingWall{1, 0, 0, 0.99f};  // just in front of the wall at x = -1
    const math::Vec3 eye{0.5f, 1.5f, 7};
    Look(eye, {4, 1, 1.5f}, {0, 1, 0}, 6);
    params.headlight = 1;
    params.shadows = 1;
    params.mode = render_mode::kMirrors;
    math::Mat4 viewProjection;
    ASSERT_EQ(view->GetViewProjectionMatrix(&viewProjection), base::kOk);
    const math::Mat4 mirrorImage = math::Reflection({1, 0, 0, -3});
    const auto pixelOf = [&](math::Vec3 p) {
        const math::Vec3 s = math::TransformCoord(p, viewProjection);
        return PixelAt(window.pixels, static_cast<int>((s.x + 1) / 2 * kWidth),
                       static_cast<int>((s.y + 1) / 2 * kHeight));
    };
    struct Case {
        const char* name;
        math::Vec3 direction;
        math::Vec3 shadowCentre;  // where the box's centre falls on the wall
    };
    const Case cases[] = {
        {"level", {-1, 0, 0}, {-1, 1, 1.5f}},
        {"from_above", {-1, -0.3f, 0}, {-1, 0.25f, 1.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LightDesc desc = DefaultLightDesc();
        desc.light.type = gfx::LightType::Directional;
        desc.light.specular = {0, 0, 0, 1};
        Light_* light = nullptr;
        ASSERT_EQ(ZVCreateLight(&desc, &light), base::kOk);
        const math::Mat4 placement = ComputeLightOrientation({0, 0, 0}, c.direction);
        ZVSetLightTransform(light, &placement);
        ASSERT_EQ(ZVSetObjectShadowCasting(box, &light, 1, &facingWall, 1), base::kOk);
        Render({mirror, wall, box}, {light});
        DumpPicture(window.pixels, std::string("mirror_wall_shadow_") + c.name);
        // The mirror image of the shadow's centre is darker than the mirrored wall above it.
        const Rgb shadow = pixelOf(math::TransformCoord(c.shadowCentre, mirrorImage));
        const Rgb lit = pixelOf({7, 3.5f, 1.5f});
        EXPECT_GT(lit.g, 60) << lit;
        EXPECT_LT(shadow.g * 4, lit.g * 3) << shadow << lit;
        ZVReleaseLight(&light);
    }
    for (Object_* o : {mirror, wall, box}) {
        ZVReleaseObject(&o);
    }
    for (Material_* m : {white, red, glass}) {
        ZVReleaseMaterial(&m);
    }
}

// A floor mirror shows what lies outside the view: a box high above the top edge of the picture
// is seen in the mirror where its mirror image lies.
TEST_F(SceneRender, AMirrorShowsWhatLiesOutsideTheView) {
    const math::Vec3 high{1.75f, 5, -5};
    const BoxOverFloorMirror scene(high, {0, 255, 0});
    Look({0.5f, 3, 9}, {0.5f, 0.5f, 0}, {0, 1, 0}, 6);
    params.headlight = 1;
    math::Mat4 viewProjection;
    ASSERT_EQ(view->GetViewProjectionMatrix(&viewProjection), base::kOk);
    const math::Vec3 above = math::TransformCoord(high, viewProjection);
    EXPECT_LT(above.y, -1.1f);  // above the picture: a plain frame does not draw it
    const math::Vec3 image = math::TransformCoord({high.x, -high.y, high.z}, viewProjection);
    params.mode = render_mode::kMirrors;
    const image::Bitmap shown = Render({scene.box, scene.mirror});
    DumpPicture(shown, "mirror_outside_view");
    const Rgb seen = PixelAt(shown, static_cast<int>((image.x + 1) / 2 * kWidth),
                             static_cast<int>((image.y + 1) / 2 * kHeight));
    EXPECT_TRUE(Greenish(seen)) << seen;
}

// What the background lays in front of the scene is laid once over the finished picture: over a
// mirror, a half-transparent front piece or overlay picture blends with the reflection as it
// blends with anything else, and no reflected pass draws it into the mirror beforehand.
TEST_F(SceneRender, FrontLayersOverAMirrorAreBlendedOnce) {
    const BoxOverFloorMirror scene;
    Material_* veil = Colour(0, 0, 1, 0.5f);
    Look({0.5f, 3, 9}, {0.5f, 0.5f, 0}, {0, 1, 0}, 6);
    params.headlight = 1;
    // Both cover pixels 60 to 71 across and 46 to 55 down, inside the mirror.
    const BackgroundLayerEntry front[] = {{veil, 60, 72, 46, 56}};
    struct Case {
        const char* name;
        bool piece;
    };
    for (const Case c : {Case{"front_piece", true}, Case{"overlay", false}}) {
        SCOPED_TRACE(c.name);
        BackgroundSettings settings;
        settings.kind = background_kind::kColour;
        settings.colour1 = {0.2f, 0.6f, 0.3f, 1};
        Background_* bare = nullptr;
        ASSERT_EQ(ZVCreateBackground(&settings, &bare), base::kOk);
        if (c.piece) {
            settings.secondLayerCount = 1;
            settings.secondLayers = front;
        }
        Background_* layered = nullptr;
        ASSERT_EQ(ZVCreateBackground(&settings, &layered), base::kOk);
        if (!c.piece) {
            std::vector<std::uint32_t> texels(12 * 10, 0x800000FF);
            Texture_* picture = nullptr;
            ASSERT_EQ(
                CreateTextureFromPixels(texels.data(), nullptr, 12, 10, nullptr, &picture, nullptr),
                base::kOk);
            layered->overlay = picture;
            layered->overlayLeft = 60;
            layered->overlayBottom = kHeight - 56;
        }
        image::Bitmap shown[2][2];  // [mirrors][layer]
        for (int mirrors = 0; mirrors < 2; ++mirrors) {
            params.mode = mirrors != 0 ? render_mode::kMirrors : 0;
            for (int layer = 0; layer < 2; ++layer) {
                params.background = layer != 0 ? layered : bare;
                shown[mirrors][layer] = Render({scene.box, scene.mirror});
            }
        }
        DumpPicture(shown[1][1], std::string("mirror_under_") + c.name);
        // Blending is linear: what the layer adds over the mirror's reflection is what it adds
        // over the plain frame's floor, less half the change the reflection made.
        int wrong = 0;
        for (int y = 47; y < 55 && wrong <= 3; ++y) {
            for (int x = 61; x < 71 && wrong <= 3; ++x) {
                const Rgb plain = PixelAt(shown[0][0], x, y);
                const Rgb plainLayered = PixelAt(shown[0][1], x, y);
                const Rgb mirrored = PixelAt(shown[1][0], x, y);
                const Rgb expected{plainLayered.r + (mirrored.r - plain.r) / 2,
                                   plainLayered.g + (mirrored.g - plain.g) / 2,
                                   plainLayered.b + (mirrored.b - plain.b) / 2};
                const Rgb actual = PixelAt(shown[1][1], x, y);
                if (!IsNear(actual, expected, 4)) {
                    ADD_FAILURE() << x << ", " << y << ": " << actual << " not " << expected;
                    ++wrong;
                }
            }
        }
        params.background = nullptr;
        ZVReleaseBackground(&bare);
        ZVReleaseBackground(&layered);
    }
    ZVReleaseMaterial(&veil);
}

// A lamp that an object carries glows in a mirror as a scene lamp at the same place does: the
// frame whose light is carried is the frame whose light is given.
TEST_F(SceneRender, ACarriedLampGlowsInAMirrorLikeASceneLamp) {
    Material_* glass = Colour(0.3f, 0.3f, 0.3f, 0.5f);
    Object_* mirror = FloorMirror(glass);
    const math::Vec3 lampAt{1.75f, 0.8f, 1.5f};
    // A small quad standing upright behind the lamp, which its record places in front of it.
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, nullptr);
    ModelBuildOptions options;
    LightSourceInput record;
    record.colour = {1, 1, 1};
    record.position = {0, 0, 2};
    options.lights.push_back(record);
    ModelHolder lampModel(std::move(geometry), options);
    ASSERT_EQ(lampModel.result, base::kOk);
    const math::Mat4 carrierAt =
        math::Scaling({0.1f, 0.1f, 0.1f}) * math::Translation(lampAt - math::Vec3{0, 0, 0.2f});
    Object_* carrier = nullptr;
    ASSERT_EQ(ZVCreateObject(lampModel.model, &carrier, &carrierAt), base::kOk);

    LightDesc desc = DefaultLightDesc();
    desc.light.type = gfx::LightType::Point;
    desc.glowKind = 2;
    desc.glowSize = 1.0f;
    desc.glowAlpha = 1.0f;
    Light_* given = nullptr;
    Light_* carried = nullptr;
    ASSERT_EQ(ZVCreateLight(&desc, &given), base::kOk);
    ASSERT_EQ(ZVCreateLight(&desc, &carried), base::kOk);
    const math::Mat4 placement = math::Translation(lampAt);
    ASSERT_EQ(ZVSetLightTransform(given, &placement), base::kOk);
    ASSERT_EQ(ZVSetObjectLight(carrier, 0, carried), base::kOk);
    Look({0.5f, 3, 9}, {0.5f, 0.5f, 0}, {0, 1, 0}, 6);
    params.mode = render_mode::kMirrors;

    const image::Bitmap withGiven = Render({mirror, carrier}, {given});
    ASSERT_EQ(ZVSetObjectCarriesLights(carrier, 1), base::kOk);
    const image::Bitmap withCarried = Render({mirror, carrier});
    ASSERT_EQ(ZVSetObjectCarriesLights(carrier, 0), base::kOk);
    params.mode = 0;
    const image::Bitmap plain = Render({mirror, carrier}, {given});
    DumpPicture(withGiven, "mirror_lamp_given");
    DumpPicture(withCarried, "mirror_lamp_carried");
    // The given lamp's glow shows in the mirror, and the carried one shows alike.
    const ScreenQuad inMirror = FloorMirrorOnScreen(*view, kWidth, kHeight);
    int glowing = 0, differing = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb g = PixelAt(withGiven, x, y);
            if (inMirror.Contains(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 1) &&
                !IsNear(g, PixelAt(plain, x, y), 20)) {
                ++glowing;
            }
            differing += IsNear(g, PixelAt(withCarried, x, y), 6) ? 0 : 1;
        }
    }
    EXPECT_GT(glowing, 10);
    EXPECT_LT(differing, 4) << glowing;
    ZVReleaseObject(&carrier);
    ZVReleaseObject(&mirror);
    ZVReleaseLight(&given);
    ZVReleaseLight(&carried);
    ZVReleaseMaterial(&glass);
}

// A shadow on a floor mirror darkens the reflection under it and leaves it in place.
TEST_F(SceneRender, AShadowOnAMirrorKeepsTheReflectionUnderIt) {
    const BoxOverFloorMirror scene;
    Look({0.5f, 3, 9}, {0.5f, 0.5f, 0}, {0, 1, 0}, 6);
    params.headlight = 1;
    // The sun shines from behind the box towards the eye: the shadow lies where the mirror
    // shows the box.
    LightDesc desc = DefaultLightDesc();
    desc.light.type = gfx::LightType::Directional;
    Light_* sun = nullptr;
    ASSERT_EQ(ZVCreateLight(&desc, &sun), base::kOk);
    const math::Mat4 aim = ComputeLightOrientation({0, 0, 0}, {0, -1, 1});
    ZVSetLightTransform(sun, &aim);
    const math::Plane justAbove{0, 1, 0, -0.01f};
    ASSERT_EQ(ZVSetObjectShadowCasting(scene.box, &sun, 1, &justAbove, 1), base::kOk);
    const ScreenQuad inMirror = FloorMirrorOnScreen(*view, kWidth, kHeight);
    // The pixels inside the mirror that its reflection changes.
    const auto reflectionPixels = [&](const char* name) {
        params.mode = 0;
        const image::Bitmap plain = Render({scene.box, scene.mirror});
        params.mode = render_mode::kMirrors;
        const image::Bitmap mirrored = Render({scene.box, scene.mirror});
        DumpPicture(mirrored, name);
        int changed = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool inside = inMirror.Contains(static_cast<float>(x) + 0.5f,
                                                      static_cast<float>(y) + 0.5f, 1.5f);
                changed += inside && !IsNear(PixelAt(plain, x, y), PixelAt(mirrored, x, y), 6);
            }
        }
        return changed;
    };
    const int unshadowed = reflectionPixels("mirror_without_shadow");
    params.shadows = 1;
    const int shadowed = reflectionPixels("mirror_with_shadow");
    EXPECT_GT(unshadowed, 20);
    EXPECT_GT(shadowed, unshadowed * 9 / 10) << unshadowed;
    ZVReleaseLight(&sun);
}

// The colours met down a line through an upright picture standing on the floor mirror and on
// through its reflection: 'r' reddish, 'g' greenish, 'k' black, '.' anything else; one letter a
// run. `top` and `bottom` are heights along the picture's left quarter, at x = 1.55, z = 1.5.
std::string RunsDown(const image::Bitmap& shown, View_& view, float top, float bottom) {
    math::Mat4 viewProjection;
    EXPECT_EQ(view.GetViewProjectionMatrix(&viewProjection), base::kOk);
    std::string runs;
    for (float y = top; y >= bottom; y -= 0.01f) {
        const math::Vec3 at = math::TransformCoord({1.55f, y, 1.5f}, viewProjection);
        const int px = static_cast<int>((at.x + 1) / 2 * static_cast<float>(shown.width));
        const int py = static_cast<int>((at.y + 1) / 2 * static_cast<float>(shown.height));
        if (px < 0 || py < 0 || px >= shown.width || py >= shown.height) {
            continue;
        }
        const Rgb c = PixelAt(shown, px, py);
        const char k = Reddish(c)                         ? 'r'
                       : Greenish(c)                      ? 'g'
                       : c.r < 24 && c.g < 24 && c.b < 24 ? 'k'
                                                          : '.';
        if (k != '.' && (runs.empty() || runs.back() != k)) {
            runs.push_back(k);
        }
    }
    return runs;
}

// A picture standing upright on a floor mirror, green over red, shows in the mirror upside down
// as a still mirror shows it: keyed-out texels stay see-through in the reflection, and a moved,
// flipped or scaled texture placement is the same placement, mirrored.
TEST_F(SceneRender, AnUprightPictureIsReflectedWithItsKeyAndItsTexturePlacement) {
    Material_* glass = Colour(0.3f, 0.3f, 0.3f, 0.5f);
    Object_* mirror = FloorMirror(glass);
    Look({0.5f, 3, 9}, {0.5f, 0.5f, 0}, {0, 1, 0}, 6);
    params.headlight = 1;
    struct Case {
        const char* name;
        bool keyed;        // the right half is opaque black, which loading keys out
        math::Mat4 place;  // the texture placement
        bool billboard;    // lying flat in its model, turned upright towards the camera
    };
    const math::Mat4 plain = math::Mat4::Identity();
    math::Mat4 flipped = plain;
    flipped.m[1][1] = -1;
    math::Mat4 moved = plain;
    moved.m[2][1] = 0.5f;
    moved.m[3][1] = 0.5f;
    math::Mat4 scaled = plain;
    scaled.m[1][1] = 2;
    const Case cases[] = {
        {"picture_plain", false, plain, false},     {"picture_keyed", true, plain, false},
        {"picture_flipped", false, flipped, false}, {"picture_moved", false, moved, false},
        {"picture_scaled", false, scaled, false},   {"picture_billboard", true, plain, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> texels(16);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const bool cut = c.keyed && x >= 2;
                texels[y * 4 + x] = cut ? 0xFF000000u : y < 2 ? 0xFF00FF00u : 0xFFFF0000u;
            }
        }
        Texture_* texture = nullptr;
        ASSERT_EQ(CreateTextureFromPixels(texels.data(), nullptr, 4, 4, nullptr, &texture, nullptr),
                  base::kOk);
        // A standing picture's material: keyed texels cut out, seen from both sides.
        MaterialDesc desc;
        desc.colours.diffuse = {1, 1, 1, 1};
        desc.colours.ambient = {1, 1, 1, 0};
        desc.alphaTest = true;
        desc.twoSided = true;
        desc.hasBaseTransform = true;
        desc.baseTransform.matrix = c.place;
        Material_* paint = nullptr;
        ASSERT_EQ(ZVCreateMaterialFromDesc(&desc, &paint), base::kOk);
        ASSERT_EQ(ZVSetMaterialTexture(paint, 0, texture), base::kOk);
        ZVReleaseTexture(&texture);
        GeometryArrays geometry;
        AddQuad(geometry, 0, 0, 0, paint);
        const math::Vec3 centre{1.75f, 0.5f, 1.5f};
        if (c.billboard) {
            for (auto& corner : geometry.positions) {
                corner.position = {corner.position.x, 0, corner.position.y};
            }
        }
        Object_* picture = Place(std::move(geometry),
                                 math::Scaling({0.4f, 0.4f, 0.4f}) * math::Translation(centre));
        if (c.billboard) {
            picture->pivot = centre;
            ASSERT_EQ(ZVSetObjectBillboard(picture, 1), base::kOk);
        }
        params.mode = render_mode::kMirrors;
        const image::Bitmap shown = Render({picture, mirror});
        DumpPicture(shown, std::string("mirror_") + c.name);
        std::string direct = RunsDown(shown, *view, 0.88f, 0.12f);
        std::string reflected = RunsDown(shown, *view, -0.12f, -0.88f);
        std::reverse(reflected.begin(), reflected.end());
        EXPECT_GE(direct.size(), 2u) << direct;
        EXPECT_EQ(direct, reflected);
        // Nothing keyed out shows, neither on the picture nor in the mirror.
        int black = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Rgb p = PixelAt(shown, x, y);
                black += p.r < 24 && p.g < 24 && p.b < 24 ? 1 : 0;
            }
        }
        EXPECT_EQ(black, 0);
        ZVReleaseObject(&picture);
        ZVReleaseMaterial(&paint);
    }
    ZVReleaseObject(&mirror);
    ZVReleaseMaterial(&glass);
}

// A half-transparent box over a floor mirror, in front of a picture backdrop, blends once with
// what lies behind it, in the view and in the mirror alike: every pixel is halfway between the
// frame with the box made opaque and the frame without it.
TEST_F(SceneRender, AHalfTransparentBoxBlendsOnceOverTheBackdropAndInTheMirror) {
    Material_* glass = Colour(0.3f, 0.3f, 0.3f, 0.5f);
    Object_* mirror = FloorMirror(glass);
    Material_* solid = Colour(1, 0.2f, 0);
    Material_* veil = Colour(1, 0.2f, 0, 0.5f);
    Object_* opaque = Box(solid, {1.75f, 0.75f, 1.5f}, 0.5f);
    Object_* halfway = Box(veil, {1.75f, 0.75f, 1.5f}, 0.5f);
    BackgroundSettings settings;
    settings.kind = background_kind::kPicture;
    settings.images.push_back(Plain(0xFF20A0FF));
    Background_* backdrop = nullptr;
    ASSERT_EQ(ZVCreateBackground(&settings, &backdrop), base::kOk);
    ReleaseBackgroundTextures(settings);
    params.background = backdrop;
    Look({0.5f, 3, 9}, {0.5f, 0.5f, 0}, {0, 1, 0}, 6);
    params.headlight = 1;
    // Below the row of the floor under the box lies its reflection.
    math::Mat4 viewProjection;
    ASSERT_EQ(view->GetViewProjectionMatrix(&viewProjection), base::kOk);
    const float floorRow =
        (math::TransformCoord({1.75f, 0, 1.5f}, viewProjection).y + 1) / 2 * kHeight;
    params.mode = render_mode::kMirrors;
    const image::Bitmap without = Render({mirror});
    const image::Bitmap full = Render({opaque, mirror});
    const image::Bitmap half = Render({halfway, mirror});
    DumpPicture(half, "mirror_half_transparent_box");
    int seen = 0, reflected = 0, wrong = 0;
    for (int y = 0; y < kHeight && wrong <= 3; ++y) {
        for (int x = 0; x < kWidth && wrong <= 3; ++x) {
            const Rgb a = PixelAt(without, x, y);
            const Rgb b = PixelAt(full, x, y);
            if (IsNear(a, b, 30)) {
                continue;
            }
            (static_cast<float>(y) > floorRow ? reflected : seen) += 1;
            const Rgb expected{(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2};
            const Rgb actual = PixelAt(half, x, y);
            if (!IsNear(actual, expected, 6)) {
                ADD_FAILURE() << x << ", " << y << ": " << actual << " not " << expected;
                ++wrong;
            }
        }
    }
    EXPECT_GT(seen, 20);
    EXPECT_GT(reflected, 10);
    params.background = nullptr;
    ZVReleaseBackground(&backdrop);
    for (Object_* o : {opaque, halfway, mirror}) {
        ZVReleaseObject(&o);
    }
    for (Material_* m : {solid, veil, glass}) {
        ZVReleaseMaterial(&m);
    }
}
