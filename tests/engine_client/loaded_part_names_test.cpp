#include <gtest/gtest.h>

#include "engine/engine_fixture.h"
#include "engine/geometry/model.h"
#include "engine/resources/texture.h"
#include "engine/zv_api.h"
#include "engine_client/handles.h"
#include "engine_client/loaded_part_names.h"
#include "platform/base/text_encoding.h"

namespace {

using zoruvis::GetLoadedPartNames;
using zoruvis::LoadedPartNames;

class LoadedPartNamesTest : public EngineTest {};

const std::string kTextureFile = std::string(ZR_SOURCE_DIR) + "/samples/BRICKS.PNG";
const std::string kModelFile = std::string(ZR_SOURCE_DIR) + "/samples/courtyard.3ds";

// The engine keeps both names of a loaded file in its upper-cased stored form.
TEST_F(LoadedPartNamesTest, LoadedTexturesAndModelsAnswerBothNames) {
    zoruvis::zvhTextureWrapper texture(kTextureFile.c_str(), nullptr);
    ASSERT_TRUE(texture.IsValid());
    const auto textureNames = GetLoadedPartNames(texture.Get());
    ASSERT_TRUE(textureNames);
    EXPECT_EQ(textureNames->requested, base::AsciiUpper(kTextureFile));
    EXPECT_EQ(textureNames->resolved, base::AsciiUpper(kTextureFile));

    // The engine answers a caller that asks for one name only.
    char* requested = nullptr;
    char* resolved = nullptr;
    ASSERT_EQ(ZVGetTextureFileName(texture.Get(), &requested, nullptr), base::kOk);
    ASSERT_EQ(ZVGetTextureFileName(texture.Get(), nullptr, &resolved), base::kOk);
    EXPECT_STREQ(requested, textureNames->requested.c_str());
    EXPECT_STREQ(resolved, textureNames->resolved.c_str());
    ZVFreeTextureFileName(&requested, &resolved);
    EXPECT_EQ(ZVGetTextureFileName(texture.Get(), nullptr, nullptr), base::kInvalidArg);

    zoruvis::zvhModelWrapper model;
    ASSERT_EQ(ZVLoadModel(kModelFile.c_str(), model.GetAddress()), base::kOk);
    const auto modelNames = GetLoadedPartNames(model.Get());
    ASSERT_TRUE(modelNames);
    EXPECT_EQ(modelNames->requested, base::AsciiUpper(kModelFile));
    EXPECT_EQ(modelNames->resolved, base::AsciiUpper(kModelFile));
}

TEST_F(LoadedPartNamesTest, PartsWithoutLoadedDataAnswerNothing) {
    zoruvis::zvhTextureWrapper fromPixels(image::Bitmap(4, 4, 0xFF808080), nullptr);
    ASSERT_TRUE(fromPixels.IsValid());
    EXPECT_FALSE(GetLoadedPartNames(fromPixels.Get()));
    EXPECT_FALSE(GetLoadedPartNames(nullptr));
}

TEST(LoadedPartNames, OneNameStandsInForTheOther) {
    const LoadedPartNames onlyRequested{"TEX\\WALL.PNG", ""};
    const LoadedPartNames onlyResolved{"", "/home/a/wall.png"};
    const LoadedPartNames both{"WALL.PNG", "/home/a/wall.png"};
    EXPECT_EQ(onlyRequested.ResolvedOrRequested(), "TEX\\WALL.PNG");
    EXPECT_EQ(onlyResolved.RequestedOrResolved(), "/home/a/wall.png");
    EXPECT_EQ(both.ResolvedOrRequested(), "/home/a/wall.png");
    EXPECT_EQ(both.RequestedOrResolved(), "WALL.PNG");
    EXPECT_TRUE(LoadedPartNames{}.ResolvedOrRequested().empty());
}

}  // namespace
