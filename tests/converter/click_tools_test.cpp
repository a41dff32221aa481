// The click tools on the sample scene in a real player control: a click on the floor makes it
// a mirror and a shadow plane, a click on the block copies its material and a click on the
// pyramid paints it there. Each change shows in the drawn picture. A pick of a backdrop (an
// object beyond the document's) is refused by the geometry tools and painted as the backdrop's
// own material.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <functional>

#include "converter/document/document.h"
#include "converter/document/object_set.h"
#include "converter/player/player_control.h"
#include "converter/tools/click_tools.h"
#include "engine/core/engine_root.h"
#include "engine/resources/background_blob.h"
#include "engine/zv_api.h"
#include "persistence/material_clipboard.h"
#include "persistence/material_services.h"
#include "picture_difference.h"
#include "platform/ui/ui_test_app.h"

namespace converter {
namespace {

const std::filesystem::path kSample =
    std::filesystem::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds";

// The average of a value of the pixels' colours over a rectangle of the picture.
template <typename Value>
double Mean(const QImage& image, const QRect& rect, Value value) {
    double sum = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            sum += value(image.pixelColor(x, y));
        }
    }
    return sum / (rect.width() * rect.height());
}

// How much redder than blue a rectangle is on average (negative: bluer).
double RedOverBlue(const QImage& image, const QRect& rect) {
    return Mean(image, rect, [](QColor c) { return c.red() - c.blue(); });
}

double Brightness(const QImage& image, const QRect& rect) {
    return Mean(image, rect, [](QColor c) { return (c.red() + c.green() + c.blue()) / 3.0; });
}

class ClickTools : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_EQ(ZVStart(nullptr), base::kOk);
        std::string error;
        ASSERT_TRUE(LoadObjectFile(kSample, objects, &error)) << error;
        ASSERT_TRUE(player.Create(nullptr, {0, 0, kWidth, kHeight}, 0, ui::kStyleVisible));
        ASSERT_EQ(player.AttachEngine(CurrentRoot()), base::kOk);
        player.SetObjects(objects.Handles());
        player.FitToScene();
    }
    void TearDown() override {
        player.Destroy();
        player.AttachEngine(nullptr);
        objects.Clear();
        EXPECT_EQ(ZVStop(), base::kOk);
    }

    // The part under a point, with its material's reference dropped again.
    PickRecord PickAt(ui::Point point) {
        PickRecord pick = player.Pick(point);
        Material_* material = pick.material;
        ZVReleaseMaterial(&material);
        return pick;
    }
    QImage Picture() { return player.RenderToImage({kWidth, kHeight}); }

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    CLoadedObjectSet objects;
    CPlayerControl player;
};

