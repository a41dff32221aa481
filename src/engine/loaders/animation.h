#pragma once
// Keyframe animation: tracks that move one node each, with spline-interpolated keys (positions
// and scales as 3-vectors, rotations as quaternions) and a rule for times outside the keyed
// range. Matrices take row vectors (A * B applies A first).
//
// Evaluation caches per track: the last time and clip. A track whose key arrays, and whose
// ancestors' key arrays, all hold fewer than two keys is frozen at its time-0 matrix.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/types.h"

// What a key array yields for a time before its start or after its end.
enum AnimRangeMode : std::uint32_t {
    kAnimHold = 0,            // the end key's value
    kAnimRepeat = 1,          // the time brought into the range by whole periods
    kAnimLoop = 2,            // repeat, and the gap after the last key runs back to the first
    kAnimPingPong = 3,        // repeat, every odd period backwards
    kAnimLinear = 4,          // the end key's value carried on along its tangent
    kAnimRelativeRepeat = 5,  // repeat, shifted by the periods times (last - first)
};

struct AnimRange {
    float start = 0, end = 0;  // seconds
    std::uint32_t before = kAnimHold, after = kAnimHold;
};

struct AnimKeyStruct_TYP {
    math::Vec4 value;   // three-component keys use x, y, z
    math::Vec4 value2;  // a second value, carried along with its own tangents
    float time = 0;     // seconds
    math::Vec4 inTangent, outTangent;
    math::Vec4 inTangent2, outTangent2;
    float tension = 0, continuity = 0, bias = 0;
    bool explicitTangents = false;  // the tangents came with the key and stay as they are
};

struct AnimKeyArrayStruct_TYP {
    bool rotation = false;  // four components, a quaternion
    AnimRange stored;
    AnimRange current;                    // the stored range until a clip replaces it
    std::vector<AnimKeyStruct_TYP> keys;  // sorted by time
    // Tangents of the wrap segment from the last key to the first (loop mode).
    math::Vec4 wrapOutOfLast, wrapInOfFirst;
};

using AnimKeyArrayRef = std::shared_ptr<AnimKeyArrayStruct_TYP>;

struct AnimClipStruct_TYP {
    std::string name;
    float start = 0, end = 0;  // seconds
    std::uint32_t before = kAnimHold, after = kAnimHold;
    std::uint8_t uninterpreted = 0;
    bool reverse = false;
    std::uint32_t firstTrack = 0;
    std::uint32_t trackCount = 0;
    std::vector<std::uint32_t> list;
};

struct AnimTrackStruct_TYP {
    bool frozen = false;
    math::Mat4 pre, post;  // result = pre * node matrix * post
    math::Mat4 local;      // accumulated down from the root track
    math::Mat4 result;
    math::Vec3 pivot;
    AnimKeyArrayRef position, rotation, scale;  // each optional
    std::int32_t parent = -1;                   // a track index; -1 for a root
    float cacheTime = -1e10f;
    const AnimClipStruct_TYP* cacheClip = nullptr;
    bool cacheValid = false;  // cacheClip was set by an evaluation
};

inline constexpr std::uint32_t kNoTrack = 0xFFFFFFFFu;

// A counted animation: one reference after creation, destroyed by the last ReleaseAnimationRef.
struct AnimationStruct_TYP {
    float framesPerSecond = 15.0f;
    float second = 0.0f;
    std::uint32_t refCount = 1;
    std::vector<AnimTrackStruct_TYP> tracks;
    std::vector<AnimClipStruct_TYP> clips;
    std::vector<std::uint32_t> partTracks;  // per model part; kNoTrack for none
};

AnimationStruct_TYP* CreateAnimation();
void AddAnimationRef(AnimationStruct_TYP* animation);
// Lowers the count and destroys the animation at 0; the caller's pointer is not zeroed.
void ReleaseAnimationRef(AnimationStruct_TYP* animation);

// The value of a key array at a time (seconds), by its current range and modes.
math::Vec4 EvaluateKeyArray(const AnimKeyArrayStruct_TYP& keys, float time);

// Kochanek-Bartels tangents for every key that has no explicit tangents, and the wrap tangents.
void ComputeTangents(AnimKeyArrayStruct_TYP& keys);

// Freezes the tracks that never move (see above), each at its time-0 matrix.
void SettleFrozenTracks(AnimationStruct_TYP& animation);

// The matrix of a track at a time, with a clip or none. The reference stays valid until the
// next evaluation of the same track.
const math::Mat4& EvaluateAnimationMatrix(AnimationStruct_TYP& animation, std::uint32_t track,
                                          const AnimClipStruct_TYP* clip, float time);

// The smallest and the largest key time over all key arrays; false without any key.
bool GetAnimationTimeRange(const AnimationStruct_TYP& animation, float& first, float& last);

// Breaks every cycle of parent links: each track whose chain of parents comes back to it
// becomes a root. A parent index outside the list counts as none.
void BreakParentCycles(std::vector<std::int32_t>& parents);
