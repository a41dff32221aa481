#include "engine/loaders/animation_packed.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

namespace {

constexpr std::size_t kHeaderSize = 108;
constexpr std::size_t kTrackSize = 148;
constexpr std::size_t kKeyArrayHeaderSize = 32;
constexpr std::size_t kClipSize = 148;
constexpr float kDefaultFramesPerSecond = 15.0f;
constexpr std::uint32_t kLastMode = kAnimRelativeRepeat;

namespace track_flag {
inline constexpr std::uint32_t kPosition = 1;
inline constexpr std::uint32_t kRotation = 2;
inline constexpr std::uint32_t kScale = 4;
}  // namespace track_flag

namespace key_flag {
inline constexpr std::uint32_t kTension = 0x1;
inline constexpr std::uint32_t kContinuity = 0x2;
inline constexpr std::uint32_t kBias = 0x4;
inline constexpr std::uint32_t kSkipped1 = 0x8;
inline constexpr std::uint32_t kSkipped2 = 0x10;
inline constexpr std::uint32_t kExplicitTangents = 0x20;
}  // namespace key_flag

namespace clip_flag {
inline constexpr std::uint32_t kUninterpreted = 0x1;
inline constexpr std::uint32_t kReverse = 0x2;
inline constexpr std::uint32_t kTrackRange = 0x4;
}  // namespace clip_flag

AnimationStruct_TYP* Refuse(AnimationStruct_TYP* animation, std::string* error, const char* why) {
    ReleaseAnimationRef(animation);
    if (error != nullptr) {
        *error = why;
    }
    return nullptr;
}

math::Mat4 ReadTransform(base::ByteReader& in) {
    math::Mat4 m;
    for (auto& row : m.m) {
        for (float& value : row) {
            value = in.F32();
        }
    }
    return m.m[3][3] == 0.0f ? math::Mat4::Identity() : m;
}

std::uint32_t Mode(std::uint32_t stored) {
    return stored > kLastMode ? kAnimHold : stored;
}

class PackedReader {
  public:
    explicit PackedReader(std::span<const std::uint8_t> block) : block_(block) {}

    // `width` floats of the value pool from `index` on; false past the block.
    bool Values(std::uint64_t index, int width, float* out) const {
        base::ByteReader in(block_);
        if (!in.Seek(poolOffset) || !in.CanRead(index + static_cast<std::uint64_t>(width), 4)) {
            return false;
        }
        in.Skip(static_cast<std::size_t>(index) * 4);
        for (int i = 0; i < width; ++i) {
            out[i] = in.F32();
        }
        return in.ok();
    }

    AnimKeyArrayRef KeyArray(base::ByteReader& header, bool rotation) const {
        const std::uint32_t count = header.U32();
        const std::uint32_t floatsPerValue = header.U32();
        const std::uint32_t recordOffset = header.U32();
        auto keys = std::make_shared<AnimKeyArrayStruct_TYP>();
        keys->rotation = rotation;
        keys->stored.start = header.F32() / framesPerSecond;
        keys->stored.end = header.F32() / framesPerSecond;
        keys->stored.before = Mode(header.U32());
        keys->stored.after = Mode(header.U32());
        header.Skip(4);
        keys->current = keys->stored;
        const int width = rotation ? 4 : 3;
        base::ByteReader records(block_);
        // Each key record holds at least 12 bytes.
        if (!header.ok() || floatsPerValue < static_cast<std::uint32_t>(width) ||
            !records.Seek(recordOffset) || !records.CanRead(count, 12)) {
            return nullptr;
        }
        keys->keys.resize(count);
        for (AnimKeyStruct_TYP& key : keys->keys) {
            const std::uint32_t valueIndex = records.U32();
            key.time = records.F32() / framesPerSecond;
            const std::uint32_t flags = records.U32();
            key.tension = (flags & key_flag::kTension) ? records.F32() : 0.0f;
            key.continuity = (flags & key_flag::kContinuity) ? records.F32() : 0.0f;
            key.bias = (flags & key_flag::kBias) ? records.F32() : 0.0f;
            records.Skip(((flags & key_flag::kSkipped1) ? 4 : 0) +
                         ((flags & key_flag::kSkipped2) ? 4 : 0));
            key.explicitTangents = (flags & key_flag::kExplicitTangents) != 0;
            float value[4] = {0, 0, 0, 0};
            if (!records.ok() || !Values(valueIndex, width, value)) {
                return nullptr;
            }
            key.value = {value[0], value[1], value[2], rotation ? -value[3] : 0.0f};
            if (rotation) {
                key.value = math::Normalize(key.value);
            }
            if (key.explicitTangents) {
                float in[4] = {0, 0, 0, 0};
                float out[4] = {0, 0, 0, 0};
                if (!Values(std::uint64_t{valueIndex} + floatsPerValue, width, in) ||
                    !Values(std::uint64_t{valueIndex} + 2ull * floatsPerValue, width, out)) {
                    return nullptr;
                }
                key.inTangent = {in[0], in[1], in[2], in[3]};
                key.outTangent = {out[0], out[1], out[2], out[3]};
            }
        }
        ComputeTangents(*keys);
        return keys;
    }

