#include "platform/mesh/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>

#include "platform/base/background_thread.h"

namespace mesh {

namespace {

// How the child tells the parent that an allocation went past its bound.
constexpr int kExitOutOfMemory = 3;
constexpr int kWaitStepMs = 50;

std::optional<std::vector<std::uint8_t>> Fail(std::string* error, ChildFailure* failure,
                                              ChildFailure kind, std::string reason) {
    if (error) {
        *error = std::move(reason);
    }
    if (failure) {
        *failure = kind;
    }
    return std::nullopt;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The address space the process holds now, from the kernel's own count.
std::uint64_t CurrentAddressSpace() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) {
        return 0;
    }
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    return read ? pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

void BoundChild(const ChildBounds& bounds) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (bounds.extraAddressSpace > 0) {
        const std::uint64_t limit = CurrentAddressSpace() + bounds.extraAddressSpace;
        const rlimit space{limit, limit};
        setrlimit(RLIMIT_AS, &space);
    }
    // An allocation refused by the bound ends the child with a code of its own, before any
    // handler of the work can mistake it for bad data.
    std::set_new_handler([] { _exit(kExitOutOfMemory); });
}

[[noreturn]] void RunChild(const std::function<std::vector<std::uint8_t>()>& work,
                           const ChildBounds& bounds, int fd) {
    BoundChild(bounds);
    const std::vector<std::uint8_t> result = work();
    _exit(WriteAll(fd, result.data(), result.size()) ? 0 : 1);
}

enum class WaitEnd { Closed, TimedOut, Cancelled };

// Reads until the child closes its end, the time runs out or the caller stops waiting.
WaitEnd ReadUntilClosed(int fd, int timeoutMs, const ChildWaitHook& keepWaiting,
                        std::vector<std::uint8_t>& out) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint8_t buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            return WaitEnd::TimedOut;
        }
        if (keepWaiting && !keepWaiting()) {
            return WaitEnd::Cancelled;
        }
        pollfd p{fd, POLLIN, 0};
        const int step = keepWaiting ? std::min<int>(kWaitStepMs, static_cast<int>(left))
                                     : static_cast<int>(left);
        const int ready = poll(&p, 1, step);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            continue;  // the deadline is checked above
        }
        if (ready < 0) {
            return WaitEnd::Closed;  // the pipe is gone; how the child ended decides
        }
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return WaitEnd::Closed;
        }
        out.insert(out.end(), buffer, buffer + got);
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> RunInChildProcess(
    const std::function<std::vector<std::uint8_t>()>& work, const ChildBounds& bounds,
    const ChildWaitHook& keepWaiting, std::string* error, ChildFailure* failure) {
    if (failure) {
        *failure = ChildFailure::None;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return Fail(error, failure, ChildFailure::NotStarted, "no pipe for the reading process");
    }
    const pid_t child = base::Fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return Fail(error, failure, ChildFailure::NotStarted,
                    "the reading process could not be started");
    }
    if (child == 0) {
        close(fds[0]);
        RunChild(work, bounds, fds[1]);
    }
    close(fds[1]);
    std::vector<std::uint8_t> bytes;
    const WaitEnd end = ReadUntilClosed(fds[0], bounds.timeoutMs, keepWaiting, bytes);
    close(fds[0]);
    if (end != WaitEnd::Closed) {
        kill(child, SIGKILL);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (end == WaitEnd::Cancelled) {
        return Fail(error, failure, ChildFailure::Cancelled, "reading was cancelled");
    }
    if (end == WaitEnd::TimedOut) {
        return Fail(error, failure, ChildFailure::TimedOut,
                    "reading took too long and was stopped");
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kExitOutOfMemory) {
        return Fail(error, failure, ChildFailure::OutOfMemory,
                    "reading needed more memory than a file of this size may take");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return Fail(error, failure, ChildFailure::Crashed, "the reader failed on this data");
    }
    return bytes;
}

}  // namespace mesh
