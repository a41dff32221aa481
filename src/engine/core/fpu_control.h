#pragma once
// The floating-point guard that precision-dependent numeric code brackets itself with. Saving
// stores the caller's whole floating-point environment (modes, exception masks and flags) and
// then masks every exception, denormals included, and rounds to nearest, with the x87 unit at
// 53-bit precision. Restoring puts the saved environment back exactly, so a caller's own
// rounding mode or unmasked exceptions are unchanged afterwards.

#include <cfenv>

struct SavedFpuControl {
    std::fenv_t environment;
};

void SaveFpuControl(SavedFpuControl* saved);
void RestoreFpuControl(const SavedFpuControl* saved);

// Saves on construction and restores on every way out of the scope.
class FpuControlGuard {
  public:
    FpuControlGuard() { SaveFpuControl(&saved_); }
    ~FpuControlGuard() { RestoreFpuControl(&saved_); }
    FpuControlGuard(const FpuControlGuard&) = delete;
    FpuControlGuard& operator=(const FpuControlGuard&) = delete;

  private:
    SavedFpuControl saved_;
};
