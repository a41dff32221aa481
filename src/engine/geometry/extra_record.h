#pragma once
// Extra records of a model: 21 words (of which a position and three flagged vectors are
// transformed with the model), four bytes, a value and an array of words. Model files carry them
// in a blob:
//
//   u32 magic 0x12344321, u32 record count, then per record 131 bytes (the 21 words, bytes 0 to 2,
//   the array count (u32, unaligned), byte 3, the value, 35 zero bytes) followed by the array.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/result.h"
#include "platform/math/types.h"

struct ExtraRecord {
    static constexpr std::size_t kPositionWord = 9;               // 3 floats
    static constexpr std::size_t kVectorWords[3] = {12, 15, 18};  // 3 floats each
    std::array<std::uint32_t, 21> words{};  // beyond the places above, carried as they stand
    std::array<std::uint8_t, 4> bytes{};    // bytes 0 to 2 flag the three vectors
    std::uint32_t value = 0;
    std::vector<std::uint32_t> values;

    math::Vec3 Vector(std::size_t firstWord) const;
    void SetVector(std::size_t firstWord, math::Vec3 v);
    friend bool operator==(const ExtraRecord&, const ExtraRecord&) = default;
};

inline constexpr std::uint32_t kExtraRecordMagic = 0x12344321;
inline constexpr std::size_t kPackedExtraRecordSize = 131;

// Appends the blob's records to `records`. kFail for a wrong magic, fewer than 8 bytes, or a
// record or value that would run past the end; the records read before that one are kept.
base::HResult ReadExtraRecordBlob(std::span<const std::uint8_t> blob,
                                  std::vector<ExtraRecord>& records);
std::vector<std::uint8_t> WriteExtraRecordBlob(std::span<const ExtraRecord> records);

// Moves positions as points by `m` and flagged vectors as directions by the inverse transpose.
void TransformExtraRecords(std::span<ExtraRecord> records, const math::Mat4& m);
