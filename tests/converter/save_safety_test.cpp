// A save that the system cuts short, by a full disk or by the process being killed, leaves the
// file that was there before byte for byte. Each save runs in a child process so that its
// limits and its death stay out of the test.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "converter/document/project_file.h"
#include "platform/base/file.h"
#include "platform/base/temp_folder.h"

namespace converter {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Save = std::function<bool(const std::filesystem::path&, const Bytes&)>;

struct Saver {
    const char* name;
    Save save;
};

// Containers, pictures and settings are written whole; projects stream through the chunked
// container's storage.
const Saver kSavers[] = {
    {"whole file", [](const std::filesystem::path& path,
                      const Bytes& bytes) { return base::WriteFileAtomically(path, bytes); }},
    {"project",
     [](const std::filesystem::path& path, const Bytes& bytes) {
         ProjectContents contents;
         contents.scene = bytes;
         contents.pictures.push_back({"TILES.PNG", bytes});
         return WriteProjectFile(path, contents, nullptr);
     }},
};

Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 9));
    }
    return bytes;
}

// Runs `body` in a child and returns its wait status.
int InChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST(SaveSafety, AFullDiskLeavesTheEarlierFile) {
    for (const Saver& saver : kSavers) {
        testing_support::TempFolder folder;
        const auto path = folder.path() / "scene.rtr";
        ASSERT_TRUE(saver.save(path, Pattern(1000, 1))) << saver.name;
        const auto before = base::ReadFileBytes(path);

        // The kernel refuses every byte past 64 KiB of a file, as a full disk would.
        const int status = InChild([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            return saver.save(path, Pattern(1 << 20, 2)) ? 1 : 0;
        });
        ASSERT_TRUE(WIFEXITED(status)) << saver.name;
        EXPECT_EQ(WEXITSTATUS(status), 0) << saver.name << ": the cut save reported success";
        EXPECT_EQ(base::ReadFileBytes(path), before) << saver.name;
        EXPECT_EQ(folder.EntryCount(), 1u) << saver.name << ": temporary left behind";
    }
}

TEST(SaveSafety, AKillMidSaveLeavesTheEarlierFile) {
    // Killed while the new bytes go out, and once they are all out but not yet in place.
    const base::AtomicWriteStep steps[] = {base::AtomicWriteStep::Write,
                                           base::AtomicWriteStep::Sync};
    for (const Saver& saver : kSavers) {
        for (const auto stallAt : steps) {
            testing_support::TempFolder folder;
            const auto path = folder.path() / "scene.rtr";
            ASSERT_TRUE(saver.save(path, Pattern(1000, 1))) << saver.name;
            const auto before = base::ReadFileBytes(path);

            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(ready[0]);
                base::ScopedAtomicWriteFault stall([&](base::AtomicWriteStep step) {
                    if (step == stallAt) {
                        const char signal = 1;
                        (void)!::write(ready[1], &signal, 1);
                        ::pause();
                    }
                    return false;
                });
                saver.save(path, Pattern(1 << 20, 2));
                ::_exit(0);
            }
            ::close(ready[1]);
            char signal = 0;
            ASSERT_EQ(::read(ready[0], &signal, 1), 1) << saver.name;
            ::close(ready[0]);
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << saver.name;
            EXPECT_EQ(base::ReadFileBytes(path), before)
                << saver.name << " killed at step " << static_cast<int>(stallAt);

            // The next save goes through beside the temporary the dead one left.
            ASSERT_TRUE(saver.save(path, Pattern(3000, 3))) << saver.name;
            EXPECT_NE(base::ReadFileBytes(path), before) << saver.name;
        }
    }
}

}  // namespace
}  // namespace converter
