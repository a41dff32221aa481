// The player control's image layers, background, light groups and pictures larger than the
// device's back buffer, checked on the pixels the real device draws.

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include <QImage>

#include "converter/document/image_layer.h"
#include "converter/document/object_set.h"
#include "converter/player/player_control.h"
#include "converter/tools/layer_tools.h"
#include "converter/view/layer_image_drag.h"
#include "engine/core/engine_root.h"
#include "engine/geometry/mirror_planes.h"
#include "engine/geometry/object.h"
#include "engine/geometry_fixtures.h"
#include "engine/render/light.h"
#include "engine/resources/background_blob.h"
#include "engine/zv_api.h"
#include "engine_client/simple_view.h"
#include "picture_difference.h"
#include "platform/math/matrix.h"

namespace converter {
namespace {

const std::filesystem::path kSamples = std::filesystem::path(ZR_SOURCE_DIR) / "samples";
constexpr ui::Size kPicture{320, 240};

// Layer pictures are about the size they are shown at, so that their filtered edges stay
// within a pixel.
QImage Solid(QRgb colour, int width = 256, int height = 256) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

void SavePicture(const QImage& picture, const char* name) {
    picture.save((std::filesystem::temp_directory_path() / name).string().c_str());
}

// The share of the pixels inside the rectangle that have the colour (within a small tolerance).
double ShareOf(const QImage& picture, QRect rect, QRgb colour) {
    int matching = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const int distance = std::abs(qRed(p) - qRed(colour)) +
                                 std::abs(qGreen(p) - qGreen(colour)) +
                                 std::abs(qBlue(p) - qBlue(colour));
            matching += distance <= 12 ? 1 : 0;
        }
    }
    return static_cast<double>(matching) / (rect.width() * rect.height());
}

class PlayerScene : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(ZVStart(nullptr), base::kOk);
        std::string error;
        ASSERT_TRUE(LoadObjectFile(kSamples / "courtyard.3ds", set, &error)) << error;
        ASSERT_EQ(player.AttachEngine(CurrentRoot()), base::kOk);
        player.SetObjects(set.Handles());
        plain = player.RenderToImage(kPicture);
        ASSERT_FALSE(plain.isNull());
    }
    void TearDown() override {
        player.AttachEngine(nullptr);
        set = CLoadedObjectSet();
        EXPECT_EQ(ZVStop(), base::kOk);
    }
    // A layer of one colour over the rectangle given in fractions of the view.
    std::unique_ptr<ImageLayerRecord> Layer(QRgb colour, float left, float top, float right,
                                            float bottom) {
        auto layer = MakeImageLayer("layer.png", Solid(colour), kPicture);
        EXPECT_NE(layer, nullptr);
        layer->left = left;
        layer->top = top;
        layer->right = right;
        layer->bottom = bottom;
        return layer;
    }

    CLoadedObjectSet set;
    CPlayerControl player;
    QImage plain;  // the scene without layers
};

