#pragma once
// The anti-aliasing choice that the engine is started with: the user's "DoAntialiasing" value
// under the player's registry key.

#include <cstdint>

namespace base {
class Registry;
}

namespace converter {

inline constexpr char kPlayerRegistryKey[] = "SOFTWARE\\TAVEX\\K4V Player";
inline constexpr char kAntialiasingValueName[] = "DoAntialiasing";
inline constexpr std::uint32_t kAntialiasingOn = 9;

// 0 only when the stored value is 0; 9 when the key or the value is missing, cannot be read
// as a number, or holds anything else (a negative value too).
std::uint32_t ReadAntialiasingValue(base::Registry& registry);

}  // namespace converter
