#include "engine/loaders/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace {

bool IsRepeating(std::uint32_t mode) {
    return mode == kAnimRepeat || mode == kAnimLoop || mode == kAnimPingPong ||
           mode == kAnimRelativeRepeat;
}

math::Vec4 Normalized(math::Vec4 v) {
    const math::Quat q = math::Normalize(math::Quat{v.x, v.y, v.z, v.w});
    return {q.x, q.y, q.z, q.w};
}

math::Vec4 Interpolate(const AnimKeyArrayStruct_TYP& keys, math::Vec4 from, math::Vec4 fromOut,
                       math::Vec4 to, math::Vec4 toIn, float u) {
    const math::Vec4 value = math::Hermite(from, fromOut, to, toIn, u);
    return keys.rotation ? Normalized(value) : value;
}

// The last key whose time is at or before t (key 0 for earlier times).
std::size_t FindKey(const std::vector<AnimKeyStruct_TYP>& keys, float t) {
    if (t <= keys.front().time) {
        return 0;
    }
    if (t >= keys.back().time) {
        return keys.size() - 1;
    }
    std::size_t lo = 0;
    std::size_t hi = keys.size() - 1;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (keys[mid].time <= t) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

math::Vec4 KeyDifference(math::Vec4 a, math::Vec4 b) {
    return a - b;
}

struct Tangents {
    math::Vec4 in, out;
};

// Kochanek-Bartels, without scaling by the key intervals.
Tangents KochanekBartels(math::Vec4 previous, math::Vec4 current, math::Vec4 next, float t, float c,
                         float b) {
    const math::Vec4 before = KeyDifference(current, previous);
    const math::Vec4 after = KeyDifference(next, current);
    Tangents out;
    out.in = before * ((1 - t) * (1 - c) * (1 + b) / 2) + after * ((1 - t) * (1 + c) * (1 - b) / 2);
    out.out =
        before * ((1 - t) * (1 + c) * (1 + b) / 2) + after * ((1 - t) * (1 - c) * (1 - b) / 2);
    return out;
}

}  // namespace

AnimationStruct_TYP* CreateAnimation() {
    return new AnimationStruct_TYP();
}

void AddAnimationRef(AnimationStruct_TYP* animation) {
    if (animation != nullptr) {
        ++animation->refCount;
    }
}

void ReleaseAnimationRef(AnimationStruct_TYP* animation) {
    if (animation != nullptr && --animation->refCount == 0) {
        delete animation;
    }
}

void ComputeTangents(AnimKeyArrayStruct_TYP& array) {
    auto& keys = array.keys;
    const std::size_t n = keys.size();
    if (n == 0) {
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        AnimKeyStruct_TYP& key = keys[i];
        if (key.explicitTangents) {
            continue;
        }
        // The ends have no neighbour outside loop mode: they stand in for it themselves.
        const AnimKeyStruct_TYP& previous = keys[i == 0 ? 0 : i - 1];
        const AnimKeyStruct_TYP& next = keys[i + 1 == n ? n - 1 : i + 1];
        const Tangents first = KochanekBartels(previous.value, key.value, next.value, key.tension,
                                               key.continuity, key.bias);
        const Tangents second = KochanekBartels(previous.value2, key.value2, next.value2,
                                                key.tension, key.continuity, key.bias);
        key.inTangent = first.in;
        key.outTangent = first.out;
        key.inTangent2 = second.in;
        key.outTangent2 = second.out;
    }
    // The wrap segment: the last key and the first take each other as neighbours.
    const AnimKeyStruct_TYP& first = keys.front();
    const AnimKeyStruct_TYP& last = keys.back();
    const AnimKeyStruct_TYP& beforeLast = keys[n >= 2 ? n - 2 : 0];
    const AnimKeyStruct_TYP& afterFirst = keys[n >= 2 ? 1 : 0];
    array.wrapOutOfLast = KochanekBartels(beforeLast.value, last.value, first.value, last.tension,
                                          last.continuity, last.bias)
                              .out;
    array.wrapInOfFirst = KochanekBartels(last.value, first.value, afterFirst.value, first.tension,
                                          first.continuity, first.bias)
                              .in;
}