TEST_F(PlayerScene, LayersLieBehindAndInFrontOfTheScene) {
    ImageLayerList back;
    ImageLayerList front;
    // Two back layers over the whole view: the first of the list lies nearer the scene.
    back.push_back(Layer(0xFFFF0000, 0, 0, 1, 1));
    back.push_back(Layer(0xFFFFFF00, 0, 0, 1, 1));
    // A front layer over the left quarter, and a hidden one over the right quarter.
    front.push_back(Layer(0xFF0000FF, 0, 0, 0.25f, 1));
    front.push_back(Layer(0xFF00FF00, 0.75f, 0, 1, 1));
    front.back()->visible = 0;
    player.SetLayers(BuildPlayerLayers(back, front));
    const QImage picture = player.RenderToImage(kPicture);
    SavePicture(picture, "zenor_layers.png");
    ASSERT_FALSE(picture.isNull());

    const QRgb sky = plain.pixel(kPicture.width / 2, 0);
    int scenePixels = 0;
    int sceneKept = 0;
    int skyPixels = 0;
    int skyRed = 0;
    for (int y = 0; y < kPicture.height; ++y) {
        for (int x = kPicture.width / 4 + 2; x < kPicture.width; ++x) {
            const bool background = plain.pixel(x, y) == sky;
            (background ? skyPixels : scenePixels) += 1;
            if (background) {
                skyRed += picture.pixel(x, y) == 0xFFFF0000 ? 1 : 0;
            } else {
                sceneKept += picture.pixel(x, y) == plain.pixel(x, y) ? 1 : 0;
            }
        }
    }
    ASSERT_GT(skyPixels, 1000);
    ASSERT_GT(scenePixels, 1000);
    EXPECT_GT(static_cast<double>(skyRed) / skyPixels, 0.97) << "the red layer covers the sky";
    EXPECT_GT(static_cast<double>(sceneKept) / scenePixels, 0.9) << "the scene covers the layers";
    // Inside its edges, which the picture's filtering blends with what lies under it.
    EXPECT_GT(
        ShareOf(picture, QRect(2, 2, kPicture.width / 4 - 5, kPicture.height - 4), 0xFF0000FF),
        0.99)
        << "the front layer covers scene and sky";

    // The back layers' list order, once they are the only ones left.
    std::swap(back[0], back[1]);
    player.SetLayers(BuildPlayerLayers(back, {}));
    const QImage swapped = player.RenderToImage(kPicture);
    EXPECT_EQ(swapped.pixel(kPicture.width - 4, 4), 0xFFFFFF00u);
    player.SetLayers({});
    EXPECT_LT(DifferingShare(player.RenderToImage(kPicture), plain, 6), 0.001);
}

TEST_F(PlayerScene, ColourKeyedLayerShowsTheSceneThroughItsKey) {
    // The left half of the picture is the key colour, the right half blue.
    QImage image = Solid(0xFF008000, kPicture.width, kPicture.height);
    for (int y = 0; y < kPicture.height; ++y) {
        for (int x = kPicture.width / 2; x < kPicture.width; ++x) {
            image.setPixel(x, y, 0xFF0000FF);
        }
    }
    ImageLayerList front;
    front.push_back(MakeImageLayer("keyed.png", image, kPicture));
    ASSERT_NE(front[0], nullptr);
    front[0]->left = 0;
    front[0]->right = 1;
    front[0]->top = 0;
    front[0]->bottom = 1;
    front[0]->colourKeyOn = 1;
    ASSERT_TRUE(front[0]->CreateTextureFromImage());
    player.SetLayers(BuildPlayerLayers({}, front));
    const QImage picture = player.RenderToImage(kPicture);
    SavePicture(picture, "zenor_keyed_layer.png");
    const QRect left(0, 0, kPicture.width / 2 - 8, kPicture.height);
    EXPECT_LT(DifferingShare(picture.copy(left), plain.copy(left), 12), 0.02);
    EXPECT_GT(
        ShareOf(picture, QRect(kPicture.width / 2 + 8, 0, kPicture.width / 2 - 16, kPicture.height),
                0xFF0000FF),
        0.99);
}

TEST(PlaceLayer, UnitsAndAnchors) {
    struct Case {
        const char* name;
        PlayerLayerRecord layer;
        LayerPixelRect expected;
    };
    auto layer = [](float l, float r, float t, float b, std::uint8_t units, std::uint8_t rightA,
                    std::uint8_t bottomA) {
        PlayerLayerRecord record;
        record.left = l;
        record.right = r;
        record.top = t;
        record.bottom = b;
        record.units = units;
        record.rightAnchored = rightA;
        record.bottomAnchored = bottomA;
        return record;
    };
    const Case cases[] = {
        {"fractions", layer(0.1f, 0.5f, 0.25f, 0.75f, 1, 0, 0), {40, 200, 50, 150}},
        {"pixels", layer(10, 60, 20, 40, 0, 0, 0), {10, 60, 20, 40}},
        // Anchored: `right` is the gap to the right edge, the width stays right - left.
        {"right anchored pixels", layer(-40, 10, 0, 30, 0, 1, 0), {340, 390, 0, 30}},
        {"bottom anchored fractions", layer(0, 0.5f, -0.25f, 0.25f, 1, 0, 1), {0, 200, 50, 150}},
    };
    for (const Case& c : cases) {
        const auto rect = PlaceLayer(c.layer, nullptr, 400, 200);
        ASSERT_TRUE(rect) << c.name;
        EXPECT_FLOAT_EQ(rect->left, c.expected.left) << c.name;
        EXPECT_FLOAT_EQ(rect->right, c.expected.right) << c.name;
        EXPECT_FLOAT_EQ(rect->top, c.expected.top) << c.name;
        EXPECT_FLOAT_EQ(rect->bottom, c.expected.bottom) << c.name;
    }
    EXPECT_FALSE(PlaceLayer(layer(0, 1, 0, 1, 1, 0, 0), nullptr, 0, 200)) << "empty view";
}

