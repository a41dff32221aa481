#include <gtest/gtest.h>

#include <algorithm>

#include "engine/geometry/mirror_planes.h"
#include "engine/geometry/object.h"
#include "engine/render/background.h"
#include "engine/render/fog.h"
#include "engine/render/light.h"
#include "engine/resources/material.h"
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
    GeometryArrays floor;
    AddQuad(floor, 0, 0, 0, glass);
    Object_* mirror =
        Place(std::move(floor), math::Scaling({1.25f, 2.5f, 1}) * math::RotationX(-1.5707964f) *
                                    math::Translation({1.75f, 0, 1.5f}));
    PlaneSettings settings = GetPlaneSettings(mirror->model()->parts()[0]);
    settings.mirror = 1;
    settings.mirrorPlane = {0, 0, 1, 0};  // the quad's own plane, in model space
    ASSERT_EQ(ZVSetModelPartMirror(mirror->model(), 0, 0, &settings), base::kOk);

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

}  // namespace
