#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/p3d/material_sets.h"
#include "engine/engine_fixture.h"
#include "engine/resources/material_desc.h"
#include "platform/base/text_encoding.h"

namespace database::p3d {
namespace {

class MaterialSetsTest : public EngineTest {
  protected:
    Material_* TexturedMaterial(const char* textureName, float red) {
        image::Bitmap bitmap(4, 4, image::MakeArgb(255, 10, 20, 30));
        Texture_* texture = nullptr;
        EXPECT_EQ(ZVCreateTextureFromBitmap(&bitmap, nullptr, &texture, textureName), base::kOk);
        MaterialColours colours{};
        colours.diffuse.r = red;
        colours.diffuse.a = 1.0f;
        Material_* material = nullptr;
        EXPECT_EQ(ZVCreateMaterialFromD3D(&colours, texture, &material), base::kOk);
        ZVReleaseTexture(&texture);
        return material;
    }

    std::vector<std::string> BlobTextureNames(const std::vector<std::uint8_t>& blob) {
        const char** names = nullptr;
        std::uint32_t count = 0;
        EXPECT_EQ(ZVGetMaterialsBlobTextureNames(
                      blob.data(), static_cast<std::uint32_t>(blob.size()), &names, &count),
                  base::kOk);
        std::vector<std::string> out(names, names + count);
        ZVFreePointerArray(reinterpret_cast<const void***>(&names));
        return out;
    }
};

TEST_F(MaterialSetsTest, EqualListsShareASetAndTexturesAreEnteredOnce) {
    Material_* wood = TexturedMaterial("C:\\maps\\wood.png", 0.5f);
    Material_* stone = TexturedMaterial("C:\\maps\\stone.png", 0.25f);
    MaterialSets sets(TextureHiding::Folders);
    Material_* first[] = {wood, stone};
    Material_* again[] = {wood, stone};
    Material_* withGap[] = {stone, nullptr};
    EXPECT_EQ(sets.Add(first), 1u);
    EXPECT_EQ(sets.Add(again), 1u);
    EXPECT_EQ(sets.Add(withGap), 2u);
    ASSERT_EQ(sets.blobs().size(), 2u);
    ASSERT_EQ(sets.textures().size(), 2u);

    // The blob names the stored names, which are those of the texture list.
    const auto names = BlobTextureNames(sets.blobs()[0]);
    ASSERT_EQ(names.size(), 2u);
    for (const std::string& name : names) {
        EXPECT_TRUE(name == sets.textures()[0].storedName || name == sets.textures()[1].storedName)
            << name;
    }
    // The engine keeps texture names in upper case.
    EXPECT_TRUE(base::AsciiEqualNoCase(sets.textures()[0].storedName.substr(38), "\\wood.png"));
    EXPECT_EQ(sets.textures()[0].storedName.substr(0, 38),
              sets.textures()[1].storedName.substr(0, 38));
    ZVReleaseMaterial(&wood);
    ZVReleaseMaterial(&stone);
}

}  // namespace
}  // namespace database::p3d