// A 100 x 50 picture pinned by the middle of its bottom edge to the camera's target, a quarter
// of the view's width wide.
PlayerLayerRecord PinnedAtTheTarget(CPlayerControl& player) {
    const CameraRecord camera = player.GetCamera();
    PlayerLayerRecord pinned;
    pinned.pinned = 1;
    pinned.units = 0;
    pinned.fixedPoint = camera.target;
    pinned.needleDirection = math::Normalize(camera.target - camera.eye);
    pinned.needleLength = 0;
    pinned.imageWidth = 100;
    pinned.imageHeight = 50;
    pinned.needleX = 50;  // the picture's middle of its bottom edge
    pinned.needleY = 50;
    pinned.keptWidth = 0.25f;  // a quarter of the view's width wide, an eighth high
    pinned.keptHeight = 0.125f;
    pinned.right = 7;  // where it lay last, which does not count
    pinned.bottom = 9;
    // The needle step as pinning measures it: the world length of 0.01 across the view.
    math::Mat4 viewProjection;
    math::Mat4 inverse;
    EXPECT_EQ(ZVGetViewProjectionMatrix(player.EngineView(), &viewProjection), base::kOk);
    EXPECT_EQ(ZVGetInverseViewProjectionMatrix(player.EngineView(), &inverse), base::kOk);
    math::Vec3 screen = math::TransformCoord(camera.target, viewProjection);
    screen.x += 0.01f;
    pinned.needleStep = math::Length(math::TransformCoord(screen, inverse) - camera.target);
    return pinned;
}

TEST_F(PlayerScene, PinnedLayerHangsAtItsNeedleAndFollowsTheCamera) {
    const CameraRecord camera = player.GetCamera();
    PlayerLayerRecord pinned = PinnedAtTheTarget(player);

    const auto rect = PlaceLayer(pinned, player.EngineView(), 400, 200);
    ASSERT_TRUE(rect);
    EXPECT_NEAR(rect->right - rect->left, 100, 0.5);
    EXPECT_NEAR(rect->bottom - rect->top, 50, 0.5);
    EXPECT_NEAR((rect->left + rect->right) / 2, 200, 0.5) << "the target lies mid-view";
    EXPECT_NEAR(rect->bottom, 100, 0.5);

    // A needle that brings the tip halfway to the eye: twice the size, still mid-view.
    const float distance = math::Length(camera.eye - camera.target);
    pinned.needleLength = -0.5f * distance;
    const auto nearer = PlaceLayer(pinned, player.EngineView(), 400, 200);
    ASSERT_TRUE(nearer);
    EXPECT_NEAR(nearer->right - nearer->left, 200, 1.0);
    EXPECT_NEAR(nearer->bottom, 100, 0.5);

    // The camera turned away sideways: the picture moves with the tip.
    CameraRecord turned = camera;
    turned.target =
        camera.target +
        math::Normalize(math::Cross(camera.target - camera.eye, camera.up)) * (0.1f * distance);
    player.SetCamera(turned);
    pinned.needleLength = 0;
    const auto moved = PlaceLayer(pinned, player.EngineView(), 400, 200);
    ASSERT_TRUE(moved);
    EXPECT_LT((moved->left + moved->right) / 2, 190);

    // A needle whose tip lies behind the eye is not drawn.
    pinned.needleLength = -2 * distance;
    EXPECT_FALSE(PlaceLayer(pinned, player.EngineView(), 400, 200));
}

