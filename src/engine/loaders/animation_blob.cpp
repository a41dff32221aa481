#include "engine/loaders/animation_blob.h"

#include <cstring>
#include <memory>

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

namespace {

constexpr char kMagic[] = "ZOAN";
constexpr std::uint32_t kVersionWritten = 2;
constexpr std::size_t kTrackSize = 148;
constexpr std::size_t kKeyArrayHeaderSize = 21;
constexpr std::size_t kClipSize = 34;
constexpr std::uint32_t kFlagPosition = 1;
constexpr std::uint32_t kFlagRotation = 2;
constexpr std::uint32_t kFlagScale = 4;
constexpr std::uint32_t kFlagParent = 8;
constexpr std::uint8_t kHasTension = 1;
constexpr std::uint8_t kHasContinuity = 2;
constexpr std::uint8_t kHasBias = 4;
constexpr std::uint32_t kLastMode = kAnimRelativeRepeat;

void WriteMatrix(base::ByteWriter& out, const math::Mat4& m) {
    for (const auto& row : m.m) {
        for (float value : row) {
            out.F32(value);
        }
    }
}

math::Mat4 ReadMatrix(base::ByteReader& in) {
    math::Mat4 m;
    for (auto& row : m.m) {
        for (float& value : row) {
            value = in.F32();
        }
    }
    return m;
}

void WriteKeyArray(base::ByteWriter& out, const AnimKeyArrayStruct_TYP& keys) {
    out.U8(keys.rotation ? 1 : 0);
    out.F32(keys.stored.start);
    out.F32(keys.stored.end);
    out.U32(keys.stored.before);
    out.U32(keys.stored.after);
    out.U32(static_cast<std::uint32_t>(keys.keys.size()));
    for (const AnimKeyStruct_TYP& key : keys.keys) {
        out.F32(key.value.x);
        out.F32(key.value.y);
        out.F32(key.value.z);
        if (keys.rotation) {
            out.F32(key.value.w);
        }
        out.F32(key.time);
        // A spline parameter is written only when it is not 0.
        const std::uint8_t flags = (key.tension != 0.0f ? kHasTension : 0) |
                                   (key.continuity != 0.0f ? kHasContinuity : 0) |
                                   (key.bias != 0.0f ? kHasBias : 0);
        out.U8(flags);
        for (auto [bit, value] :
             {std::pair{kHasTension, key.tension}, std::pair{kHasContinuity, key.continuity},
              std::pair{kHasBias, key.bias}}) {
            if (flags & bit) {
                out.F32(value);
            }
        }
    }
}

std::uint32_t ReadMode(base::ByteReader& in) {
    const std::uint32_t mode = in.U32();
    return mode > kLastMode ? kAnimHold : mode;
}

AnimKeyArrayRef ReadKeyArray(base::ByteReader& in) {
    auto keys = std::make_shared<AnimKeyArrayStruct_TYP>();
    keys->rotation = in.U8() == 1;
    keys->stored.start = in.F32();
    keys->stored.end = in.F32();
    keys->stored.before = ReadMode(in);
    keys->stored.after = ReadMode(in);
    keys->current = keys->stored;
    const std::uint32_t count = in.U32();
    const std::size_t smallest = (keys->rotation ? 4 : 3) * 4 + 5;
    if (!in.CanRead(count, smallest)) {
        return nullptr;
    }
    keys->keys.resize(count);
    for (AnimKeyStruct_TYP& key : keys->keys) {
        key.value.x = in.F32();
        key.value.y = in.F32();
        key.value.z = in.F32();
        if (keys->rotation) {
            key.value.w = in.F32();
        }
        key.time = in.F32();
        const std::uint8_t flags = in.U8();
        key.tension = (flags & kHasTension) ? in.F32() : 0.0f;
        key.continuity = (flags & kHasContinuity) ? in.F32() : 0.0f;
        key.bias = (flags & kHasBias) ? in.F32() : 0.0f;
    }
    if (!in.ok()) {
        return nullptr;
    }
    ComputeTangents(*keys);
    return keys;
}

AnimationStruct_TYP* Refuse(AnimationStruct_TYP* animation, std::string* error, const char* why) {
    ReleaseAnimationRef(animation);
    if (error != nullptr) {
        *error = why;
    }
    return nullptr;
}

}  // namespace

