#include "platform/mesh/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace mesh {

namespace {

std::optional<std::vector<std::uint8_t>> Fail(std::string* error, std::string reason) {
    if (error) {
        *error = std::move(reason);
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

[[noreturn]] void RunChild(const std::function<std::vector<std::uint8_t>()>& work, int fd) {
    const std::vector<std::uint8_t> result = work();
    _exit(WriteAll(fd, result.data(), result.size()) ? 0 : 1);
}

// Reads until the child closes its end; false when the time runs out first.
bool ReadUntilClosed(int fd, int timeoutMs, std::vector<std::uint8_t>& out) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint8_t buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            return false;
        }
        if (ready < 0) {
            return true;  // the pipe is gone; how the child ended decides
        }
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return true;
        }
        out.insert(out.end(), buffer, buffer + got);
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> RunInChildProcess(
    const std::function<std::vector<std::uint8_t>()>& work, int timeoutMs, std::string* error) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return Fail(error, "no pipe for the reading process");
    }
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return Fail(error, "the reading process could not be started");
    }
    if (child == 0) {
        close(fds[0]);
        RunChild(work, fds[1]);
    }
    close(fds[1]);
    std::vector<std::uint8_t> bytes;
    const bool finished = ReadUntilClosed(fds[0], timeoutMs, bytes);
    close(fds[0]);
    if (!finished) {
        kill(child, SIGKILL);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!finished) {
        return Fail(error, "reading took too long and was stopped");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return Fail(error, "the reader failed on this data");
    }
    return bytes;
}

}  // namespace mesh
