#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "engine/geometry/model.h"
#include "engine/render/background.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"
#include "platform/math/vector.h"
#include "scene_pass_fixture.h"

namespace {

namespace kind = background_kind;

class BackgroundObject : public ScenePassTest {
  protected:
    // Settings of a kind with `count` small textures (the settings hold one reference each).
    BackgroundSettings WithTextures(std::uint32_t backgroundKind, int count) {
        BackgroundSettings settings;
        settings.kind = backgroundKind;
        for (int k = 0; k < count; ++k) {
            settings.images.push_back(Solid(0xFF00FF00, 4, 4));
        }
        return settings;
    }
    Background_* Make(BackgroundSettings settings) {
        Background_* background = nullptr;
        EXPECT_EQ(ZVCreateBackground(&settings, &background), base::kOk);
        ReleaseBackgroundTextures(settings);
        return background;
    }
};

TEST_F(BackgroundObject, EachKindBuildsItsPiecesAndKeepsTheTexturesItUses) {
    struct Case {
        std::uint32_t kind;
        int textures;
        std::size_t keptTextures;
        std::size_t parts;
        std::size_t faces;  // 0: no backdrop model
    };
    // Sphere: 448 quads and two caps of 32; cylinder: a quad and two cap triangles per segment.
    const Case cases[] = {
        {kind::kColour, 2, 0, 0, 0},
        {kind::kStoredColour, 0, 0, 0, 0},
        {kind::kGradient, 3, 0, 1, 448 * 2 + 64},
        {kind::kStoredGradient, 3, 0, 1, 448 * 2 + 64},
        {kind::kPicture, 2, 1, 1, 2},
        {kind::kProjectedTile, 1, 1, 1, 2},
        {kind::kSphere, 1, 1, 1, 448 * 2 + 64},
        {kind::kCylinder, 4, 4, 4, 32 * 4},
        {kind::kCylinder, 40, 40, 40, 40 * 4},  // at least one segment per texture
        {kind::kSkyBox, 8, 6, 6, 12},
        {77, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Background_* background = Make(WithTextures(c.kind, c.textures));
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->settings().images.size(), c.keptTextures);
        if (c.faces == 0) {
            EXPECT_EQ(background->backdrop(), nullptr);
        } else {
            ASSERT_NE(background->backdrop(), nullptr);
            Model_* model = background->backdrop();
            EXPECT_EQ(model->PartCount(), c.parts);
            std::size_t faces = 0;
            for (const PartRecord& part : model->parts()) {
                faces += part.faceCount;
            }
            EXPECT_EQ(faces, c.faces);
        }
        EXPECT_EQ(ZVReleaseBackground(&background), base::kOk);
        EXPECT_EQ(background, nullptr);
        EXPECT_EQ(ZVReleaseBackground(&background), base::kOk);  // a second release is harmless
    }
}

TEST_F(BackgroundObject, StoredKindsMapAndTheColourIsPacked) {
    BackgroundSettings settings;
    settings.kind = kind::kStoredColour;
    settings.colour1 = {1, 0.5f, 0, 1};
    Background_* background = Make(settings);
    EXPECT_EQ(background->kind(), kind::kColour);
    EXPECT_EQ(background->packedColour(), 0xFFFF7F00u);
    ZVReleaseBackground(&background);

    EXPECT_EQ(ZVCreateBackground(nullptr, &background), base::kOk);  // an all-zero block
    EXPECT_EQ(background->kind(), kind::kColour);
    EXPECT_EQ(background->packedColour(), 0u);
    ZVReleaseBackground(&background);
    EXPECT_EQ(ZVCreateBackground(nullptr, nullptr), base::kInvalidArg);
}

TEST_F(BackgroundObject, APanoramaIsPlacedAboveByItsHeightAndTurned) {
    BackgroundSettings settings = WithTextures(kind::kCylinder, 1);
    settings.angle = 1.0f;  // half height tan(0.5)
    settings.heightFactor = 2.0f;
    settings.rotationAngle = 1.5707964f;
    Background_* background = Make(settings);
    const math::Vec3 moved = math::TransformCoord(math::Vec3{1, 0, 0}, background->placement());
    EXPECT_NEAR(moved.x, 0, 1e-5);
    EXPECT_NEAR(moved.y, 1, 1e-5);
    EXPECT_NEAR(moved.z, 2 * std::tan(0.5f), 1e-5);
    ZVReleaseBackground(&background);

    settings = WithTextures(kind::kPicture, 1);
    settings.heightFactor = 2.0f;
    background = Make(settings);
    EXPECT_EQ(background->placement(), math::Mat4{});
    ZVReleaseBackground(&background);
}

TEST_F(BackgroundObject, ACroppedPictureShowsItsRectangle) {
    BackgroundSettings settings = WithTextures(kind::kPicture, 1);
    settings.cropped = 1;
    settings.cropRectangle = {0.25f, 0.75f, 0.1f, 0.9f};
    GeometryArrays geometry = BuildBackdropGeometry(settings, nullptr, nullptr);
    ASSERT_EQ(geometry.positions.size(), 4u);
    EXPECT_EQ(geometry.positions[0].uv, (math::Vec2{0.75f, 0.9f}));
    EXPECT_EQ(geometry.positions[1].uv, (math::Vec2{0.75f, 0.1f}));
    EXPECT_EQ(geometry.positions[2].uv, (math::Vec2{0.25f, 0.1f}));
    EXPECT_EQ(geometry.positions[3].uv, (math::Vec2{0.25f, 0.9f}));
    for (PartRecord& part : geometry.parts) {
        LoadedPart_::Release(part.material);
    }
    ReleaseBackgroundTextures(settings);
}

TEST_F(BackgroundObject, TheGradientRunsFromEachPoleToTheHorizon) {
    BackgroundSettings settings;
    settings.kind = kind::kGradient;
    GeometryArrays geometry = BuildBackdropGeometry(settings, nullptr, nullptr);
    // One texture pair per latitude whatever the longitude: the sky half reads row 0, the ground
    // half row 1, and u grows from the poles towards the horizon.
    const auto uvAt = [&](float z) {
        std::optional<math::Vec2> found;
        for (const PositionRecord& vertex : geometry.positions) {
            if (std::fabs(vertex.position.z - z) < 1e-4f) {
                EXPECT_TRUE(!found || *found == vertex.uv) << z;
                found = vertex.uv;
            }
        }
        return found.value_or(math::Vec2{-1, -1});
    };
    const float high = std::sin(6.0f / 16 * 3.14159265f);
    EXPECT_FLOAT_EQ(uvAt(1.0f).y, 0.25f);
    EXPECT_FLOAT_EQ(uvAt(high).y, 0.25f);
    EXPECT_FLOAT_EQ(uvAt(-high).y, 0.75f);
    EXPECT_LT(uvAt(1.0f).x, uvAt(high).x);
    EXPECT_LT(uvAt(high).x, uvAt(0.0f).x);
    EXPECT_FLOAT_EQ(uvAt(-1.0f).x, uvAt(1.0f).x);
    for (PartRecord& part : geometry.parts) {
        LoadedPart_::Release(part.material);
    }
}

TEST_F(BackgroundObject, ItsSettingsCopyAndBlobCarryTheImages) {
    BackgroundSettings settings = WithTextures(kind::kSkyBox, 2);
    Background_* background = Make(settings);

    BackgroundSettings* copy = nullptr;
    ASSERT_EQ(ZVCopyBackgroundDesc(background, &copy), base::kOk);
    EXPECT_EQ(copy->kind, kind::kSkyBox);
    ASSERT_EQ(copy->images.size(), 2u);
    EXPECT_EQ(copy->images[0], background->settings().images[0]);
    EXPECT_EQ(ZVFreeBackgroundDesc(&copy), base::kOk);

    // Textures made from pixels have no source name: each stands as an empty name.
    std::uint8_t* blob = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(ZVBackgroundDescToBlob(background, &blob, &size, nullptr), base::kOk);
    ASSERT_EQ(size, kBackgroundHeaderSize + 2);
    EXPECT_EQ(std::memcmp(blob, "ZVBG", 4), 0);
    std::uint32_t kindWord = 0;
    std::memcpy(&kindWord, blob + 8, 4);
    EXPECT_EQ(kindWord, kind::kSkyBox);

    Background_* again = nullptr;
    std::uint32_t consumed = 0;
    ASSERT_EQ(ZVCreateBackgroundFromBlob(blob, size, &again, &consumed), base::kOk);
    EXPECT_EQ(consumed, size);
    EXPECT_EQ(again->kind(), kind::kSkyBox);
    EXPECT_EQ(ZVReleaseCountedBlock(&again), base::kOk);
    EXPECT_EQ(again, nullptr);
    // A blob cut inside its names, or inside its header, does not read.
    for (std::uint32_t cut : {size - 1, 100u, 3u}) {
        EXPECT_EQ(ZVCreateBackgroundFromBlob(blob, cut, &again, nullptr), base::kFail);
        EXPECT_EQ(again, nullptr);
    }
    ZVFreeArray(&blob);

    EXPECT_EQ(ZVBackgroundDescToBlob(nullptr, &blob, &size, nullptr), base::kInvalidArg);
    EXPECT_EQ(blob, nullptr);
    EXPECT_EQ(size, 0u);
    ZVReleaseBackground(&background);
}

TEST(BackgroundObjectStopped, TheApiNeedsAStartedEngine) {
    Background_* background = nullptr;
    EXPECT_EQ(ZVCreateBackground(nullptr, &background), base::kFail);
    EXPECT_EQ(ZVReleaseBackground(&background), base::kFail);
    EXPECT_EQ(ZVReleaseCountedBlock(&background), base::kFail);
}

}  // namespace
