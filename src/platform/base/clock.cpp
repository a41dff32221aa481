#include "platform/base/clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>

namespace base {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct ClockState {
    SteadyClock::time_point start = SteadyClock::now();
    std::mutex mutex;
    std::function<std::uint32_t()> installed;
};

// Made on first use, which is no later than while static objects are made, so that the count
// starts as near to the start of the process as a library can see.
ClockState& TheClock() {
    static ClockState state;
    return state;
}
[[maybe_unused]] const bool startedAtLoad = (TheClock(), true);

std::uint32_t RealClock() {
    const auto elapsed = SteadyClock::now() - TheClock().start;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

std::function<std::uint32_t()> Exchange(std::function<std::uint32_t()> clock) {
    std::lock_guard lock(TheClock().mutex);
    return std::exchange(TheClock().installed, std::move(clock));
}

}  // namespace

std::uint32_t NowMs() {
    ClockState& state = TheClock();
    std::lock_guard lock(state.mutex);
    return state.installed ? state.installed() : RealClock();
}

void SetClock(std::function<std::uint32_t()> clock) {
    Exchange(std::move(clock));
}

struct ScopedTestClock::State {
    std::atomic<std::uint32_t> ms;
};

ScopedTestClock::ScopedTestClock(std::uint32_t startMs) : state_(new State{startMs}) {
    State* state = state_;
    previous_ = Exchange([state] { return state->ms.load(); });
}

ScopedTestClock::~ScopedTestClock() {
    Exchange(std::move(previous_));
    delete state_;
}

void ScopedTestClock::Set(std::uint32_t ms) {
    state_->ms.store(ms);
}

void ScopedTestClock::Advance(std::uint32_t ms) {
    state_->ms.fetch_add(ms);
}

std::uint32_t ScopedTestClock::now() const {
    return state_->ms.load();
}

}  // namespace base
