#include "engine/core/fpu_control.h"

#include <cstdint>

namespace {

#if defined(__x86_64__) || defined(__i386__)
// The x87 precision-control field and its 53-bit setting. Doubles in SSE registers are always
// 53-bit; this keeps long-double and x87 arithmetic at the same precision.
constexpr std::uint16_t kX87PrecisionMask = 0x0300;
constexpr std::uint16_t kX87Precision53 = 0x0200;

void SetX87Precision53() {
    std::uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    control = static_cast<std::uint16_t>((control & ~kX87PrecisionMask) | kX87Precision53);
    asm volatile("fldcw %0" : : "m"(control));
}
#else
void SetX87Precision53() {}
#endif

}  // namespace

void SaveFpuControl(SavedFpuControl* saved) {
    // Stores the environment, clears the flags and masks every exception (denormal too).
    std::feholdexcept(&saved->environment);
    std::fesetround(FE_TONEAREST);
    SetX87Precision53();
}

void RestoreFpuControl(const SavedFpuControl* saved) {
    std::fesetenv(&saved->environment);
}
