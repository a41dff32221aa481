#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/geometry/drag_geometry.h"
#include "engine/geometry/model_info.h"
#include "engine/render/view.h"
#include "engine/resources/material.h"
#include "engine/zv_api.h"
#include "geometry_fixtures.h"
#include "platform/math/matrix.h"

namespace {

using ModelApiTest = EngineTest;

TEST_F(ModelApiTest, InfoCountsTheBuiltGeometryAndFitsItIntoTheUnitCube) {
    Model_* empty = new Model_();
    ModelInfo info;
    EXPECT_EQ(ZVGetModelInfo(empty, &info, nullptr), static_cast<base::HResult>(0xFFFFFFF7u));
    ZVReleaseModel(&empty);

    GeometryArrays geometry;
    AddQuad(geometry, 3, 0, 0, nullptr);
    ModelHolder held(std::move(geometry));
    math::Mat4 fit;
    ASSERT_EQ(ZVGetModelInfo(held.model, &info, &fit), base::kOk);
    EXPECT_EQ(info.partCount, 1u);
    EXPECT_EQ(info.vertices, 4u);
    EXPECT_EQ(info.faces, 2u);
    EXPECT_EQ((std::vector<std::uint32_t>(info.detail, info.detail + 5)),
              (std::vector<std::uint32_t>{4, 4, 2, 2, 2}));
    EXPECT_EQ(info.min, (math::Vec3{2, -1, 0}));
    EXPECT_EQ(math::TransformCoord({4, 1, 0}, fit), (math::Vec3{1, 1, 0}));
}

TEST_F(ModelApiTest, ColoursAreScaledUpToTheirCapAndRestored) {
    Material_* material = nullptr;
    ASSERT_EQ(ZVCreateMaterial(0.4f, 0.2f, 0.1f, 1, &material), base::kOk);
    GeometryArrays geometry;
    AddQuad(geometry, 0, 0, 0, material);
    ModelHolder held(std::move(geometry));
    Object_* object = nullptr;
    ASSERT_EQ(ZVCreateObject(held.model, &object, nullptr), base::kOk);
    ColourScaling scaling;
    scaling.diffuse = 4;
    scaling.diffuseCap = 1;
    object->ScalePartColours(scaling);
    object->ScalePartColours(scaling);                   // once only
    EXPECT_FLOAT_EQ(material->colours.diffuse.r, 1.0f);  // 1.6 capped: factor 2.5
    EXPECT_FLOAT_EQ(material->colours.diffuse.g, 0.5f);
    object->RestorePartColours();
    EXPECT_FLOAT_EQ(material->colours.diffuse.r, 0.4f);
    EXPECT_FALSE(material->coloursScaled);
    ZVReleaseObject(&object);
    ZVReleaseMaterial(&material);
}

TEST_F(ModelApiTest, XDataBecomesOnePartPerMaterial) {
    const std::filesystem::path file = "/usr/share/assimp/models/X/test_cube_text.x";
    if (!std::filesystem::exists(file)) {
        GTEST_SKIP() << "the X test models are not installed";
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    Model_* model = new Model_();
    ASSERT_EQ(model->BuildFromXData(bytes), base::kOk);
    EXPECT_GE(model->PartCount(), 1u);
    std::uint32_t faces = 0;
    for (const PartRecord& part : model->parts()) {
        faces += part.faceCount;
        EXPECT_NE(part.material, nullptr);
    }
    EXPECT_EQ(faces, 12u);
    EXPECT_NEAR(model->baseBounds().max.x, 1, 1e-5);
    const std::uint8_t junk[] = {'n', 'o', 't', ' ', 'x'};
    std::string error;
    EXPECT_EQ(model->BuildFromXData(junk, &error), base::kFail);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(model->PartCount(), 0u);
    ZVReleaseModel(&model);
}

TEST_F(ModelApiTest, SeeThroughCategoriesByLevel) {
    Material_* material = nullptr;
    ASSERT_EQ(ZVCreateMaterial(1, 1, 1, 1, &material), base::kOk);
    material->transparency = 0.5f;
    EXPECT_FALSE(IsTransparentInCategory(*material, 0x5000, 1, 0.2f));  // not transparent
    material->flags |= material_flag::kTransparent;
    struct Case {
        std::uint32_t category;
        std::uint32_t level;
        float value;
        bool seeThrough;
    };
    const Case cases[] = {
        {0x5123, 1, 0.2f, true},  {0x2000, 1, 0.2f, false}, {0x2000, 2, 0.2f, true},
        {0xE000, 2, 0.2f, false}, {0xE000, 3, 0.2f, true},  {0x80000000, 4, 0.2f, false},
        {0x5000, 1, 0.6f, false}, {0, 3, 0.2f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTransparentInCategory(*material, c.category, c.level, c.value), c.seeThrough)
            << std::hex << c.category << " level " << c.level;
    }
    ZVReleaseMaterial(&material);
}

TEST_F(ModelApiTest, DraggingOnThePlaneAndSphericalCoordinates) {
    EXPECT_FLOAT_EQ(CartesianToSpherical({0, 0, 2}).elevation, 3.14159265f / 2);
    EXPECT_FLOAT_EQ(CartesianToSpherical({0, 0, -2}).elevation, -3.14159265f / 2);
    EXPECT_EQ(CartesianToSpherical({0, 0, 0}).azimuth, 0.0f);
    const Spherical s = CartesianToSpherical({0, -3, 4});
    EXPECT_FLOAT_EQ(s.radius, 5);
    EXPECT_FLOAT_EQ(s.azimuth, 3 * 3.14159265f / 2);
    const math::Vec3 back = SphericalToCartesian(s);
    EXPECT_NEAR(back.y, -3, 1e-5);
    EXPECT_FALSE(IntersectRayPlane({0, 0, 1, 0}, {1, 0, 0}, {0, 0, 5}));

    View_* view = nullptr;
    const math::Vec3 eye{0, -10, 10}, target{0, 0, 0}, up{0, 0, 1};
    ASSERT_EQ(ZVCreateView(&eye, &target, &up, 0, 4, 4, 1, 100, &view), base::kOk);
    DragState state;
    state.point = {0.5f, 0.5f, 0.5f};  // inside the window
    const float input[4] = {0, 0, 0, 0};
    EXPECT_EQ(DragPointOnPlaneOrSphere(state, *view, std::span(input, 3)), base::kFail);
    ASSERT_EQ(DragPointOnPlaneOrSphere(state, *view, input), base::kOk);
    // The point slid along its line of sight onto z = 0 (its z is kept).
    const math::Vec3 onPlane = math::Normalize(math::Vec3{state.point.x, state.point.y, 0} - eye);
    const math::Vec3 sight = math::Normalize(math::Vec3{0.5f, 0.5f, 0.5f} - eye);
    EXPECT_NEAR(math::Dot(onPlane, sight), 1, 1e-5);
    ZVReleaseView(&view);
}

TEST_F(ModelApiTest, PropertiesAreReplacedInCollectionOrder) {
    ModelHolder held;
    base::zoruVector<ModelProperty> properties;
    properties.Append({"Material", "Oak"});
    properties.Append({"Height", "2.1"});
    ASSERT_EQ(ZVSetModelProperties(held.model, &properties), base::kOk);
    ASSERT_EQ(ZVSetModelProperties(held.model, &properties), base::kOk);
    ASSERT_EQ(held.model->properties().size(), 2u);
    EXPECT_EQ(held.model->properties()[1].second, "2.1");
    EXPECT_EQ(ZVSetModelProperties(nullptr, &properties), base::kInvalidArg);
}

TEST_F(ModelApiTest, NameListsAndLoadedNamesAreCopiesThatNullClears) {
    ModelHolder held;
    ASSERT_EQ(ZVSetModelNameList(held.model, "wood.jpg\0stone.png\0"), base::kOk);
    EXPECT_EQ(held.model->nameList(), (std::vector<std::string>{"wood.jpg", "stone.png"}));
    ASSERT_EQ(ZVSetModelNameList(held.model, nullptr), base::kOk);
    EXPECT_TRUE(held.model->nameList().empty());

    LoadedModelRecord record{held.model, "OLD.E3D"};
    std::string text = "CHAIR.E3D";
    SetLoadedNameList(record, text.c_str());
    text[0] = 'X';
    EXPECT_EQ(record.loadedName, "CHAIR.E3D");
    SetLoadedNameList(record, nullptr);
    EXPECT_TRUE(record.loadedName.empty());
}

TEST_F(ModelApiTest, ObjectFileDirectories) {
    EXPECT_EQ(ZVSetModelFileExtensions("Objekte;OBJ", 1), base::kOk);
    EXPECT_EQ(root().slots[kKindObjectFile].searchPath.directories, "Objekte;OBJ");
    EXPECT_EQ(ZVSetModelFileExtensions(nullptr, 0), base::kOk);
    EXPECT_FALSE(root().slots[kKindObjectFile].searchPath.directories.has_value());
}

}  // namespace
