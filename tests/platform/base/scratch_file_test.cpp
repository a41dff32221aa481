// Bytes kept in the unnamed scratch file come back exact, leave no name in the folder, and a
// folder where no file can be made gives no scratch file.

#include "platform/base/scratch_file.h"

#include <gtest/gtest.h>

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

TEST(ScratchFile, NoneInAFolderThatIsNotThere) {
    testing_support::TempFolder folder;
    EXPECT_EQ(base::ScratchFile::Make(folder.path() / "missing"), nullptr);
}

}  // namespace