TEST_F(ClickTools, FloorBecomesAMirrorAndAShadowPlane) {
    // The floor lies right of the block in the fitted view.
    const ui::Point floorPoint{kWidth * 5 / 8, kHeight * 9 / 16};
    const PickRecord floor = PickAt(floorPoint);
    ASSERT_TRUE(floor.valid);
    const QImage plain = Picture();

    CToolAddReflection mirror(&player, &objects, 0.4f);
    EXPECT_TRUE(mirror.Execute(floorPoint, floor));
    std::uint32_t count = 0;
    std::uint32_t* parts = nullptr;
    std::uint32_t* values = nullptr;
    ASSERT_EQ(ZVGetObjectReflections(objects.At(0), &count, &parts, &values), base::kOk);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(parts[0], floor.part);
    ZVFreeShadowLists(&parts, &values, nullptr);
    const QImage mirrored = Picture();
    mirrored.save((std::filesystem::temp_directory_path() / "zenor_mirror.png").string().c_str());
    // Below the block the floor shows the block's red bricks upside down; away from it, the
    // reflected sky turns the warm grey floor blue.
    const QRect underBlock{120, 120, 30, 20};
    const QRect awayFromBlock{70, 152, 20, 14};
    EXPECT_GT(RedOverBlue(plain, awayFromBlock), 0.0) << "the plain floor is warm grey";
    EXPECT_GT(RedOverBlue(mirrored, underBlock), 15.0) << "the block is reflected";
    EXPECT_LT(RedOverBlue(mirrored, awayFromBlock), -15.0) << "the sky is reflected";

    CToolAddShadow shadow(&player, &objects, nullptr);
    EXPECT_TRUE(shadow.Execute(floorPoint, floor));
    std::uint8_t* flags = nullptr;
    ASSERT_EQ(ZVGetObjectShadows(objects.At(0), &count, &parts, &values, &flags), base::kOk);
    EXPECT_EQ(count, 1u);
    ZVFreeShadowLists(&parts, &values, &flags);
    player.SetShadows(true, false);
    const QImage shadowed = Picture();
    shadowed.save((std::filesystem::temp_directory_path() / "zenor_shadow.png").string().c_str());
    player.SetShadows(true, true);
    const QImage soft = Picture();
    soft.save((std::filesystem::temp_directory_path() / "zenor_soft_shadow.png").string().c_str());
    // Soft shadows are baked into the shadow plane: the floor behind the block darkens.
    const QRect behindBlock{84, 102, 20, 8};
    EXPECT_LT(Brightness(soft, behindBlock), Brightness(mirrored, behindBlock) - 20.0);
    EXPECT_GT(DifferingShare(shadowed, soft, 0), 0.01)
        << "the baked shadow replaces the planar one";
    player.SetShadows(false, true);
    EXPECT_EQ(DifferingShare(mirrored, Picture(), 0), 0.0) << "without shadows the bake is dropped";
    player.SetShadows(true, true);
    EXPECT_TRUE(soft == Picture()) << "baking again gives the very same picture";
    EXPECT_GT(DifferingShare(mirrored, shadowed, 0), 0.01) << "the block casts a shadow";

    // The plane faces the viewer: seen from above the floor's plane is kept as it is, seen
    // from below it is turned round.
    for (const bool fromBelow : {false, true}) {
        ZVRemoveObjectShadow(objects.At(0), floor.part);
        CameraRecord camera = player.GetCamera();
        if (fromBelow) {
            camera.eye.z = 2 * camera.target.z - camera.eye.z;
            player.SetCamera(camera);
        }
        ASSERT_TRUE(shadow.Execute(floorPoint, floor));
        ASSERT_EQ(ZVGetObjectShadows(objects.At(0), &count, &parts, &values, &flags), base::kOk);
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(flags[0], fromBelow ? 1 : 0) << (fromBelow ? "from below" : "from above");
        ZVFreeShadowLists(&parts, &values, &flags);
    }

    // A click beside the scene changes nothing.
    EXPECT_FALSE(mirror.Execute({2, 2}, PickAt({2, 2})));
}

TEST_F(ClickTools, CopiedMaterialIsPaintedOnEveryClickedPart) {
    const ui::Point blockPoint{kWidth * 7 / 16, kHeight * 3 / 8};
    const ui::Point pyramidPoint{kWidth * 9 / 16, kHeight * 5 / 16};
    const PickRecord block = PickAt(blockPoint);
    const PickRecord pyramid = PickAt(pyramidPoint);
    ASSERT_TRUE(block.valid && pyramid.valid);
    ASSERT_NE(block.part, pyramid.part);
    const QImage before = Picture();

    CToolMaterialFromElement copy(&player);
    EXPECT_EQ(copy.GetCommandId(), 3500u) << "the painting tool follows";
    EXPECT_TRUE(copy.Execute(blockPoint, block));
    EXPECT_TRUE(persistence::IsMaterialOnClipboard());

    CToolMaterialToElement paint(&player, nullptr, nullptr);
    EXPECT_TRUE(paint.KeepsViewState());
    EXPECT_TRUE(paint.OnClick(pyramidPoint, pyramid));
    Material_* blockMaterial = nullptr;
    Material_* pyramidMaterial = nullptr;
    ASSERT_EQ(ZVGetObjectPartMaterial(objects.At(0), block.part, &blockMaterial, nullptr),
              base::kOk);
    ASSERT_EQ(ZVGetObjectPartMaterial(objects.At(0), pyramid.part, &pyramidMaterial, nullptr),
              base::kOk);
    std::uint8_t same = 0;
    ASSERT_EQ(ZVCompareMaterials(blockMaterial, pyramidMaterial, &same), base::kOk);
    EXPECT_NE(same, 0) << "the pyramid wears the block's material";
    ZVReleaseMaterial(&blockMaterial);
    ZVReleaseMaterial(&pyramidMaterial);
    EXPECT_GT(DifferingShare(before, Picture(), 0), 0.002) << "the red pyramid changed colour";
}

