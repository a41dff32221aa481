#include "platform/base/random.h"

#include <atomic>

namespace base {
namespace {

std::atomic<std::uint32_t> state{1};

constexpr std::uint32_t Step(std::uint32_t value) {
    return value * 214013u + 2531011u;
}

}  // namespace

int Rand15() {
    std::uint32_t current = state.load(std::memory_order_relaxed);
    std::uint32_t next = Step(current);
    while (!state.compare_exchange_weak(current, next, std::memory_order_relaxed)) {
        next = Step(current);
    }
    return static_cast<int>((next >> 16) & 0x7fff);
}

void SeedRand15(std::uint32_t seed) {
    state.store(seed, std::memory_order_relaxed);
}

}  // namespace base