TEST_F(PlayerScene, APinnedLayerMovedToARectangleIsLaidOutThereAndKeepsItsNeedle) {
    const CameraRecord camera = player.GetCamera();
    CameraRecord turned = camera;
    turned.eye = camera.eye + math::Normalize(math::Cross(camera.target - camera.eye, camera.up)) *
                                  (0.3f * math::Length(camera.eye - camera.target));
    struct Case {
        const char* what;
        CameraRecord camera;
        LayerPixelRect wanted;
    };
    // Laid out at (150, 50)-(250, 100) from the front.
    const Case cases[] = {
        {"moved", camera, {110, 210, 20, 70}},
        {"wider and lower", camera, {150, 330, 60, 110}},
        {"moved and smaller, the needle off the picture", camera, {300, 340, 150, 170}},
        {"after an orbit", turned, {60, 200, 30, 100}},
    };
    for (const Case& c : cases) {
        player.SetCamera(c.camera);
        PlayerLayerRecord pinned = PinnedAtTheTarget(player);
        pinned.fixedPoint = camera.target;
        pinned.needleDirection = math::Normalize(camera.target - camera.eye);
        const auto shown = PlaceLayer(pinned, player.EngineView(), 400, 200);
        ASSERT_TRUE(shown) << c.what;
        const auto tip =
            PlaceNeedleMarker(PlayerLayerRecord{}, pinned, player.EngineView(), 400, 200);
        ASSERT_TRUE(
            RepinLayerImage(pinned, *shown, c.wanted, pinned.imageWidth, pinned.imageHeight))
            << c.what;
        const auto placed = PlaceLayer(pinned, player.EngineView(), 400, 200);
        ASSERT_TRUE(placed) << c.what;
        EXPECT_NEAR(placed->left, c.wanted.left, 0.05) << c.what;
        EXPECT_NEAR(placed->right, c.wanted.right, 0.05) << c.what;
        EXPECT_NEAR(placed->top, c.wanted.top, 0.05) << c.what;
        EXPECT_NEAR(placed->bottom, c.wanted.bottom, 0.05) << c.what;
        // The needle stays stuck where it was: its mark does not move.
        const auto tipAfter =
            PlaceNeedleMarker(PlayerLayerRecord{}, pinned, player.EngineView(), 400, 200);
        ASSERT_TRUE(tip && tipAfter) << c.what;
        EXPECT_EQ(tipAfter->left, tip->left) << c.what;
        EXPECT_EQ(tipAfter->top, tip->top) << c.what;
    }
    player.SetCamera(camera);

    // A rectangle the picture cannot take leaves it as it was.
    const float inf = std::numeric_limits<float>::infinity();
    const LayerPixelRect refused[] = {{100, 100, 20, 70}, {100, 50, 20, 70}, {100, inf, 20, 70}};
    PlayerLayerRecord pinned = PinnedAtTheTarget(player);
    const auto shown = PlaceLayer(pinned, player.EngineView(), 400, 200);
    ASSERT_TRUE(shown);
    for (const LayerPixelRect& wanted : refused) {
        PlayerLayerRecord tried = pinned;
        EXPECT_FALSE(RepinLayerImage(tried, *shown, wanted, 100, 50)) << wanted.right;
        EXPECT_EQ(tried.needleX, pinned.needleX);
        EXPECT_EQ(tried.keptWidth, pinned.keptWidth);
    }
    EXPECT_FALSE(RepinLayerImage(pinned, *shown, {110, 210, 20, 70}, 0, 50)) << "no picture";
}

