#pragma once
// The container write settings of the three conversion kinds, kept in the profile section
// "P3DParams". The default kind (saving an ".e3d") uses the plain key names; the single-object
// and the directory conversion put "SingleObject." and "Directory." before them.
//
// Only the fields a user edits are kept: the bit counts, the texture and geometry switches, the
// texture quality, the size threshold, the crease angle with its option, the texture-name hiding
// and the `valid` bits of those fields. Reading clamps every value into its range and keeps the
// current value where a key is missing or does not parse.

#include <cstdint>

#include "database/p3d/write_params.h"

namespace base {
class Profile;
}

namespace converter {

enum class ConversionKind : std::uint32_t { Default = 0, SingleObject = 1, Directory = 2 };
inline constexpr std::uint32_t kConversionKindCount = 3;

inline constexpr char kWriteParamsSection[] = "P3DParams";

// The `valid` bits that the profile keeps: the user's fields, never the scene sections.
inline constexpr std::uint32_t kStoredValidBits = 0xFF;

void LoadWriteParams(const base::Profile& profile, ConversionKind kind,
                     database::p3d::WriteParams& params);
// False when the profile refused a value.
bool SaveWriteParams(base::Profile& profile, ConversionKind kind,
                     const database::p3d::WriteParams& params);

}  // namespace converter
