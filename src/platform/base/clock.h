#pragma once
// The program's one clock: milliseconds since the process started, in 32 bits (it wraps after
// about 49.7 days, so compare times by unsigned difference). Animation, timers and statistics
// read it, so a test that installs its own clock gets the same pictures every run.

#include <cstdint>
#include <functional>

namespace base {

std::uint32_t NowMs();

// Replaces the clock for the whole process; an empty function restores the real one.
void SetClock(std::function<std::uint32_t()> clock);

// A hand-driven clock installed for the life of the object; the previous clock comes back after.
class ScopedTestClock {
  public:
    explicit ScopedTestClock(std::uint32_t startMs = 0);
    ~ScopedTestClock();
    ScopedTestClock(const ScopedTestClock&) = delete;
    ScopedTestClock& operator=(const ScopedTestClock&) = delete;

    void Set(std::uint32_t ms);
    void Advance(std::uint32_t ms);
    std::uint32_t now() const;

  private:
    struct State;
    State* state_;
    std::function<std::uint32_t()> previous_;
};

}  // namespace base
