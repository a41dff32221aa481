// Third-party object files drawn: every model shows, and an animated one moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/geometry/model.h"
#include "engine/geometry/object.h"
#include "platform/math/matrix.h"
#include "render_fixture.h"

namespace {

const std::filesystem::path kModels = "/usr/share/assimp/models";
constexpr Rgb kBackground{58, 110, 165};

class ObjectPictures : public RenderTest {
  protected:
    // The object centred on the origin, seen from the front (-y, z up) at twice its size.
    image::Bitmap Show(Object_* object) {
        math::Vec3 low, high;
        EXPECT_EQ(ZVGetObjectBoundingBox(object, &low, &high), base::kOk);
        const math::Vec3 centre = (low + high) * 0.5f;
        const float size = std::max(math::Length(high - low), 1e-3f);
        math::Mat4 placement;
        ZVGetObjectTransform(object, &placement);
        placement = placement * math::Translation(-centre);
        EXPECT_EQ(ZVSetObjectTransform(object, &placement), base::kOk);
        ZVReleaseView(&view);
        const math::Vec3 eye{0, -size * 1.2f, size * 0.4f};
        const math::Vec3 target{0, 0, 0};
        const math::Vec3 up{0, 0, 1};
        EXPECT_EQ(ZVCreateView(&eye, &target, &up, 0, size * kWidth / kHeight, size, size * 0.01f,
                               size * 10.0f, &view),
                  base::kOk);
        params.view = view;
        params.headlight = 1;
        return Render({object});
    }
};

int DrawnPixels(const image::Bitmap& shown) {
    int drawn = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            drawn += PixelAt(shown, x, y) != kBackground ? 1 : 0;
        }
    }
    return drawn;
}

TEST_F(ObjectPictures, EveryThreeDsAndXFileIsDrawn) {
    for (const char* folder : {"3DS", "X"}) {
        for (const auto& entry : std::filesystem::directory_iterator(kModels / folder)) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (extension != ".3ds" && extension != ".x") {
                continue;
            }
            SCOPED_TRACE(entry.path().string());
            Model_* model = nullptr;
            ASSERT_EQ(ZVLoadModel(entry.path().c_str(), &model), base::kOk);
            Object_* object = nullptr;
            ASSERT_EQ(ZVCreateObject(model, &object, nullptr), base::kOk);
            const image::Bitmap shown = Show(object);
            DumpPicture(shown, std::string(folder) + "_" + entry.path().stem().string());
            EXPECT_GT(DrawnPixels(shown), 0);
            // The faces towards the headlight are lit: none of these models is inside out.
            const Rgb centre = PixelAt(shown, kWidth / 2, kHeight / 2);
            if (centre != kBackground) {
                EXPECT_GT(centre.r + centre.g + centre.b, 60) << centre;
            }
            ZVReleaseObject(&object);
            ZVReleaseModel(&model);
        }
    }
}

TEST_F(ObjectPictures, TheRotatingCubeTurnsWithItsAnimationTime) {
    Model_* model = nullptr;
    ASSERT_EQ(ZVLoadModel((kModels / "3DS/RotatingCube.3DS").c_str(), &model), base::kOk);
    ASSERT_NE(model->animation(), nullptr);
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(model, &object, nullptr), base::kOk);
    const image::Bitmap first = Show(object);
    ASSERT_EQ(ZVSetObjectAnimationTime(object, 1.0f), base::kOk);
    const image::Bitmap later = Render({object});
    DumpPicture(first, "rotating_cube_0");
    DumpPicture(later, "rotating_cube_1");
    int changed = 0;
    for (int y = 0; y < first.height; ++y) {
        for (int x = 0; x < first.width; ++x) {
            changed += PixelAt(first, x, y) != PixelAt(later, x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(changed, kWidth * kHeight / 50);
    ZVReleaseObject(&object);
    ZVReleaseModel(&model);
}

}  // namespace
