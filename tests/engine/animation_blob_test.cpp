// ZOAN blobs: sizes from the table, round trips that evaluate alike, and damaged blobs.

#include <gtest/gtest.h>

#include "engine/loaders/animation_blob.h"
#include "engine/loaders/build_3ds.h"
#include "platform/base/file.h"

namespace {

AnimKeyArrayRef Keys(bool rotation, std::vector<float> times, float tension = 0) {
    auto keys = std::make_shared<AnimKeyArrayStruct_TYP>();
    keys->rotation = rotation;
    for (float t : times) {
        AnimKeyStruct_TYP key;
        key.time = t;
        key.value = rotation ? math::Vec4{0, 0, std::sin(t / 2), std::cos(t / 2)}
                             : math::Vec4{t, 2 * t, 0, 0};
        key.tension = tension;
        keys->keys.push_back(key);
    }
    keys->stored = {times.front(), times.back(), kAnimRepeat, kAnimPingPong};
    keys->current = keys->stored;
    ComputeTangents(*keys);
    return keys;
}

TEST(AnimationBlob, SizesFollowTheTableAndRoundTripsEvaluateAlike) {
    AnimationStruct_TYP animation;
    AnimTrackStruct_TYP root;
    root.position = Keys(false, {0, 1, 2});
    root.rotation = Keys(true, {0, 2}, 0.5f);
    AnimTrackStruct_TYP child;
    child.parent = 0;
    child.pivot = {1, 2, 3};
    child.scale = Keys(false, {0, 1});
    animation.tracks = {root, child};
    AnimClipStruct_TYP clip;
    clip.name = "Walk";
    clip.end = 2;
    clip.list = {7, 8};
    animation.clips = {clip};
    animation.partTracks = {1, kNoTrack};

    const auto blob = SaveAnimationToBlob(animation);
    // Keys without parameters take 17 (rotation 21) bytes; the two rotation keys carry tension.
    const std::size_t keys = 3 * 17 + 2 * (21 + 4) + 2 * 17;
    const std::size_t expected = 28 + 2 * 148 + 3 * 21 + keys + 34 + 4 + 2 * 4 + 2 * 4;
    ASSERT_EQ(blob.size(), expected);
    std::uint32_t stored = 0;
    AnimationStruct_TYP* loaded = LoadAnimationFromBlob(blob, &stored);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(loaded->tracks[1].parent, 0);
    EXPECT_EQ(loaded->clips[0].name, "Walk");
    EXPECT_EQ(loaded->clips[0].list, (std::vector<std::uint32_t>{7, 8}));
    EXPECT_EQ(loaded->partTracks, animation.partTracks);
    for (float t : {0.0f, 0.7f, 1.5f, 3.2f, -1.0f}) {
        const math::Mat4 a = EvaluateAnimationMatrix(animation, 1, nullptr, t);
        const math::Mat4 b = EvaluateAnimationMatrix(*loaded, 1, nullptr, t);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                EXPECT_NEAR(a[i][j], b[i][j], 1e-5f) << "at " << t;
            }
        }
    }
    EXPECT_EQ(SaveAnimationToBlob(*loaded), blob);
    ReleaseAnimationRef(loaded);
}

TEST(AnimationBlob, ForeignOrCutBlobsAreRefused) {
    tds::ImportRecord record;
    const auto file = base::ReadFileBytes("/usr/share/assimp/models/3DS/RotatingCube.3DS");
    ASSERT_TRUE(file && tds::Parse3dsData(*file, record));
    LoadedGeometry geometry;
    ASSERT_EQ(tds::Build3dsGeometry(record, geometry), base::kOk);
    ASSERT_NE(geometry.animation, nullptr);
    const auto blob = SaveAnimationToBlob(*geometry.animation);
    for (std::size_t size = 0; size < blob.size(); ++size) {
        std::string error;
        EXPECT_EQ(LoadAnimationFromBlob(std::span(blob).first(size), nullptr, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
    auto versionThree = blob;
    versionThree[4] = 3;
    EXPECT_EQ(LoadAnimationFromBlob(versionThree), nullptr);
    auto versionOne = blob;
    versionOne[4] = 1;
    AnimationStruct_TYP* one = LoadAnimationFromBlob(versionOne);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->clips[0].name, "3DS-Animation");
    ReleaseAnimationRef(one);
}

}  // namespace
