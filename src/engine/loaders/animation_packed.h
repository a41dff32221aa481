#pragma once
// The packed animation block that travels beside a model as embedded entry 20 (little-endian,
// offsets from the block's start, times in frames): a 108-byte header {60 zero bytes, f32
// frames per second (0 reads as 15), u32 track, clip counts, 0, key and float totals, u32
// part-track count, u32 offsets of the track, clip, key-record, value-pool and part-track
// sections}; 148-byte track records {pre- and post-transform (a sixteenth element of 0 gives the
// identity), u32 flags (1 position, 2 rotation, 4 scale), f32 pivot, i32 parent} each followed
// by a 32-byte key-array header per array {u32 key count, u32 floats per value (3, or 5 for
// rotations), u32 key-record offset, f32 start, end, u32 before, after mode, 0}; 148-byte clip
// records {name, u32 first track at 111 and count at 115 (flag 4), u32 list count at 128, f32
// start, end, u16 before, after mode, u32 flags (1, 2 reverse, 4 track range)} with their
// lists; key records {u32 value index, f32 time, u32 flags (1 tension, 2 continuity, 4 bias,
// 8 and 0x10 skipped, 0x20 explicit tangents), the parameters}; the f32 value pool (rotations
// x, y, z, -w, 0); and one u32 track per model part.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/loaders/animation.h"

// A new animation (one reference), or null: for a block without tracks, and with a reason for
// one whose records, keys or values run past its end.
AnimationStruct_TYP* CreateAnimationFromPackedBlock(std::span<const std::uint8_t> block,
                                                    std::string* error = nullptr);

// The packed block of an animation, with one part-track entry per model part: the entry of
// the animation's table at the part's number (entry 0 for a number past the table, no track
// without a table). Clip names are cut to 127 characters.
std::vector<std::uint8_t> SaveAnimationToPackedBlock(const AnimationStruct_TYP& animation,
                                                     std::span<const std::int32_t> partNumbers);
