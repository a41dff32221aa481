#include "platform/base/file.h"
#include "platform/base/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

using testing_support::TempFolder;

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(File, AtomicWriteReplacesTheWholeFile) {
    TempFolder folder;
    const auto path = folder.path() / "scene.rtr";
    ASSERT_TRUE(base::WriteFileAtomically(path, Bytes("a long first version")));
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(base::WriteFileAtomically(path, Bytes("short")));
    EXPECT_EQ(base::ReadFileBytes(path), Bytes("short"));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(folder.EntryCount(), 1u);

    // The temporary beside a name of the longest length still fits in the folder.
    const auto longest = folder.path() / std::string(255, 'n');
    EXPECT_TRUE(base::WriteFileAtomically(longest, Bytes("long")));
    EXPECT_EQ(base::ReadFileBytes(longest), Bytes("long"));
}

TEST(File, AFailedSaveLeavesTheOldFileByteForByte) {
    const base::AtomicWriteStep steps[] = {
        base::AtomicWriteStep::Create, base::AtomicWriteStep::Write, base::AtomicWriteStep::Sync,
        base::AtomicWriteStep::Check, base::AtomicWriteStep::Rename};
    TempFolder folder;
    const auto path = folder.path() / "scene.rtr";
    const auto old = Bytes(std::string("old\0content", 11));
    ASSERT_TRUE(base::WriteFileAtomically(path, old));
    for (const auto failing : steps) {
        base::ScopedAtomicWriteFault fault(
            [failing](base::AtomicWriteStep step) { return step == failing; });
        base::AtomicFileWriter writer;
        writer.Open(path);
        writer.Write(Bytes("new content, half of it"));
        writer.Write(Bytes(" and the rest"));
        EXPECT_FALSE(writer.Commit()) << static_cast<int>(failing);
        EXPECT_FALSE(writer.error().empty());
        EXPECT_EQ(base::ReadFileBytes(path), old) << static_cast<int>(failing);
        EXPECT_EQ(folder.EntryCount(), 1u) << "temporary left behind";
    }
}

TEST(File, AFailedWriteSaysWhyInTheUsersWords) {
    TempFolder folder;
    const auto path = folder.path() / "scene.rtr";
    base::ScopedAtomicWriteFault full(
        [](base::AtomicWriteStep step) { return step == base::AtomicWriteStep::Write; });
    std::string error;
    EXPECT_FALSE(base::WriteFileAtomically(path, Bytes("content"), &error));
    EXPECT_NE(error.find("no space is left on the disk"), std::string::npos) << error;
    EXPECT_EQ(error.find(".tmp"), std::string::npos) << "the temporary is not named: " << error;
}

// Why a file cannot be read; the permission case runs as a user who may not read it, since
// the superuser reads everything.
TEST(File, AnUnreadableFileSaysWhy) {
    TempFolder folder;
    const auto empty = folder.path() / "empty.3ds";
    const auto locked = folder.path() / "locked.3ds";
    const auto sound = folder.path() / "sound.3ds";
    ASSERT_TRUE(base::WriteFileAtomically(empty, {}));
    ASSERT_TRUE(base::WriteFileAtomically(locked, Bytes("secret")));
    ASSERT_TRUE(base::WriteFileAtomically(sound, Bytes("bytes")));
    fs::permissions(locked, fs::perms::owner_write);
    fs::permissions(folder.path(), fs::perms::all);
    EXPECT_EQ(base::FileUnreadableReason(folder.path() / "missing.3ds"), "no such file");
    EXPECT_EQ(base::FileUnreadableReason(empty), "the file is empty");
    EXPECT_EQ(base::FileUnreadableReason(folder.path()), "it is a folder");
    EXPECT_EQ(base::FileUnreadableReason(sound), std::nullopt);

    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(2);  // no unprivileged user to become
        }
        ::_exit(base::FileUnreadableReason(locked) == "permission denied" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) {
        GTEST_SKIP() << "the user nobody cannot be taken on here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "permission denied";
}

TEST(File, AWriterDestroyedBeforeCommitChangesNothing) {
    TempFolder folder;
    const auto path = folder.path() / "scene.rtr";
    {
        base::AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        ASSERT_TRUE(writer.Write(Bytes("never committed")));
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(folder.EntryCount(), 0u);
}

TEST(File, AFolderInTheWayIsAFailureNotADamage) {
    TempFolder folder;
    const auto path = folder.path() / "scene.rtr";
    fs::create_directory(path);
    fs::create_directory(path / "inside");
    EXPECT_FALSE(base::WriteFileAtomically(path, Bytes("data")));
    EXPECT_TRUE(fs::is_directory(path / "inside"));
    EXPECT_EQ(folder.EntryCount(), 1u);
    EXPECT_FALSE(base::ReadFileBytes(path));
    EXPECT_FALSE(base::WriteFileAtomically(folder.path() / "missing" / "x.rtr", Bytes("data")));
}

TEST(File, WritingThroughALinkKeepsTheLink) {
    TempFolder folder;
    const auto target = folder.path() / "real.rtr";
    const auto link = folder.path() / "link.rtr";
    ASSERT_TRUE(base::WriteFileAtomically(target, Bytes("old")));
    fs::create_symlink(target, link);
    ASSERT_TRUE(base::WriteFileAtomically(link, Bytes("new")));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(base::ReadFileBytes(target), Bytes("new"));
}

TEST(File, MappedFileShowsTheBytesAndAcceptsEmptyFiles) {
    TempFolder folder;
    ASSERT_TRUE(base::WriteFileAtomically(folder.path() / "data.bin", Bytes("mapped")));
    ASSERT_TRUE(base::WriteFileAtomically(folder.path() / "empty.bin", {}));

    base::MappedFile mapped;
    ASSERT_TRUE(mapped.Open(folder.path() / "data.bin"));
    base::MappedFile moved = std::move(mapped);
    EXPECT_FALSE(mapped.is_open());
    EXPECT_EQ(std::string(moved.bytes().begin(), moved.bytes().end()), "mapped");

    base::MappedFile empty;
    ASSERT_TRUE(empty.Open(folder.path() / "empty.bin"));
    EXPECT_TRUE(empty.bytes().empty());

    base::MappedFile missing;
    EXPECT_FALSE(missing.Open(folder.path() / "missing.bin"));
    EXPECT_FALSE(missing.Open(folder.path()));
    EXPECT_FALSE(missing.is_open());
}

}  // namespace
