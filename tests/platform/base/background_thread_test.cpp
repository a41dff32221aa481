// Background work and the program's forks: a child is made only once the work has ended, so it
// finds the work done and none of its locks held, and no work starts while a child is made.

#include "platform/base/background_thread.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

namespace {

using namespace std::chrono_literals;

TEST(BackgroundThread, AForkWaitsForTheWorkAndNoneStartsUntilTheChildIsMade) {
    std::atomic<bool> done = false;
    base::BackgroundThread thread;
    thread.Start([&done] {
        std::this_thread::sleep_for(200ms);
        done = true;
    });
    const pid_t child = base::Fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(done ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child found the work done";

    // Work started from another thread while a child is being made begins after it.
    std::atomic<bool> started = false;
    std::thread starter;
    base::WithoutBackgroundWork([&] {
        starter = std::thread([&] { thread.Start([&started] { started = true; }); });
        std::this_thread::sleep_for(200ms);
        EXPECT_FALSE(started);
    });
    starter.join();
    thread.Wait();
    EXPECT_TRUE(started);
}

}  // namespace