math::Vec4 EvaluateKeyArray(const AnimKeyArrayStruct_TYP& array, float t) {
    const auto& keys = array.keys;
    if (keys.empty()) {
        return array.rotation ? math::Vec4{0, 0, 0, 1} : math::Vec4{};
    }
    const AnimRange& range = array.current;
    const float length = range.end - range.start;
    if (keys.size() == 1 || !(length > 0)) {
        return keys.front().value;
    }

    // Bring the time into the range when the side it lies on repeats.
    std::uint32_t mode = kAnimHold;
    bool outside = false;
    if (t < range.start) {
        mode = range.before;
        outside = true;
    } else if (t > range.end) {
        mode = range.after;
        outside = true;
    }
    float periods = 0;
    if (outside && IsRepeating(mode)) {
        const float x = (t - range.end) / length;
        float n = std::nearbyint(x);
        if (n <= x) {
            n += 1;
        }
        t -= n * length;
        if (mode == kAnimPingPong && std::fmod(std::fabs(n), 2.0f) == 1.0f) {
            t = range.end - (t - range.start);
        }
        if (mode == kAnimRelativeRepeat) {
            periods = n;
        }
    }

    const AnimKeyStruct_TYP& first = keys.front();
    const AnimKeyStruct_TYP& last = keys.back();
    math::Vec4 value;
    // Beyond the keys, the side's own mode decides whether the value wraps round.
    const std::uint32_t sideMode =
        outside ? mode : (t > last.time ? range.after : (t < first.time ? range.before : mode));
    if ((t > last.time || t < first.time) && sideMode == kAnimLoop) {
        const float span = first.time + length - last.time;
        const float since = t > last.time ? t - last.time : t + length - last.time;
        const float u = span > 0 ? since / span : 0.0f;
        value = Interpolate(array, last.value, array.wrapOutOfLast, first.value,
                            array.wrapInOfFirst, u);
    } else if (t <= first.time) {
        value = first.value;
        if (mode == kAnimLinear) {
            value = value + first.outTangent * (t - first.time);
        }
    } else if (t >= last.time) {
        value = last.value;
        if (mode == kAnimLinear) {
            value = value + last.inTangent * (t - last.time);
        }
    } else {
        const std::size_t i = FindKey(keys, t);
        const AnimKeyStruct_TYP& a = keys[i];
        const AnimKeyStruct_TYP& b = keys[i + 1];
        const float gap = b.time - a.time;
        const float u = gap > 0 ? (t - a.time) / gap : 0.0f;
        value = Interpolate(array, a.value, a.outTangent, b.value, b.inTangent, u);
    }
    if (periods != 0) {
        value = value + (last.value - first.value) * periods;
    }
    return value;
}