    float framesPerSecond = kDefaultFramesPerSecond;
    std::size_t poolOffset = 0;

  private:
    std::span<const std::uint8_t> block_;
};

}  // namespace

AnimationStruct_TYP* CreateAnimationFromPackedBlock(std::span<const std::uint8_t> block,
                                                    std::string* error) {
    AnimationStruct_TYP* animation = CreateAnimation();
    base::ByteReader header(block);
    if (!header.CanRead(kHeaderSize)) {
        return Refuse(animation, error, "no packed animation header");
    }
    header.Seek(60);
    const float framesPerSecond = header.F32();
    const std::uint32_t trackCount = header.U32();
    const std::uint32_t clipCount = header.U32();
    header.Seek(84);
    const std::uint32_t partEntries = header.U32();
    const std::uint32_t trackOffset = header.U32();
    const std::uint32_t clipOffset = header.U32();
    header.U32();
    const std::uint32_t poolOffset = header.U32();
    const std::uint32_t partOffset = header.U32();
    if (trackCount == 0) {
        return Refuse(animation, error, "a packed animation without tracks");
    }
    PackedReader reader(block);
    reader.framesPerSecond = framesPerSecond == 0.0f ? kDefaultFramesPerSecond : framesPerSecond;
    reader.poolOffset = poolOffset;
    animation->framesPerSecond = reader.framesPerSecond;

    base::ByteReader in(block);
    if (!in.Seek(trackOffset) || !in.CanRead(trackCount, kTrackSize)) {
        return Refuse(animation, error, "packed tracks run past the block");
    }
    animation->tracks.resize(trackCount);
    std::vector<std::int32_t> parents;
    for (AnimTrackStruct_TYP& track : animation->tracks) {
        track.pre = ReadTransform(in);
        track.post = ReadTransform(in);
        const std::uint32_t flags = in.U32();
        const float px = in.F32();
        const float py = in.F32();
        track.pivot = {px, py, in.F32()};
        const std::int32_t parent = in.I32();
        parents.push_back(parent >= 0 && static_cast<std::uint32_t>(parent) < trackCount ? parent
                                                                                         : -1);
        for (auto [bit, keys] : {std::pair{track_flag::kPosition, &track.position},
                                 std::pair{track_flag::kRotation, &track.rotation},
                                 std::pair{track_flag::kScale, &track.scale}}) {
            if (!(flags & bit)) {
                continue;
            }
            base::ByteReader keyHeader = in.Sub(kKeyArrayHeaderSize);
            if (!in.ok() || !(*keys = reader.KeyArray(keyHeader, bit == track_flag::kRotation))) {
                return Refuse(animation, error, "a packed key array runs past the block");
            }
        }
    }
    BreakParentCycles(parents);
    for (std::size_t i = 0; i < parents.size(); ++i) {
        animation->tracks[i].parent = parents[i];
    }
    SettleFrozenTracks(*animation);

    // Every clip's record lies in the block: a count that cannot be there allocates nothing.
    base::ByteReader clips(block);
    if (clipCount > 0 && (!clips.Seek(clipOffset) || !clips.CanRead(clipCount, kClipSize))) {
        return Refuse(animation, error, "packed clips lie outside the block");
    }
    animation->clips.resize(std::max<std::uint32_t>(clipCount, 1));
    animation->clips[0].trackCount = trackCount;
    for (std::uint32_t i = 0; i < clipCount; ++i) {
        AnimClipStruct_TYP& clip = animation->clips[i];
        base::ByteReader record = clips.Sub(kClipSize);
        std::string name = record.FixedString(128);
        record.Seek(128);
        const std::uint32_t listCount = record.U32();
        clip.start = record.F32() / reader.framesPerSecond;
        clip.end = record.F32() / reader.framesPerSecond;
        clip.before = Mode(record.U16());
        clip.after = Mode(record.U16());
        const std::uint32_t flags = record.U32();
        clip.uninterpreted = (flags & clip_flag::kUninterpreted) ? 1 : 0;
        clip.reverse = (flags & clip_flag::kReverse) != 0;
        clip.firstTrack = 0;
        clip.trackCount = trackCount;
        if (flags & clip_flag::kTrackRange) {
            // The track range shares the record with the end of a long name.
            name = name.substr(0, std::min<std::size_t>(name.size(), 110));
            record.Seek(111);
            clip.firstTrack = record.U32();
            clip.trackCount = record.U32();
        }
        clip.name = std::move(name);
        if (!record.ok() || !clips.CanRead(listCount, 4)) {
            return Refuse(animation, error, "a packed clip runs past the block");
        }
        clip.list.resize(listCount);
        for (std::uint32_t& value : clip.list) {
            value = clips.U32();
        }
    }

    base::ByteReader parts(block);
    if (partEntries > 0 && (!parts.Seek(partOffset) || !parts.CanRead(partEntries, 4))) {
        return Refuse(animation, error, "the packed part-track table runs past the block");
    }
    animation->partTracks.resize(partEntries);
    for (std::uint32_t& entry : animation->partTracks) {
        entry = parts.U32();
        if (entry >= trackCount) {
            entry = kNoTrack;
        }
    }
    return animation;
}

