#pragma once
// The "ZOAN" animation blob (little-endian): a 28-byte header {"ZOAN", u32 version (2 written,
// 1 and 2 read), u32 total size, u32 track count, u32 clip count, u32 part-track count, u32 0},
// the tracks {16 f32 pre-transform, 16 f32 post-transform, 3 f32 pivot, u32 flags (1 position,
// 2 rotation, 4 scale keys, 8 parent), u32 parent} each followed by its key arrays {u8 kind,
// f32 start, f32 end, u32 before mode, u32 after mode, u32 key count, keys {3 or 4 f32 value,
// f32 time, u8 flags (1 tension, 2 continuity, 4 bias), the parameters present}}, the clips
// {u32 name length, f32 start, f32 end, u32 before, u32 after, u8, u8 reverse, u32 first track,
// u32 track count, u32 list count, name, list} and the part-track table. Times are seconds.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/loaders/animation.h"

std::vector<std::uint8_t> SaveAnimationToBlob(const AnimationStruct_TYP& animation);

// A new animation (one reference), or null with a reason for a blob that is not a version 1
// or 2 "ZOAN" blob or whose counts run past its end. `storedSize`, when given, gets the size
// the header announces.
AnimationStruct_TYP* LoadAnimationFromBlob(std::span<const std::uint8_t> blob,
                                           std::uint32_t* storedSize = nullptr,
                                           std::string* error = nullptr);
