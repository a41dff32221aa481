#include <gtest/gtest.h>

#include <limits>

#include "engine/engine_fixture.h"
#include "engine/resources/material.h"
#include "engine_client/material_cache.h"

namespace {

class MaterialCache : public EngineTest {};

TEST_F(MaterialCache, EqualRequestsShareOneMaterial) {
    zoruvis::CzoruVisMaterials cache;
    const auto grey = cache.GetColorMaterial(0.5f, 0.5f, 0.5f, 1);
    ASSERT_TRUE(grey.IsValid());
    EXPECT_EQ(cache.GetColorMaterial(0.5f, 0.5f, 0.5f, 1).Get(), grey.Get());
    EXPECT_NE(cache.GetColorMaterial(0.5f, 0.5f, 0.5f, 0.9f).Get(), grey.Get());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(cache.GetColorMaterial(nan, 0, 0, 1).Get(),
              cache.GetColorMaterial(nan, 0, 0, 1).Get());

    MaterialColours colours;
    colours.diffuse = {1, 1, 1, 1};
    const auto withColours = cache.GetMaterialByRef(&colours, nullptr);
    const auto without = cache.GetMaterialByRef(nullptr, nullptr);
    ASSERT_TRUE(withColours.IsValid());
    ASSERT_TRUE(without.IsValid());
    EXPECT_NE(withColours.Get(), without.Get());
    EXPECT_EQ(cache.GetMaterialByRef(&colours, nullptr).Get(), withColours.Get());
    EXPECT_EQ(cache.GetMaterialByRef(nullptr, nullptr).Get(), without.Get());

    const auto a = cache.GetTexturedMaterial(&colours, nullptr, 1, 0, 0, 0);
    const auto b = cache.GetTexturedMaterial(&colours, nullptr, 1, 0, 1, 0);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(cache.GetTexturedMaterial(&colours, nullptr, 1, 0, 1, 0).Get(), b.Get());
    // The cache holds its own reference of each.
    EXPECT_EQ(grey.Get()->refCount(), 2);
}

}  // namespace