TEST_F(PlayerScene, PinningKeepsALayersPlaceAndShapeAndItsClickedSpot) {
    constexpr ui::Size kClient{400, 200};
    View_* view = player.EngineView();
    // The scene point under a click, at the depth of the camera's target.
    math::Mat4 viewProjection;
    math::Mat4 inverse;
    ASSERT_EQ(ZVGetViewProjectionMatrix(view, &viewProjection), base::kOk);
    ASSERT_EQ(ZVGetInverseViewProjectionMatrix(view, &inverse), base::kOk);
    const float depth = math::TransformCoord(player.GetCamera().target, viewProjection).z;
    const auto under = [&](ui::Point click) {
        const math::Vec3 screen{2.0f * static_cast<float>(click.x) / kClient.width - 1,
                                2.0f * static_cast<float>(click.y) / kClient.height - 1, depth};
        return math::TransformCoord(screen, inverse);
    };
    struct Case {
        const char* what;
        float left, top, right, bottom;
        bool rightAnchored;
        ui::Point click;
        LayerPixelRect shown;  // where it lies on the client before and after pinning
        float needleX, needleY;
    };
    // A 200 x 100 picture squeezed to 120 x 30 pixels; anchored, 40 pixels left of the edge.
    const Case cases[] = {
        {"in fractions", 0.1f, 0.2f, 0.4f, 0.35f, false, {100, 55}, {40, 160, 40, 70}, 100, 50},
        {"right anchored", 0.5f, 0.2f, 0.6f, 0.35f, true, {130, 55}, {120, 160, 40, 70}, 50, 50},
    };
    for (const Case& c : cases) {
        auto layer = Layer(0xFFFF0000, c.left, c.top, c.right, c.bottom);
        layer->image = Solid(0xFFFF0000, 200, 100);
        layer->rightAnchored = c.rightAnchored ? 1 : 0;
        const math::Vec3 anchor = under(c.click);
        ASSERT_TRUE(PinLayer(*layer, view, kClient, c.click, anchor)) << c.what;
        EXPECT_EQ(layer->pinned, 1);
        EXPECT_EQ(layer->units, 0) << "a pinned layer is measured in pixels";
        EXPECT_NEAR(layer->needleX, c.needleX, 1e-3) << c.what;
        EXPECT_NEAR(layer->needleY, c.needleY, 1e-3) << c.what;
        EXPECT_EQ(layer->fixedPoint, anchor);
        const auto placed = LayerRectOnView(*layer, view, kClient);
        ASSERT_TRUE(placed) << c.what;
        EXPECT_NEAR(placed->left, c.shown.left, 0.5) << c.what;
        EXPECT_NEAR(placed->right, c.shown.right, 0.5) << c.what;
        EXPECT_NEAR(placed->top, c.shown.top, 0.5) << c.what << ": not stretched";
        EXPECT_NEAR(placed->bottom, c.shown.bottom, 0.5) << c.what << ": not stretched";
    }

    // Orbiting, the picture's pinned pixel stays on the clicked spot of the scene.
    auto layer = Layer(0xFFFF0000, 0.1f, 0.2f, 0.4f, 0.35f);
    layer->image = Solid(0xFFFF0000, 200, 100);
    const math::Vec3 anchor = under({100, 55});
    ASSERT_TRUE(PinLayer(*layer, view, kClient, {100, 55}, anchor));
    CameraRecord orbited = player.GetCamera();
    const math::Vec3 offset = orbited.eye - orbited.target;
    orbited.eye = orbited.target + math::TransformCoord(offset, math::RotationY(0.6f));
    orbited.target = orbited.target + math::Vec3{0.3f, 0, 0};
    player.SetCamera(orbited);
    ASSERT_EQ(ZVGetViewProjectionMatrix(view, &viewProjection), base::kOk);
    const math::Vec3 spot = math::TransformCoord(anchor, viewProjection);
    const auto placed = LayerRectOnView(*layer, view, kClient);
    ASSERT_TRUE(placed);
    const float scale = (placed->right - placed->left) / 200;
    EXPECT_NEAR(placed->left + layer->needleX * scale, (spot.x + 1) * 0.5f * kClient.width, 0.5);
    EXPECT_NEAR(placed->top + layer->needleY * (placed->bottom - placed->top) / 100,
                (spot.y + 1) * 0.5f * kClient.height, 0.5);
    // Its needle's marker (a 16 x 24 picture) goes along, its tip on the same spot.
    ImageLayerRecord pin;
    pin.image = Solid(0xFFFF0000, 16, 24);
    ImageLayerList back;
    back.push_back(std::move(layer));
    const std::vector<PlayerLayerRecord> records =
        BuildPlayerLayers(back, {}, NeedleMarker{back[0].get(), &pin});
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records[1].marksNeedleOf, 0u);
    const auto marker = PlaceListedLayer(records, 1, view, kClient.width, kClient.height);
    ASSERT_TRUE(marker);
    EXPECT_NEAR(marker->left + 10, (spot.x + 1) * 0.5f * kClient.width, 1.0);
    EXPECT_NEAR(marker->bottom - 1, (spot.y + 1) * 0.5f * kClient.height, 1.0);
    back[0]->pinned = 0;
    EXPECT_EQ(BuildPlayerLayers(back, {}, NeedleMarker{back[0].get(), &pin}).size(), 1u)
        << "a loose layer has no needle to mark";

    // A layer of no size on the view is not pinned.
    auto flat = Layer(0xFFFF0000, 0.3f, 0.2f, 0.3f, 0.4f);
    EXPECT_FALSE(PinLayer(*flat, view, kClient, {120, 60}, anchor));
    EXPECT_EQ(flat->pinned, 0);
    EXPECT_EQ(flat->units, 1);
}

