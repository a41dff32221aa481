#include "platform/base/clock.h"
#include "platform/base/random.h"

#include <gtest/gtest.h>

namespace {

TEST(Rand15, FollowsTheClassicSequence) {
    base::SeedRand15(1);
    EXPECT_EQ(base::Rand15(), 41);
    EXPECT_EQ(base::Rand15(), 18467);
    EXPECT_EQ(base::Rand15(), 6334);

    base::SeedRand15(12345);
    const int first = base::Rand15();
    base::SeedRand15(12345);
    EXPECT_EQ(base::Rand15(), first);
    for (int i = 0; i < 1000; ++i) {
        const int value = base::Rand15();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, base::kRand15Max);
    }
}

TEST(Clock, TestClocksNestAndRestore) {
    const std::uint32_t before = base::NowMs();
    {
        base::ScopedTestClock outer(1000);
        EXPECT_EQ(base::NowMs(), 1000u);
        {
            base::ScopedTestClock inner(0xFFFFFFF0u);
            inner.Advance(0x20);  // wraps like the real 32-bit clock
            EXPECT_EQ(base::NowMs(), 0x10u);
        }
        outer.Advance(5);
        EXPECT_EQ(base::NowMs(), 1005u);
        base::SetClock([] { return 77u; });
        EXPECT_EQ(base::NowMs(), 77u);
    }
    EXPECT_GE(base::NowMs(), before);
    EXPECT_LT(base::NowMs() - before, 60000u);
}

}  // namespace