namespace {

void UseClipRange(AnimKeyArrayStruct_TYP* array, const AnimClipStruct_TYP* clip) {
    if (array == nullptr) {
        return;
    }
    if (clip == nullptr) {
        array->current = array->stored;
    } else {
        array->current = {clip->start, clip->end, clip->before, clip->after};
    }
}

// Tracks are evaluated below the depth of the track list: cycles were broken on creation, and
// a chain longer than the list cannot occur without one.
const math::Mat4& Evaluate(AnimationStruct_TYP& animation, std::uint32_t index,
                           const AnimClipStruct_TYP* clip, float time, std::size_t depth) {
    AnimTrackStruct_TYP& track = animation.tracks[index];
    if (clip != nullptr && clip->reverse) {
        time = clip->end - (time - clip->start);
    }
    if (track.frozen || (track.cacheValid && track.cacheClip == clip && track.cacheTime == time)) {
        return track.result;
    }
    if (!track.cacheValid || track.cacheClip != clip) {
        UseClipRange(track.position.get(), clip);
        UseClipRange(track.rotation.get(), clip);
        UseClipRange(track.scale.get(), clip);
    }
    math::Mat4 local;
    if (track.position) {
        const math::Vec4 p = EvaluateKeyArray(*track.position, time);
        local = math::Translation({p.x, p.y, p.z});
    }
    if (track.rotation) {
        const math::Vec4 q = Normalized(EvaluateKeyArray(*track.rotation, time));
        local = math::RotationQuat({q.x, q.y, q.z, q.w}) * local;
    }
    if (track.scale) {
        const math::Vec4 s = EvaluateKeyArray(*track.scale, time);
        local = math::Scaling({s.x, s.y, s.z}) * local;
    }
    math::Mat4 m = math::Translation(-track.pivot) * local;
    const std::int32_t parent = track.parent;
    if (parent >= 0 && static_cast<std::size_t>(parent) < animation.tracks.size() &&
        depth < animation.tracks.size()) {
        Evaluate(animation, static_cast<std::uint32_t>(parent), clip, time, depth + 1);
        const math::Mat4& parentLocal = animation.tracks[parent].local;
        m = m * parentLocal;
        local = local * parentLocal;
    }
    track.local = local;
    track.result = track.pre * m * track.post;
    track.cacheTime = time;
    track.cacheClip = clip;
    track.cacheValid = true;
    return track.result;
}

bool Moves(const AnimKeyArrayRef& keys) {
    return keys && keys->keys.size() >= 2;
}

}  // namespace

const math::Mat4& EvaluateAnimationMatrix(AnimationStruct_TYP& animation, std::uint32_t track,
                                          const AnimClipStruct_TYP* clip, float time) {
    static const math::Mat4 kIdentity;
    if (track >= animation.tracks.size()) {
        return kIdentity;
    }
    return Evaluate(animation, track, clip, time, 0);
}

void SettleFrozenTracks(AnimationStruct_TYP& animation) {
    const std::size_t count = animation.tracks.size();
    std::vector<bool> frozen(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        bool moves = false;
        std::size_t steps = 0;
        for (std::int32_t at = static_cast<std::int32_t>(i);
             at >= 0 && static_cast<std::size_t>(at) < count && steps <= count; ++steps) {
            const AnimTrackStruct_TYP& track = animation.tracks[at];
            if (Moves(track.position) || Moves(track.rotation) || Moves(track.scale)) {
                moves = true;
                break;
            }
            at = track.parent;
        }
        frozen[i] = !moves;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (frozen[i]) {
            Evaluate(animation, static_cast<std::uint32_t>(i), nullptr, 0.0f, 0);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        animation.tracks[i].frozen = frozen[i];
    }
}

bool GetAnimationTimeRange(const AnimationStruct_TYP& animation, float& first, float& last) {
    bool any = false;
    for (const auto& track : animation.tracks) {
        for (const AnimKeyArrayRef* keys : {&track.position, &track.rotation, &track.scale}) {
            if (!*keys) {
                continue;
            }
            for (const auto& key : (*keys)->keys) {
                first = any ? std::min(first, key.time) : key.time;
                last = any ? std::max(last, key.time) : key.time;
                any = true;
            }
        }
    }
    return any;
}

void BreakParentCycles(std::vector<std::int32_t>& parents) {
    const std::size_t count = parents.size();
    auto valid = [count](std::int32_t at) {
        return at >= 0 && static_cast<std::size_t>(at) < count;
    };
    // Members of a cycle first, so that a chain running into a cycle keeps its own links.
    std::vector<bool> inCycle(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t at = parents[i];
        for (std::size_t steps = 0; valid(at) && steps <= count; ++steps) {
            if (static_cast<std::size_t>(at) == i) {
                inCycle[i] = true;
                break;
            }
            at = parents[at];
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (inCycle[i] || !valid(parents[i])) {
            parents[i] = -1;
        }
    }
}
