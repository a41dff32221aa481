// Bytes kept in the unnamed scratch file come back exact, leave no name in the folder, and a
// folder where no file can be made gives no scratch file.

#include "platform/base/scratch_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "temp_folder.h"

namespace {

TEST(ScratchFile, KeptBytesComeBackExactInAnyOrder) {
    testing_support::TempFolder folder;
    auto scratch = base::ScratchFile::Make(folder.path());
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(folder.EntryCount(), 0u) << "the file has no name";

    std::vector<std::uint8_t> first(3 << 20), second(777);
    std::iota(first.begin(), first.end(), std::uint8_t{1});
    std::iota(second.begin(), second.end(), std::uint8_t{200});
    const auto at1 = scratch->Keep(first);
    const auto at2 = scratch->Keep(second);
    ASSERT_TRUE(at1 && at2);

    std::vector<std::uint8_t> read(second.size());
    ASSERT_TRUE(scratch->Read(*at2, read));
    EXPECT_EQ(read, second);
    // Giving back the first bytes' space leaves the others as they were.
    scratch->Discard(*at1, first.size());
    ASSERT_TRUE(scratch->Read(*at2, read));
    EXPECT_EQ(read, second);

    const auto at3 = scratch->Keep(first);
    ASSERT_TRUE(at3);
    read.resize(first.size());
    ASSERT_TRUE(scratch->Read(*at3, read));
    EXPECT_EQ(read, first);
    // Past the end there is nothing to read whole.
    EXPECT_FALSE(scratch->Read(*at3 + 1, read));
}

TEST(ScratchFile, ALargeSpanComesBackExactWholeAndInPartsAcrossItsPieces) {
    testing_support::TempFolder folder;
    auto scratch = base::ScratchFile::Make(folder.path());
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(folder.EntryCount(), 0u) << "no file has a name";

    // A few bytes first, so that the large span starts inside a piece; large enough to be
    // written side by side, and not a whole number of pieces.
    const std::vector<std::uint8_t> small(1001, 7);
    std::vector<std::uint8_t> large((17 << 20) + 3);
    for (std::size_t i = 0; i < large.size(); ++i) {
        large[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 16));
    }
    const auto atSmall = scratch->Keep(small);
    const auto atLarge = scratch->Keep(large);
    ASSERT_TRUE(atSmall && atLarge);

    std::vector<std::uint8_t> read(large.size());
    ASSERT_TRUE(scratch->Read(*atLarge, read));
    EXPECT_TRUE(read == large);
    // A part that begins and ends inside pieces.
    const std::size_t from = (3 << 20) + 12345;
    std::vector<std::uint8_t> part(5 << 20);
    ASSERT_TRUE(scratch->Read(*atLarge + from, part));
    EXPECT_TRUE(std::equal(part.begin(), part.end(), large.begin() + from));
    EXPECT_FALSE(scratch->Read(*atLarge + 1, read));

    scratch->Discard(*atLarge, large.size());
    std::vector<std::uint8_t> readSmall(small.size());
    ASSERT_TRUE(scratch->Read(*atSmall, readSmall));
    EXPECT_EQ(readSmall, small);
}

TEST(ScratchFile, NoneInAFolderThatIsNotThere) {
    testing_support::TempFolder folder;
    EXPECT_EQ(base::ScratchFile::Make(folder.path() / "missing"), nullptr);
}

}  // namespace