TEST_F(PlayerScene, BackgroundIsDrawn) {
    BackgroundSettings background;
    background.kind = 0;
    background.colour1 = {0.0f, 0.5f, 0.0f, 1.0f};
    player.SetBackground(&background);
    const QImage picture = player.RenderToImage(kPicture);
    const QRgb corner = picture.pixel(kPicture.width / 2, 0);
    EXPECT_EQ(qRed(corner), 0);
    EXPECT_NEAR(qGreen(corner), 128, 1);
    EXPECT_EQ(qBlue(corner), 0);
    // The background alone has no scene in it.
    const QImage alone = player.RenderBackgroundToImage({96, 96});
    EXPECT_GT(ShareOf(alone, alone.rect(), corner), 0.99);
}

// A directional light of one colour shining down onto the floor.
Light_* ColouredLight(float r, float g, float b) {
    LightDesc desc;
    ZVInitLightDesc(&desc);
    desc.light.type = gfx::LightType::Directional;
    desc.light.diffuse = {r, g, b, 1};
    desc.light.ambient = {0, 0, 0, 1};
    Light_* light = nullptr;
    EXPECT_EQ(ZVCreateLight(&desc, &light), base::kOk);
    return light;
}

// The scene's mean red less its mean blue, over the pixels that are not the sky.
double RedOverBlue(const QImage& picture, QRgb sky) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (p != sky) {
                sum += qRed(p) - qBlue(p);
                ++count;
            }
        }
    }
    return count > 0 ? sum / count : 0;
}

TEST_F(PlayerScene, LightGroupsShowTheirOwnLights) {
    Light_* red = ColouredLight(1, 0, 0);
    Light_* blue = ColouredLight(0, 0, 1);
    Light_* white = ColouredLight(1, 1, 1);
    player.SetLightTable({{red}, {blue}, {}});
    ZVReleaseLight(&red);
    ZVReleaseLight(&blue);
    const QRgb sky = plain.pixel(kPicture.width / 2, 0);

    player.SelectLightGroup(0);
    const double redGroup = RedOverBlue(player.RenderToImage(kPicture), sky);
    EXPECT_GT(redGroup, 20);
    // The scene settings' light mode is the same choice.
    SceneSettings settings = player.GetSceneSettings();
    settings.lightMode = 1;
    player.SetSceneSettings(settings);
    EXPECT_EQ(player.LightGroup(), 1u);
    EXPECT_LT(RedOverBlue(player.RenderToImage(kPicture), sky), -20);
    // A group without lights falls back to the rig, as does a scene without any.
    player.SelectLightGroup(2);
    EXPECT_LT(DifferingShare(player.RenderToImage(kPicture), plain, 6), 0.001);

    // The scene's own lights win while the control is told to show them.
    player.SelectLightGroup(0);
    player.SetLights({white});
    ZVReleaseLight(&white);
    EXPECT_LT(RedOverBlue(player.RenderToImage(kPicture), sky), redGroup - 20);
    player.SetUseSceneLights(false);
    EXPECT_NEAR(RedOverBlue(player.RenderToImage(kPicture), sky), redGroup, 1);
}