std::vector<std::uint8_t> SaveAnimationToBlob(const AnimationStruct_TYP& animation) {
    base::ByteWriter out;
    out.Bytes(kMagic, 4);
    out.U32(kVersionWritten);
    out.U32(0);  // the total size, patched below
    out.U32(static_cast<std::uint32_t>(animation.tracks.size()));
    out.U32(static_cast<std::uint32_t>(animation.clips.size()));
    out.U32(static_cast<std::uint32_t>(animation.partTracks.size()));
    out.U32(0);
    for (const AnimTrackStruct_TYP& track : animation.tracks) {
        WriteMatrix(out, track.pre);
        WriteMatrix(out, track.post);
        out.F32(track.pivot.x);
        out.F32(track.pivot.y);
        out.F32(track.pivot.z);
        const bool hasParent = track.parent >= 0;
        out.U32((track.position ? kFlagPosition : 0) | (track.rotation ? kFlagRotation : 0) |
                (track.scale ? kFlagScale : 0) | (hasParent ? kFlagParent : 0));
        out.U32(hasParent ? static_cast<std::uint32_t>(track.parent) : 0);
        for (const AnimKeyArrayRef* keys : {&track.position, &track.rotation, &track.scale}) {
            if (*keys) {
                WriteKeyArray(out, **keys);
            }
        }
    }
    for (const AnimClipStruct_TYP& clip : animation.clips) {
        out.U32(static_cast<std::uint32_t>(clip.name.size()));
        out.F32(clip.start);
        out.F32(clip.end);
        out.U32(clip.before);
        out.U32(clip.after);
        out.U8(clip.uninterpreted);
        out.U8(clip.reverse ? 1 : 0);
        out.U32(clip.firstTrack);
        out.U32(clip.trackCount);
        out.U32(static_cast<std::uint32_t>(clip.list.size()));
        out.Bytes(clip.name.data(), clip.name.size());
        for (std::uint32_t value : clip.list) {
            out.U32(value);
        }
    }
    for (std::uint32_t entry : animation.partTracks) {
        out.U32(entry);
    }
    std::vector<std::uint8_t> blob = out.Take();
    const auto size = static_cast<std::uint32_t>(blob.size());
    std::memcpy(blob.data() + 8, &size, 4);
    return blob;
}

AnimationStruct_TYP* LoadAnimationFromBlob(std::span<const std::uint8_t> blob,
                                           std::uint32_t* storedSize, std::string* error) {
    base::ByteReader in(blob);
    const auto magic = in.Bytes(4);
    const std::uint32_t version = in.U32();
    const std::uint32_t total = in.U32();
    const std::uint32_t trackCount = in.U32();
    const std::uint32_t clipCount = in.U32();
    const std::uint32_t partCount = in.U32();
    in.U32();
    AnimationStruct_TYP* animation = CreateAnimation();
    if (!in.ok() || std::memcmp(magic.data(), kMagic, 4) != 0 || version < 1 || version > 2) {
        return Refuse(animation, error, "not a ZOAN animation blob");
    }
    if (storedSize != nullptr) {
        *storedSize = total;
    }
    if (!in.CanRead(trackCount, kTrackSize)) {
        return Refuse(animation, error, "a ZOAN blob's tracks run past its end");
    }
    std::vector<std::int32_t> parents;
    animation->tracks.resize(trackCount);
    for (AnimTrackStruct_TYP& track : animation->tracks) {
        track.pre = ReadMatrix(in);
        track.post = ReadMatrix(in);
        track.pivot = {in.F32(), in.F32(), in.F32()};
        const std::uint32_t flags = in.U32();
        const std::uint32_t parent = in.U32();
        parents.push_back(
            (flags & kFlagParent) && parent < trackCount ? static_cast<std::int32_t>(parent) : -1);
        for (auto [bit, keys] :
             {std::pair{kFlagPosition, &track.position}, std::pair{kFlagRotation, &track.rotation},
              std::pair{kFlagScale, &track.scale}}) {
            if (!(flags & bit)) {
                continue;
            }
            if (!in.CanRead(kKeyArrayHeaderSize) || !(*keys = ReadKeyArray(in))) {
                return Refuse(animation, error, "a ZOAN key array runs past its end");
            }
        }
    }
    BreakParentCycles(parents);
    for (std::size_t i = 0; i < parents.size(); ++i) {
        animation->tracks[i].parent = parents[i];
    }
    if (!in.CanRead(clipCount, kClipSize)) {
        return Refuse(animation, error, "a ZOAN blob's clips run past its end");
    }
    animation->clips.resize(clipCount);
    for (AnimClipStruct_TYP& clip : animation->clips) {
        const std::uint32_t nameLength = in.U32();
        clip.start = in.F32();
        clip.end = in.F32();
        clip.before = ReadMode(in);
        clip.after = ReadMode(in);
        clip.uninterpreted = in.U8();
        clip.reverse = in.U8() != 0;
        clip.firstTrack = in.U32();
        clip.trackCount = in.U32();
        const std::uint32_t listCount = in.U32();
        const auto name = in.Bytes(nameLength);
        clip.name.assign(name.begin(), name.end());
        if (!in.CanRead(listCount, 4)) {
            return Refuse(animation, error, "a ZOAN clip runs past its end");
        }
        clip.list.resize(listCount);
        for (std::uint32_t& value : clip.list) {
            value = in.U32();
        }
    }
    if (!in.CanRead(partCount, 4)) {
        return Refuse(animation, error, "a ZOAN part-track table runs past its end");
    }
    animation->partTracks.resize(partCount);
    for (std::uint32_t& entry : animation->partTracks) {
        entry = in.U32();
    }
    SettleFrozenTracks(*animation);
    return animation;
}
