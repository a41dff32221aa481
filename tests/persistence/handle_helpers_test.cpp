#include "persistence/handle_helpers.h"

#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "platform/math/matrix.h"

namespace zoruvis {
namespace {

const char* const kModel = "/usr/share/assimp/models/3DS/test1.3ds";

using HandleHelpersTest = EngineTest;

TEST_F(HandleHelpersTest, ModelsAndObjectsFromFiles) {
    zvhModelWrapper model;
    EXPECT_EQ(LoadModel(model, nullptr), base::kFail);
    EXPECT_FALSE(model.IsValid());
    ASSERT_EQ(LoadModel(model, kModel, 1, 1), base::kOk);
    EXPECT_TRUE(model.IsValid());
    zvhModelWrapper missing;
    EXPECT_TRUE(base::Failed(LoadModel(missing, "/no/such/model.3ds")));
    EXPECT_FALSE(missing.IsValid());

    const math::Mat4 placement = math::Translation({1, 2, 3});
    zvhObjectWrapper object;
    ASSERT_EQ(CreateObjectFromFile(kModel, &placement, object), base::kOk);
    Object_* original = object.Get();
    ASSERT_EQ(ReplaceObjectByClone(object), base::kOk);
    EXPECT_NE(object.Get(), original);
    math::Mat4 cloned;
    ASSERT_EQ(ZVGetObjectTransform(object.Get(), &cloned), base::kOk);
    EXPECT_EQ(cloned.m[3][0], 1.0f);
    EXPECT_EQ(cloned.m[3][2], 3.0f);

    zvhObjectWrapper smoothed;
    ASSERT_EQ(CreateSmoothedObjectFromFile(kModel, 1, 1, 0, true, 0.5f, nullptr, smoothed),
              base::kOk);
    zvhModelWrapper smoothedModel;
    ASSERT_EQ(GetObjectModel(smoothed, smoothedModel), base::kOk);
    EXPECT_NE(smoothedModel.Get(), model.Get());
    std::uint32_t parts = 0, smoothedParts = 0;
    ASSERT_EQ(ZVGetModelPartCount(model.Get(), &parts), base::kOk);
    ASSERT_EQ(ZVGetModelPartCount(smoothedModel.Get(), &smoothedParts), base::kOk);
    EXPECT_GT(parts, 0u);
    EXPECT_EQ(smoothedParts, parts);
    zvhModelWrapper none;
    EXPECT_EQ(GetObjectModel(zvhObjectWrapper(), none), base::kFail);
    EXPECT_FALSE(none.IsValid());
}

TEST_F(HandleHelpersTest, LightsFromDescriptions) {
    zvhLightWrapper light;
    EXPECT_EQ(CreateLight(light, nullptr), base::kFail);
    EXPECT_FALSE(light.IsValid());
    LightDesc desc;
    ASSERT_EQ(ZVInitLightDesc(&desc), base::kOk);
    desc.intensity = 0.25f;
    ASSERT_EQ(CreateLight(light, &desc), base::kOk);
    ASSERT_TRUE(light.IsValid());
    LightDesc back;
    ASSERT_EQ(ZVGetLightDesc(light.Get(), &back), base::kOk);
    EXPECT_EQ(back.intensity, 0.25f);
}

TEST_F(HandleHelpersTest, EqualMaterialsGroupTogether) {
    const zvhMaterialWrapper red(1, 0, 0, 1);
    const zvhMaterialWrapper otherRed(1, 0, 0, 1);
    const zvhMaterialWrapper blue(0, 0, 1, 1);
    EXPECT_TRUE(MaterialsEqual(false, red, red));
    EXPECT_FALSE(MaterialsEqual(false, red, otherRed));
    EXPECT_TRUE(MaterialsEqual(true, red, otherRed));
    EXPECT_FALSE(MaterialsEqual(true, red, blue));
    EXPECT_FALSE(MaterialsEqual(true, red, zvhMaterialWrapper()));

    const std::vector<zvhMaterialWrapper> materials = {red, otherRed, blue, red};
    for (const auto& [deep, expected] :
         {std::pair{false, std::vector<Material_*>{red.Get(), otherRed.Get(), blue.Get()}},
          std::pair{true, std::vector<Material_*>{red.Get(), blue.Get()}}}) {
        std::vector<Material_*> firsts;
        GroupEqualMaterials(materials, deep, [&](const zvhMaterialWrapper& first) {
            firsts.push_back(first.Get());
        });
        EXPECT_EQ(firsts, expected) << deep;
    }
    EXPECT_EQ(GetHandleArray(materials),
              (std::vector<Material_*>{red.Get(), otherRed.Get(), blue.Get(), red.Get()}));
}

}  // namespace
}  // namespace zoruvis