TEST_F(PlayerScene, PictureInTilesIsTheSamePicture) {
    ImageLayerList front;
    front.push_back(Layer(0xFF0000FF, 0.3f, 0.3f, 0.7f, 0.45f));
    player.SetLayers(BuildPlayerLayers({}, front));
    const ui::Size size{600, 400};
    const QImage whole = player.RenderToImage(size);
    const QImage tiled = player.RenderToImage(size, ui::Size{256, 160});
    SavePicture(tiled, "zenor_tiled.png");
    ASSERT_FALSE(whole.isNull());
    EXPECT_LT(DifferingShare(whole, tiled, 24), 0.01);

    // Beyond the device's back buffer: the far corner is drawn too, and the picture is the
    // small one at a larger scale.
    std::uint32_t deviceWidth = 0;
    std::uint32_t deviceHeight = 0;
    ASSERT_EQ(ZVGetDeviceInfo(&deviceWidth, &deviceHeight), base::kOk);
    const ui::Size big{static_cast<int>(deviceWidth) + 600, static_cast<int>(deviceHeight) + 400};
    const QImage large = player.RenderToImage(big);
    ASSERT_EQ(large.size(), QSize(big.width, big.height));
    const QImage small = player.RenderToImage({size.width, size.width * big.height / big.width});
    SavePicture(large.scaled(big.width / 4, big.height / 4), "zenor_large.png");
    EXPECT_LT(
        DifferingShare(large.scaled(small.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                       small, 60),
        0.03);
}

// A saved picture shows what the screen shows when the scene has a mirror and layers: drawn in
// tiles, or at twice the size and scaled down, it is the picture drawn at once.
TEST_F(PlayerScene, AMirroredPictureWithLayersIsTheSameInTilesAndOversampled) {
    // A mirror just above the floor of the courtyard, under all of it.
    math::Vec3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    for (Object_* object : set.Handles()) {
        math::Vec3 a, b;
        object->GetBoundingBox(&a, &b);
        low = {std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z)};
        high = {std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z)};
    }
    Material_* glass = nullptr;
    ASSERT_EQ(ZVCreateMaterial(0.3f, 0.3f, 0.3f, 0.5f, &glass), base::kOk);
    GeometryArrays quad;
    AddQuad(quad, 0, 0, 0, glass);
    ZVReleaseMaterial(&glass);
    auto* model = new Model_();
    ASSERT_EQ(model->BuildFromArrays(std::move(quad), {}), base::kOk);
    PlaneSettings mirrorSettings = GetPlaneSettings(model->parts()[0]);
    mirrorSettings.mirror = 1;
    mirrorSettings.mirrorPlane = {0, 0, 1, 0};
    ASSERT_EQ(ZVSetModelPartMirror(model, 0, 0, &mirrorSettings), base::kOk);
    const math::Mat4 floor = math::Scaling({(high.x - low.x) / 2, (high.y - low.y) / 2, 1}) *
                             math::Translation({(low.x + high.x) / 2, (low.y + high.y) / 2,
                                                low.z + (high.z - low.z) * 0.02f});
    Object_* mirror = nullptr;
    ASSERT_EQ(ZVCreateObject(model, &mirror, &floor), base::kOk);
    ZVReleaseModel(&model);
    std::vector<Object_*> objects = set.Handles();
    objects.push_back(mirror);
    player.SetObjects(objects);
    ImageLayerList back;
    ImageLayerList front;
    back.push_back(Layer(0xFFFFFF00, 0, 0, 1, 0.3f));
    front.push_back(Layer(0x800000FF, 0.6f, 0.6f, 0.9f, 0.9f));
    player.SetLayers(BuildPlayerLayers(back, front));

    const ui::Size size{320, 240};
    const QImage whole = player.RenderToImage(size);
    SavePicture(whole, "zenor_mirror_whole.png");
    ASSERT_FALSE(whole.isNull());
    EXPECT_GT(DifferingShare(whole, plain, 24), 0.05) << "the mirror and the layers show";
    const QImage tiled = player.RenderToImage(size, ui::Size{128, 96});
    SavePicture(tiled, "zenor_mirror_tiled.png");
    EXPECT_LT(DifferingShare(whole, tiled, 24), 0.01);
    const QImage large = player.RenderToImage({size.width * 2, size.height * 2});
    const QImage scaled =
        large.scaled(whole.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    SavePicture(scaled, "zenor_mirror_oversampled.png");
    EXPECT_LT(DifferingShare(whole, scaled, 60), 0.03);

    player.SetLayers({});
    player.SetObjects(set.Handles());
    ZVReleaseObject(&mirror);
}

}  // namespace
}  // namespace converter