namespace {

struct PresentArray {
    const AnimKeyArrayStruct_TYP* keys;
    bool rotation;
};

std::vector<PresentArray> PresentArrays(const AnimTrackStruct_TYP& track) {
    std::vector<PresentArray> out;
    for (const auto& [keys, rotation] :
         {std::pair{&track.position, false}, std::pair{&track.rotation, true},
          std::pair{&track.scale, false}}) {
        if (*keys != nullptr) {
            out.push_back({keys->get(), rotation});
        }
    }
    return out;
}

bool HasParameter(float value) {
    return value != 0.0f;
}

void WriteTransform(base::ByteWriter& out, const math::Mat4& m) {
    for (const auto& row : m.m) {
        for (float value : row) {
            out.F32(value);
        }
    }
}

// x, y, z, or for rotations x, y, z, then `w` and 0.
void WriteValue(base::ByteWriter& out, const math::Vec4& value, bool rotation, float w) {
    out.F32(value.x);
    out.F32(value.y);
    out.F32(value.z);
    if (rotation) {
        out.F32(w);
        out.F32(0);
    }
}

}  // namespace

std::vector<std::uint8_t> SaveAnimationToPackedBlock(const AnimationStruct_TYP& animation,
                                                     std::span<const std::int32_t> partNumbers) {
    const float fps = animation.framesPerSecond;
    std::size_t trackBytes = 0;
    std::size_t clipBytes = 0;
    std::uint32_t keyCount = 0;
    std::uint32_t floatCount = 0;
    for (const AnimTrackStruct_TYP& track : animation.tracks) {
        const auto arrays = PresentArrays(track);
        trackBytes += kTrackSize + kKeyArrayHeaderSize * arrays.size();
        for (const PresentArray& array : arrays) {
            keyCount += static_cast<std::uint32_t>(array.keys->keys.size());
        }
    }
    for (const AnimClipStruct_TYP& clip : animation.clips) {
        clipBytes += kClipSize + 4 * clip.list.size();
    }
    const auto clipOffset = static_cast<std::uint32_t>(kHeaderSize + trackBytes);
    const auto keyOffset = static_cast<std::uint32_t>(clipOffset + clipBytes);

    base::ByteWriter tracks;
    base::ByteWriter keys;
    base::ByteWriter pool;
    for (const AnimTrackStruct_TYP& track : animation.tracks) {
        const auto arrays = PresentArrays(track);
        WriteTransform(tracks, track.pre);
        WriteTransform(tracks, track.post);
        tracks.U32((track.position ? track_flag::kPosition : 0) |
                   (track.rotation ? track_flag::kRotation : 0) |
                   (track.scale ? track_flag::kScale : 0));
        tracks.F32(track.pivot.x);
        tracks.F32(track.pivot.y);
        tracks.F32(track.pivot.z);
        tracks.I32(track.parent);
        for (const PresentArray& array : arrays) {
            tracks.U32(static_cast<std::uint32_t>(array.keys->keys.size()));
            tracks.U32(array.rotation ? 5 : 3);
            tracks.U32(keyOffset + static_cast<std::uint32_t>(keys.size()));
            tracks.F32(array.keys->stored.start * fps);
            tracks.F32(array.keys->stored.end * fps);
            tracks.U32(array.keys->stored.before);
            tracks.U32(array.keys->stored.after);
            tracks.U32(0);
            for (const AnimKeyStruct_TYP& key : array.keys->keys) {
                keys.U32(floatCount);
                keys.F32(key.time * fps);
                if (key.explicitTangents) {
                    keys.U32(key_flag::kExplicitTangents);
                } else {
                    const std::pair<std::uint32_t, float> parameters[] = {
                        {key_flag::kTension, key.tension},
                        {key_flag::kContinuity, key.continuity},
                        {key_flag::kBias, key.bias}};
                    std::uint32_t flags = 0;
                    for (const auto& [bit, value] : parameters) {
                        flags |= HasParameter(value) ? bit : 0;
                    }
                    keys.U32(flags);
                    for (const auto& [bit, value] : parameters) {
                        if (HasParameter(value)) {
                            keys.F32(value);
                        }
                    }
                }
                WriteValue(pool, key.value, array.rotation, -key.value.w);
                floatCount += array.rotation ? 5 : 3;
                if (key.explicitTangents) {
                    WriteValue(pool, key.inTangent, array.rotation, key.inTangent.w);
                    WriteValue(pool, key.outTangent, array.rotation, key.outTangent.w);
                    floatCount += array.rotation ? 10 : 6;
                }
            }
        }
    }
    base::ByteWriter clips;
    for (const AnimClipStruct_TYP& clip : animation.clips) {
        clips.FixedString(clip.name, 128);
        clips.U32(static_cast<std::uint32_t>(clip.list.size()));
        clips.F32(clip.start * fps);
        clips.F32(clip.end * fps);
        clips.U16(static_cast<std::uint16_t>(clip.before));
        clips.U16(static_cast<std::uint16_t>(clip.after));
        clips.U32((clip.uninterpreted ? clip_flag::kUninterpreted : 0) |
                  (clip.reverse ? clip_flag::kReverse : 0));
        for (std::uint32_t value : clip.list) {
            clips.U32(value);
        }
    }
    const auto poolOffset = static_cast<std::uint32_t>(keyOffset + keys.size());
    const auto partOffset = static_cast<std::uint32_t>(poolOffset + pool.size());

    base::ByteWriter out;
    out.Zeros(60);
    out.F32(fps);
    out.U32(static_cast<std::uint32_t>(animation.tracks.size()));
    out.U32(static_cast<std::uint32_t>(animation.clips.size()));
    out.U32(0);
    out.U32(keyCount);
    out.U32(floatCount);
    out.U32(static_cast<std::uint32_t>(partNumbers.size()));
    for (std::uint32_t offset :
         {static_cast<std::uint32_t>(kHeaderSize), clipOffset, keyOffset, poolOffset, partOffset}) {
        out.U32(offset);
    }
    for (base::ByteWriter* section : {&tracks, &clips, &keys, &pool}) {
        out.Bytes(section->bytes());
    }
    const std::vector<std::uint32_t>& table = animation.partTracks;
    for (std::int32_t number : partNumbers) {
        std::uint32_t entry = kNoTrack;
        if (!table.empty()) {
            entry = number >= 0 && static_cast<std::size_t>(number) < table.size()
                        ? table[static_cast<std::size_t>(number)]
                        : table[0];
        }
        out.U32(entry);
    }
    return out.Take();
}