TEST_F(ClickTools, APickOfABackdropIsNoDocumentObject) {
    const std::filesystem::path picture =
        std::filesystem::temp_directory_path() / "zenor_click_tools_backdrop.png";
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(0xFF20A040);
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));
    Ck4vConvDoc document;
    auto made = std::make_unique<CBackDrop>(1.0f);
    made->Placement().projected = 1;
    made->LoadImage(document, picture.string());
    document.AddBackDrop(std::move(made));
    std::filesystem::remove(picture);
    zoruvis::zvhObjectWrapper* held = nullptr;
    CBackDrop* backdrop = document.GetBackDrop(0, &held);
    ASSERT_NE(backdrop, nullptr);
    Object_* shown = held->Get();
    PickRecord pick;
    pick.valid = true;
    pick.objectIndex = static_cast<std::uint32_t>(objects.size());  // the first beyond the scene
    pick.displayedObject = shown;

    // The tools that change geometry records leave the backdrop alone and report no action.
    CToolAddReflection addReflection(&player, &objects, 0.4f);
    CToolRemoveReflection removeReflection(&player, &objects);
    CToolAddShadow addShadow(&player, &objects, nullptr);
    CToolRemoveShadow removeShadow(&player, &objects);
    for (IK4vConvTool* tool : std::initializer_list<IK4vConvTool*>{
             &addReflection, &removeReflection, &addShadow, &removeShadow}) {
        EXPECT_FALSE(tool->Execute({0, 0}, pick));
    }
    std::uint32_t count = 0;
    std::uint32_t* parts = nullptr;
    std::uint32_t* values = nullptr;
    ASSERT_EQ(ZVGetObjectReflections(shown, &count, &parts, &values), base::kOk);
    EXPECT_EQ(count, 0u);
    ZVFreeShadowLists(&parts, &values, nullptr);

    // Painting gives the backdrop the material as its own: it is no longer projected.
    Material_* green = nullptr;
    ASSERT_EQ(ZVCreateMaterial(0.1f, 0.9f, 0.2f, 1.0f, &green), base::kOk);
    ASSERT_TRUE(zoruvis::CopyMaterialToClipboard(zoruvis::zvhMaterialWrapper(green)));
    ZVReleaseMaterial(&green);
    CToolMaterialToElement paint(&player, &document, nullptr);
    pick.part = 1;  // not the picture's face: the backdrop keeps its way
    EXPECT_TRUE(paint.OnClick({0, 0}, pick));
    EXPECT_TRUE(backdrop->IsProjected());
    pick.part = 0;
    EXPECT_TRUE(paint.OnClick({0, 0}, pick));
    EXPECT_FALSE(backdrop->IsProjected());
    Material_* worn = nullptr;
    ASSERT_EQ(ZVGetObjectPartMaterial(shown, 0, &worn, nullptr), base::kOk);
    EXPECT_EQ(worn, backdrop->GetMaterial().Get()) << "the object wears the backdrop's material";
    ZVReleaseMaterial(&worn);
}

TEST_F(ClickTools, TheBackgroundBrushPaintsThePictureOntoTheClickedPart) {
    for (const auto& [kind, picture] : std::initializer_list<std::pair<std::uint32_t, bool>>{
             {1, false}, {2, true}, {1002, true}, {1003, true}, {1004, true}, {1005, false}}) {
        BackgroundSettings background;
        background.kind = kind;
        EXPECT_EQ(IsPictureBackground(&background), picture) << kind;
    }
    EXPECT_FALSE(IsPictureBackground(nullptr));

    const ui::Point floorPoint{kWidth * 5 / 8, kHeight * 9 / 16};
    const PickRecord floor = PickAt(floorPoint);
    ASSERT_TRUE(floor.valid);
    Ck4vConvDoc document;
    CToolBackGroundBrush brush(&player, &document, nullptr);
    EXPECT_TRUE(brush.Execute(floorPoint, floor)) << "no background: nothing to paint";
    const QImage before = Picture();
    EXPECT_EQ(DifferingShare(before, Picture(), 0), 0.0);

    image::Bitmap magenta(8, 8, 0xFFFF00FF);
    zoruvis::zvhTextureWrapper texture(magenta, nullptr);
    BackgroundSettings background;
    background.kind = 2;
    background.images.push_back(texture.Get());
    document.SetBackgroundSettings(&background);
    EXPECT_TRUE(brush.Execute(floorPoint, floor));
    EXPECT_FALSE(brush.Execute(floorPoint, PickAt({2, 2}))) << "beside the scene";
    // The floor now shows the background's magenta where the view sees it.
    const QImage painted = Picture();
    painted.save((std::filesystem::temp_directory_path() / "zenor_brush.png").string().c_str());
    const QRect onFloor{floorPoint.x - 5, floorPoint.y - 3, 10, 6};
    EXPECT_LT(Mean(before, onFloor, [](QColor c) { return c.red() - c.green(); }), 30.0);
    EXPECT_GT(Mean(painted, onFloor, [](QColor c) { return c.red() - c.green(); }), 120.0);
}

}  // namespace
}  // namespace converter
