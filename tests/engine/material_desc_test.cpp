#include <gtest/gtest.h>

#include <functional>

#include "engine/resources/material_desc.h"

namespace {

TEST(MaterialDesc, AnInitialisedRecordHasIdentityBlocksAndNoNames) {
    MaterialDesc desc;
    InitMaterialDesc(desc);
    for (const TexTransformBlock* block :
         {&desc.baseTransform, &desc.bumpTransform, &desc.reflectionTransform}) {
        EXPECT_EQ(block->matrix, math::Mat4::Identity());
        EXPECT_EQ(block->addressU, kAddressWrap);
        EXPECT_EQ(block->addressV, kAddressWrap);
    }
    EXPECT_EQ(desc.objectTransform.addressU, 0u);
    EXPECT_EQ(desc.objectTransform.addressV, 0u);
    EXPECT_FALSE(desc.name || desc.baseTextureName || desc.bumpSourceName ||
                 desc.reflectionMapName || desc.modelName);
    // A cleared record is zero throughout, its matrices included.
    EXPECT_EQ(ZeroedMaterialDesc().baseTransform.matrix.m[0][0], 0.0f);
}

TEST(MaterialDesc, ComparisonFollowsItsFieldRules) {
    struct Case {
        const char* what;
        std::function<void(MaterialDesc&)> change;
        bool equal;
    };
    const Case cases[] = {
        {"texture name differing in case", [](auto& d) { d.baseTextureName = "tex\\a.jpg"; }, true},
        {"texture name absent", [](auto& d) { d.baseTextureName.reset(); }, false},
        {"object transform byte", [](auto& d) { d.hasObjectTransform = true; }, true},
        {"layered", [](auto& d) { d.layered = true; }, true},
        {"tile relief height", [](auto& d) { d.tileReliefHeight = 2; }, true},
        {"no default", [](auto& d) { d.noDefault = true; }, true},
        {"tiles follow the base transform", [](auto& d) { d.tilesFollowBaseTransform = true; },
         true},
        {"specular alpha", [](auto& d) { d.colours.specular.a = 0.5f; }, false},
        {"additive reflection", [](auto& d) { d.additiveReflection = true; }, false},
        {"template rule", [](auto& d) { d.templateRules[20] = 3; }, false},
        {"object block speed", [](auto& d) { d.objectTransform.speed = 1; }, false},
        {"transparency", [](auto& d) { d.transparency = 0.25f; }, false},
    };
    for (const Case& c : cases) {
        MaterialDesc a;
        InitMaterialDesc(a);
        a.baseTextureName = "TEX\\A.JPG";
        MaterialDesc b = a;
        c.change(b);
        EXPECT_EQ(MaterialDescsEqual(a, b), c.equal) << c.what;
    }
}

}  // namespace
