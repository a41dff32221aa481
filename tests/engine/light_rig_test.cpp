#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry/object.h"
#include "engine/render/light_rig.h"
#include "geometry_fixtures.h"
#include "platform/math/matrix.h"
#include "render_fixture.h"

namespace {

void ExpectNear(gfx::Vector3 actual, math::Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class LightRig : public RenderTest {};

TEST_F(LightRig, TheRigPlacesEachSwitchedOnLightAndAddsTheCallersOwn) {
    LightingSettings settings;
    for (LightSet& set : settings.sets) {
        for (LightDesc& desc : set.lights) {
            desc = DefaultLightDesc();
        }
    }
    settings.elevation = 3.14159265f / 2;  // straight down, whatever the azimuth
    settings.azimuth = 1.0f;
    settings.pointLights = {{1, 2, 3}, {4, 5, 6}};
    LightSet& set = settings.sets[1];
    set.keyOn = set.fillOn = set.headOn = set.topOn = set.pointLightsOn = set.extraLightsOn = true;
    set.shading.diffuse = 0.5f;
    LookFrom({0, -10, 0});
    Light_* extra = nullptr;
    LightDesc desc = DefaultLightDesc();
    ASSERT_EQ(ZVCreateLight(&desc, &extra), base::kOk);
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, nullptr);
    ModelHolder model(std::move(geometry));
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(model.model, &object, nullptr), base::kOk);

    std::vector<Light_*> rig = BuildLightRig({&object, 1}, &settings, 1, view, {&extra, 1});
    ASSERT_EQ(rig.size(), 7u);  // key, fill, head, top, two points, the extra one
    ExpectNear(rig[0]->desc().light.position, {0, 0, 20});
    ExpectNear(rig[0]->desc().light.direction, {0, 0, -1});
    ExpectNear(rig[1]->desc().light.direction, {0, 0, -1});  // (d.y + 2 d.x) / -3, ..., 2 d.z
    // The head light looks from the eye along the view, tilted by a tenth of a radian twice.
    const gfx::Vector3 head = rig[2]->desc().light.direction;
    EXPECT_GT(head.y, 0.98f);
    EXPECT_GT(std::abs(head.x) + std::abs(head.z), 0.05f);
    ExpectNear(rig[3]->desc().light.position, {0, 0, 2.5f});
    ExpectNear(rig[5]->desc().light.position, {4, 5, 6});
    EXPECT_EQ(rig[6], extra);
    ASSERT_TRUE(object->shading.has_value());
    EXPECT_EQ(object->shading->diffuse, 0.5f);

    FreeLightRig(&settings, {&object, 1}, rig);
    EXPECT_TRUE(rig.empty());
    EXPECT_FALSE(object->shading.has_value());
    EXPECT_EQ(extra->Release(), 0u);  // the rig's reference went with it

    // Every switch off: no lights at all.
    set.keyOn = set.fillOn = set.headOn = set.topOn = set.pointLightsOn = set.extraLightsOn = false;
    EXPECT_TRUE(BuildLightRig({}, &settings, 1, view, {}).empty());
    EXPECT_TRUE(BuildLightRig({}, nullptr, 0, view, {}).empty());
    ZVReleaseObject(&object);

    ZVLightBufferOptions options;
    options.onWhat = 9;
    ASSERT_EQ(ZVInitLightBufferOptions(&options), base::kOk);
    EXPECT_EQ(options.onWhat, 3u);
    EXPECT_EQ(options.resolution, 2u);
    EXPECT_EQ(options.intensity, 0.75f);
    EXPECT_EQ(ZVInitLightBufferOptions(nullptr), base::kInvalidArg);
}

TEST_F(LightRig, AnObjectThatCarriesLightsLightsItsNeighbours) {
    // A quad that carries one red light record, one unit in front of a white quad.
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, nullptr);
    ModelBuildOptions options;
    LightSourceInput record;
    record.colour = {1, 0, 0};
    record.position = {0, 0, 1};
    options.lights.push_back(record);
    ModelHolder lamp(std::move(geometry), options);
    ASSERT_EQ(lamp.result, base::kOk);
    Object_* carrier = nullptr;
    const math::Mat4 behind = math::Translation({0, 0, -0.5f});  // its light half a unit in front
    ASSERT_EQ(ZVCreateObject(lamp.model, &carrier, &behind), base::kOk);

    Material_* white = nullptr;
    ASSERT_EQ(ZVCreateMaterial(1, 1, 1, 1, &white), base::kOk);
    GeometryArrays wall;
    AddQuad(wall, 0, 0, 0, white);
    ZVReleaseMaterial(&white);
    ModelHolder wallModel(std::move(wall));
    Object_* lit = nullptr;
    ASSERT_EQ(ZVCreateObject(wallModel.model, &lit, nullptr), base::kOk);
    LookFrom({0, 0, 10}, true, 4.0f);

    Render({lit});
    EXPECT_EQ(PixelAt(window.pixels, kWidth / 2, kHeight / 2), (Rgb{0, 0, 0}));
    ASSERT_EQ(ZVSetObjectCarriesLights(carrier, 1), base::kOk);
    const image::Bitmap shown = Render({lit, carrier});
    DumpPicture(shown, "object_light");
    EXPECT_EQ(params.lightCount, 1u);
    const Rgb centre = PixelAt(shown, kWidth / 2, kHeight / 2);
    // Lit per vertex: each corner sees the light 0.5 in front at 1.5 away, cos = 1 / 3.
    EXPECT_NEAR(centre.r, 85, 3);
    EXPECT_EQ(centre.g, 0);
    ZVReleaseObject(&carrier);
    ZVReleaseObject(&lit);
}

}  // namespace
