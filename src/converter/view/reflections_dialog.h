#pragma once
// The strength that new mirror reflections get, in percent of the reflected picture.

#include <cstdint>

#include "framework/dialog_impl.h"

namespace converter {

class CReflectionsDlg : public framework::CZFDialogImpl {
  public:
    static constexpr std::uint32_t kIdStrength = 1000;

    // Edits `percent` (0 to 100); it takes the typed value only when the dialog ends with OK.
    CReflectionsDlg(std::int32_t& percent, ui::Window* owner);
};

}  // namespace converter
