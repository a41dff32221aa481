#pragma once
// The stored defaults of the light-buffer options: the section "Light Buf Options" of the
// application profile. Intensities are kept in thousandths.

#include <cstdint>

#include "engine/render/light_rig.h"

namespace base {
class Profile;
}

namespace converter {

// The flags word kept beside the options.
inline constexpr std::uint32_t kLightBufferStartGroupMask = 0x3;  // the light group at start
inline constexpr std::uint32_t kLightBufferSwitchA = 0x4;
inline constexpr std::uint32_t kLightBufferSwitchB = 0x8;

// The engine's defaults, then every value the profile holds; without a profile the defaults and
// a flags word of 0.
void LoadLightBufferOptions(const base::Profile* profile, ZVLightBufferOptions& options,
                            std::uint32_t& flags);

}  // namespace converter
