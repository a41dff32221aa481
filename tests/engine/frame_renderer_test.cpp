#include <gtest/gtest.h>

#include "engine/geometry/object.h"
#include "engine/render/light.h"
#include "geometry_fixtures.h"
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

}  // namespace
