#include "persistence/storage.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/base/file.h"

namespace persistence {
namespace {

// The same operations behave alike over a file and over memory.
class StorageTest : public ::testing::TestWithParam<const char*> {
  protected:
    std::unique_ptr<IzoStorage> Make() {
        if (std::string(GetParam()) == "memory") {
            return std::make_unique<CzoStorageMem>();
        }
        path_ = std::filesystem::path(::testing::TempDir()) / "storage_test.bin";
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        return std::make_unique<CzoStorageFile>(fd, true);
    }
    std::filesystem::path path_;
};

TEST_P(StorageTest, ReadsWritesAndSeeks) {
    auto storage = Make();
    const std::uint8_t bytes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                  15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    ASSERT_TRUE(storage->Write(bytes, sizeof bytes));
    EXPECT_EQ(storage->GetLength(), 30u);
    EXPECT_EQ(storage->GetPosition(), 30u);

    // A short read consumes what was there.
    ASSERT_EQ(storage->Seek(-10, SeekOrigin::End), 20u);
    std::uint8_t out[16] = {};
    EXPECT_FALSE(storage->ReadExactly(out, 16));
    EXPECT_EQ(storage->GetPosition(), 30u);
    EXPECT_EQ(out[0], 20);
    EXPECT_EQ(out[9], 29);

    ASSERT_EQ(storage->Seek(-25, SeekOrigin::Current), 5u);
    EXPECT_TRUE(storage->ReadExactly(out, 2));
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[1], 6);

    // A seek before the start fails and keeps the position.
    EXPECT_EQ(storage->Seek(-8, SeekOrigin::Current), std::nullopt);
    EXPECT_EQ(storage->GetPosition(), 7u);
    EXPECT_EQ(storage->Seek(std::int64_t{1} << 32, SeekOrigin::Begin), std::nullopt);

    // Writing past the end fills the gap with zeros.
    ASSERT_EQ(storage->Seek(34, SeekOrigin::Begin), 34u);
    EXPECT_TRUE(storage->Write(bytes, 1));
    EXPECT_EQ(storage->GetLength(), 35u);
    ASSERT_TRUE(storage->SeekToBegin());
    std::uint8_t all[35] = {};
    EXPECT_TRUE(storage->ReadExactly(all, 35));
    EXPECT_EQ(all[32], 0);
    EXPECT_EQ(all[34], 0);
    EXPECT_TRUE(storage->Close());
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, StorageTest, ::testing::Values("file", "memory"));

TEST(Storage, ReadOnlyViewRefusesWrites) {
    const std::uint8_t bytes[] = {1, 2, 3};
    CzoStorageMem view{std::span<const std::uint8_t>(bytes)};
    EXPECT_FALSE(view.Write(bytes, 1));
    std::uint8_t out[3] = {};
    EXPECT_TRUE(view.ReadExactly(out, 3));
    EXPECT_EQ(out[2], 3);
}

TEST(Storage, NotOwnedFileStaysOpen) {
    const auto path = std::filesystem::path(::testing::TempDir()) / "storage_not_owned.bin";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    { CzoStorageFile storage(fd, false); }
    EXPECT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
}

TEST(Storage, ReplacingFileCommitsOnlyOnClose) {
    const auto path = std::filesystem::path(::testing::TempDir()) / "replaced.bin";
    const std::uint8_t old[] = {'o', 'l', 'd'};
    ASSERT_TRUE(base::WriteFileAtomically(path, old));
    {
        CzoStorageReplacingFile storage(path);
        ASSERT_TRUE(storage.IsOpen());
        storage.Write(old, 2);
    }
    EXPECT_EQ(base::ReadFileBytes(path), std::vector<std::uint8_t>(old, old + 3));
    {
        CzoStorageReplacingFile storage(path);
        storage.Write(old, 2);
        EXPECT_TRUE(storage.Close());
        EXPECT_FALSE(storage.Write(old, 1));
    }
    EXPECT_EQ(base::ReadFileBytes(path), std::vector<std::uint8_t>(old, old + 2));
    {
        base::ScopedAtomicWriteFault fault(
            [](base::AtomicWriteStep step) { return step == base::AtomicWriteStep::Rename; });
        CzoStorageReplacingFile storage(path);
        storage.Write(old, 3);
        EXPECT_FALSE(storage.Close());
    }
    EXPECT_EQ(base::ReadFileBytes(path), std::vector<std::uint8_t>(old, old + 2));
}

}  // namespace
}  // namespace persistence
