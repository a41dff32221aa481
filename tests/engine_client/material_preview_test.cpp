#include <gtest/gtest.h>

#include "engine_client/material_preview.h"
#include "scene_fixture.h"

namespace {

using zoruvis::zvhMaterialWrapper;

class MaterialPreview : public EngineTest {};

// The spread of the picture's brightness over a square of pixels around the centre.
int CentreSpread(const image::Bitmap& picture, int half) {
    int low = 255 * 3;
    int high = 0;
    for (int y = picture.height / 2 - half; y < picture.height / 2 + half; ++y) {
        for (int x = picture.width / 2 - half; x < picture.width / 2 + half; ++x) {
            const image::Argb c = picture.at(x, y);
            const int sum = Red(c) + Green(c) + Blue(c);
            low = std::min(low, sum);
            high = std::max(high, sum);
        }
    }
    return high - low;
}

TEST_F(MaterialPreview, AHalfTransparentMaterialShowsTheCheckerboard) {
    const zvhMaterialWrapper opaque(0.8f, 0.1f, 0.1f, 1.0f);
    const zvhMaterialWrapper glass(0.8f, 0.1f, 0.1f, 0.5f);
    image::Bitmap solid(80, 80);
    image::Bitmap seeThrough(80, 80);
    ASSERT_TRUE(zoruvis::RenderPreviewOnPattern(opaque, 1, &solid));
    ASSERT_TRUE(zoruvis::RenderPreviewOnPattern(glass, 1, &seeThrough));
    DumpPicture(solid, "preview_opaque_on_pattern");
    DumpPicture(seeThrough, "preview_glass_on_pattern");
    // Over two cells of the board, the opaque square is one colour and the see-through one shows
    // the cells through it.
    EXPECT_LT(CentreSpread(solid, 10), 20);
    EXPECT_GT(CentreSpread(seeThrough, 10), 60);
    const image::Argb middle = seeThrough.at(40, 40);
    EXPECT_GT(Red(middle), Green(middle) + 40);

    EXPECT_FALSE(zoruvis::RenderPreviewOnPattern(zvhMaterialWrapper(), 1, &solid));
}

TEST_F(MaterialPreview, TheCubePreviewIsFittedToThePicture) {
    const zvhMaterialWrapper green(0.1f, 0.8f, 0.2f, 1.0f);
    std::vector<zoruvis::zvhObjectWrapper> objects;
    ASSERT_TRUE(zoruvis::BuildPreviewObjects(green, true, &objects));
    ASSERT_EQ(objects.size(), 1u);
    image::Bitmap picture(64, 64, 0xFF000000);
    ASSERT_TRUE(zoruvis::RenderPreview(green, false, 4, &picture));
    DumpPicture(picture, "preview_cube");
    float cx = 0, cy = 0;
    int drawn = 0;
    ASSERT_TRUE(DrawnCentre(picture, &cx, &cy, &drawn));
    EXPECT_NEAR(cx, 32, 3);
    EXPECT_NEAR(cy, 32, 3);
    EXPECT_GT(drawn, 64 * 64 / 4);
    EXPECT_GT(Green(picture.at(32, 32)), Red(picture.at(32, 32)));

    // An empty scene renders the background alone; an empty material previews nothing.
    image::Bitmap empty(16, 16);
    ASSERT_TRUE(zoruvis::RenderObjectsToBitmap({}, nullptr, 1, &empty));
    EXPECT_EQ(empty.at(8, 8), kDefaultBackground);
    EXPECT_FALSE(zoruvis::BuildPreviewObjects(zvhMaterialWrapper(), false, &objects));
}

TEST_F(MaterialPreview, HandleArraysAreNullTerminated) {
    const zvhMaterialWrapper grey(0.5f, 0.5f, 0.5f, 1.0f);
    std::vector<zoruvis::zvhObjectWrapper> objects;
    ASSERT_TRUE(zoruvis::BuildPreviewObjects(grey, false, &objects));
    ASSERT_TRUE(zoruvis::BuildPreviewObjects(grey, false, &objects));
    std::uint32_t count = 0;
    Object_** array = zoruvis::GetHandleArray(objects, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(array[1], objects[1].Get());
    EXPECT_EQ(array[2], nullptr);
    zoruvis::FreeHandleArray(array);
    EXPECT_EQ(zoruvis::GetHandleArray({}, &count), nullptr);
    EXPECT_EQ(count, 0u);

    std::vector<zvhMaterialWrapper> materials;
    zoruvis::CollectPartMaterials(objects, &materials);
    // Each face of a cube is a part of its own.
    ASSERT_EQ(materials.size(), 12u);
    for (const zvhMaterialWrapper& material : materials) {
        EXPECT_EQ(material.Get(), grey.Get());
    }

    Object_* before = objects[0].Get();
    zoruvis::ReplaceAllByClones(objects);
    EXPECT_NE(objects[0].Get(), before);
    EXPECT_TRUE(objects[0].IsValid());
}

}  // namespace
