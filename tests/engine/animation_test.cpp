// Key arrays and tracks: range modes, tangents and the node matrix.

#include <gtest/gtest.h>

#include "engine/loaders/animation.h"
#include "platform/math/matrix.h"

namespace {

// Keys (time, x) of a three-component array over the keys' own range, with one mode for both
// sides; linear keys (tension etc. 0) so that values between two keys are easy to see.
AnimKeyArrayStruct_TYP Line(std::vector<std::pair<float, float>> keys, std::uint32_t mode) {
    AnimKeyArrayStruct_TYP array;
    for (auto [time, x] : keys) {
        AnimKeyStruct_TYP key;
        key.time = time;
        key.value = {x, 0, 0, 0};
        array.keys.push_back(key);
    }
    array.stored = {keys.front().first, keys.back().first, mode, mode};
    array.current = array.stored;
    ComputeTangents(array);
    return array;
}

TEST(Animation, RangeModesOutsideTheKeys) {
    struct Case {
        const char* what;
        AnimKeyArrayStruct_TYP keys;
        float time;
        float expected;
    };
    const auto ramp = [](std::uint32_t mode) { return Line({{0, 0}, {1, 5}, {2, 10}}, mode); };
    const Case cases[] = {
        {"hold after", ramp(kAnimHold), 7, 10},
        {"hold before", ramp(kAnimHold), -3, 0},
        {"repeat", ramp(kAnimRepeat), 3, 5},
        {"repeat before", ramp(kAnimRepeat), -0.5f, EvaluateKeyArray(ramp(kAnimHold), 1.5f).x},
        {"ping-pong second period", ramp(kAnimPingPong), 3, 5},
        {"relative repeat", Line({{0, 0}, {1, 10}}, kAnimRelativeRepeat), 2.5f,
         EvaluateKeyArray(Line({{0, 0}, {1, 10}}, kAnimHold), 0.5f).x + 20},
        {"one key", Line({{4, 3}}, kAnimLinear), -100, 3},
        {"a key itself", ramp(kAnimHold), 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(EvaluateKeyArray(c.keys, c.time).x, c.expected, 1e-4f);
    }
    // Linear carries the last key on along its tangent.
    const auto linear = ramp(kAnimLinear);
    EXPECT_NEAR(EvaluateKeyArray(linear, 3).x, 10 + linear.keys.back().inTangent.x, 1e-4f);
    // Ping-pong runs the odd period backwards: t = 2.5 mirrors 1.5 after 0.5 in the period.
    EXPECT_NEAR(EvaluateKeyArray(ramp(kAnimPingPong), 2.5f).x,
                EvaluateKeyArray(ramp(kAnimHold), 1.5f).x, 1e-4f);
}

TEST(Animation, LoopInterpolatesFromTheLastKeyBackToTheFirst) {
    // Keys at 0 and 1 over a range of [0, 2]: after the last key the value runs back.
    auto keys = Line({{0, 0}, {1, 10}}, kAnimLoop);
    keys.stored.end = keys.current.end = 2;
    const float back = EvaluateKeyArray(keys, 1.5f).x;
    EXPECT_GT(back, 0.0f);
    EXPECT_LT(back, 10.0f);
    EXPECT_NEAR(EvaluateKeyArray(keys, 3.5f).x, back, 1e-4f);  // and so in the next period
}

TEST(Animation, ChildTracksFollowTheirParentAndFrozenTracksStay) {
    AnimationStruct_TYP animation;
    AnimTrackStruct_TYP parent;
    parent.position = std::make_shared<AnimKeyArrayStruct_TYP>(Line({{0, 0}, {1, 10}}, kAnimHold));
    AnimTrackStruct_TYP child;
    child.parent = 0;
    child.pivot = {1, 0, 0};
    AnimTrackStruct_TYP still;
    animation.tracks = {parent, child, still};
    SettleFrozenTracks(animation);
    EXPECT_FALSE(animation.tracks[1].frozen);  // its parent moves
    EXPECT_TRUE(animation.tracks[2].frozen);

    const math::Mat4 m = EvaluateAnimationMatrix(animation, 1, nullptr, 1.0f);
    const math::Vec3 p = math::TransformCoord({1, 0, 0}, m);
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);  // the pivot goes to the origin, the parent moves it by 10
    // A reversed clip plays its range backwards.
    AnimClipStruct_TYP clip;
    clip.start = 0;
    clip.end = 1;
    clip.reverse = true;
    const math::Mat4 reversed = EvaluateAnimationMatrix(animation, 0, &clip, 1.0f);
    EXPECT_NEAR(reversed[3][0], 0.0f, 1e-5f);

    std::vector<std::int32_t> parents = {1, 2, 0, 0, 7};
    BreakParentCycles(parents);
    EXPECT_EQ(parents, (std::vector<std::int32_t>{-1, -1, -1, 0, -1}));  // 3 hangs on to 0
    parents = {-1, 0, 3, 2, 2};  // 2 and 3 name each other; 4 hangs on to 2
    BreakParentCycles(parents);
    EXPECT_EQ(parents, (std::vector<std::int32_t>{-1, 0, -1, -1, 2}));
}

}  // namespace
