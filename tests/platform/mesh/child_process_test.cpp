// The child process that hostile input is read in: each way it can end is told apart, its
// memory and time are bounded, and the waiting side is asked on while it works.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/base/background_thread.h"
#include "platform/mesh/child_process.h"

namespace mesh {
namespace {

using Work = std::function<std::vector<std::uint8_t>()>;

std::vector<std::uint8_t> Forever() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Touches every page, so that nothing is put off until it is used.
std::vector<std::uint8_t> TakeTwoGiB() {
    std::vector<std::uint8_t> held(std::size_t{2} << 30);
    std::memset(held.data(), 1, held.size());
    return {held[0], held.back()};
}

TEST(ChildProcess, EachEndIsToldApart) {
    // A sanitizer's own allocator reports a refused allocation as a crash of its own.
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool kOwnAllocator = true;
#else
    constexpr bool kOwnAllocator = false;
#endif
    struct Case {
        const char* what;
        Work work;
        ChildBounds bounds;
        ChildFailure expected;
    };
    const Case cases[] = {
        {"answer",
         [] {
             return std::vector<std::uint8_t>{1, 2, 3};
         },
         {},
         ChildFailure::None},
        {"crash", []() -> std::vector<std::uint8_t> { std::abort(); }, {}, ChildFailure::Crashed},
        {"stall", Forever, {0, 300}, ChildFailure::TimedOut},
        {"memory",
         TakeTwoGiB,
         {std::uint64_t{64} << 20, 20000},
         kOwnAllocator ? ChildFailure::Crashed : ChildFailure::OutOfMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        ChildFailure failure = ChildFailure::Crashed;
        const auto start = std::chrono::steady_clock::now();
        const auto bytes = RunInChildProcess(c.work, c.bounds, {}, &error, &failure);
        EXPECT_EQ(failure, c.expected) << error;
        EXPECT_EQ(bytes.has_value(), c.expected == ChildFailure::None);
        EXPECT_EQ(error.empty(), c.expected == ChildFailure::None) << error;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
    if (kOwnAllocator) {
        return;
    }
    // The bound counts only what the child adds: a parent that holds much already still gives
    // its child the room.
    std::vector<std::uint8_t> ballast(std::size_t{256} << 20, 1);
    ChildFailure failure = ChildFailure::Crashed;
    EXPECT_TRUE(RunInChildProcess([] { return std::vector<std::uint8_t>(std::size_t{16} << 20); },
                                  {std::uint64_t{64} << 20, 20000}, {}, nullptr, &failure));
    EXPECT_EQ(failure, ChildFailure::None);
    EXPECT_EQ(ballast.back(), 1);
}

TEST(ChildProcess, TheWaiterIsAskedWhileTheChildWorksAndMayStopIt) {
    int asked = 0;
    const auto slow = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return std::vector<std::uint8_t>{7};
    };
    EXPECT_TRUE(RunInChildProcess(
        slow, {0, 20000}, [&] { return ++asked > 0; }, nullptr));
    EXPECT_GE(asked, 4) << "about every 50 ms";

    asked = 0;
    std::string error;
    ChildFailure failure = ChildFailure::None;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(RunInChildProcess(
        Forever, {0, 20000}, [&] { return ++asked < 3; }, &error, &failure));
    EXPECT_EQ(failure, ChildFailure::Cancelled);
    EXPECT_EQ(asked, 3);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// The reading child is made only once the program's background work has ended: it finds that
// work done and none of its locks held.
TEST(ChildProcess, IsMadeOnceBackgroundWorkHasEnded) {
    std::atomic<bool> done = false;
    base::BackgroundThread thread;
    thread.Start([&done] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        done = true;
    });
    const auto bytes = RunInChildProcess(
        [&done] { return std::vector<std::uint8_t>{done ? std::uint8_t{1} : std::uint8_t{0}}; }, {},
        {}, nullptr);
    EXPECT_EQ(bytes, std::vector<std::uint8_t>{1});
}

}  // namespace
}  // namespace mesh
