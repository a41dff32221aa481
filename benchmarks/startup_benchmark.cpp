// From starting the program with the million-triangle grid file to that model on screen: the
// program (`zenor`, beside this one in the build folder) runs on the X display of the benchmark,
// and ZR_REPORT_FIRST_FRAME makes it print one line when it paints the first frame with the
// model in it. Opening an object file asks whether to write its material file; the benchmark
// answers No as a user would (through xdotool) and leaves the time the question stood open out
// of the figure. The time runs from the start of the process to that line; the peak memory is
// the process's largest resident size (VmHWM), read before it is stopped. Not ru_maxrss: the
// child starts as a copy of this process sharing its memory, and the kernel carries that
// memory's high-water mark over into the child's, so a run that had loaded models before
// would report its own size.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "generated_models.h"

extern char** environ;

namespace {

constexpr int kMeshes = 49;
constexpr int kCells = 101;
constexpr const char* kShownLine = "first frame shown\n";
// A start that takes longer than this is broken, not slow.
constexpr int kGiveUpMilliseconds = 60000;

std::filesystem::path ProgramPath() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zenor";
}

struct StartFigures {
    double seconds = 0;
    double peakMiB = 0;
};

// The visible windows of process `pid`, as xdotool lists them (empty when there are none).
std::string VisibleWindows(pid_t pid) {
    const std::string command =
        "xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null";
    std::string windows;
    if (FILE* listing = popen(command.c_str(), "r")) {
        char bytes[256];
        while (std::fgets(bytes, sizeof bytes, listing) != nullptr) {
            windows += bytes;
        }
        pclose(listing);
    }
    return windows;
}

using Clock = std::chrono::steady_clock;

// The largest resident size of process `pid` so far, in MiB; 0 when it cannot be read.
double PeakResidentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;  // the line gives KiB
        }
    }
    return 0;
}

// Waits for the line on `pipe`, answering the question about the material file on the way;
// false when the program ends or stays silent too long. `asked` is how long the question stood.
bool AwaitShownLine(int pipe, pid_t child, Clock::duration* asked) {
    constexpr int kPollMilliseconds = 10;
    std::string seen;
    const std::string wanted = kShownLine;
    bool answered = false;
    int silent = 0;
    while (seen.find(wanted) == std::string::npos) {
        pollfd ready{pipe, POLLIN, 0};
        const int events = poll(&ready, 1, kPollMilliseconds);
        if (events < 0 || silent > kGiveUpMilliseconds) {
            return false;
        }
        if (events == 0) {
            silent += kPollMilliseconds;
            // Before the model is shown the only window is the question's.
            if (!answered && !VisibleWindows(child).empty()) {
                const auto shown = Clock::now();
                answered = std::system("xdotool key --clearmodifiers n") == 0;
                *asked += Clock::now() - shown;
            }
            continue;
        }
        char bytes[256];
        const ssize_t count = read(pipe, bytes, sizeof bytes);
        if (count <= 0) {
            return false;
        }
        seen.append(bytes, static_cast<std::size_t>(count));
    }
    return true;
}

// One start of the program with `file`; nullopt with the reason when it did not show it.
std::optional<StartFigures> StartProgram(const std::string& file, std::string* error) {
    int output[2];
    if (pipe(output) != 0) {
        *error = "no pipe";
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);

    std::vector<std::string> environment{"ZR_REPORT_FIRST_FRAME=1"};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    std::vector<char*> environmentPointers;
    for (std::string& entry : environment) {
        environmentPointers.push_back(entry.data());
    }
    environmentPointers.push_back(nullptr);
    std::string program = ProgramPath().string();
    std::string argument = file;
    char* const arguments[] = {program.data(), argument.data(), nullptr};

    const auto start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments,
                                    environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        *error = "the program could not be started: " + program;
        return std::nullopt;
    }
    Clock::duration asked{};
    const bool shown = AwaitShownLine(output[0], child, &asked);
    const auto end = Clock::now();
    const double peakMiB = PeakResidentMiB(child);
    close(output[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!shown) {
        *error = "the program ended or stayed silent before it showed the model";
        return std::nullopt;
    }
    StartFigures figures;
    figures.seconds = std::chrono::duration<double>(end - start - asked).count();
    figures.peakMiB = peakMiB;
    return figures;
}

void BM_StartToScreen_Zenor(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no X display to start the program on");
        return;
    }
    const std::string& file = bench::GridFile3ds(kMeshes, kCells);
    double peakMiB = 0;
    for (auto _ : state) {
        std::string error;
        const auto figures = StartProgram(file, &error);
        if (!figures) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(figures->seconds);
        peakMiB = std::max(peakMiB, figures->peakMiB);
    }
    state.counters["peak_MiB"] = peakMiB;
}

BENCHMARK(BM_StartToScreen_Zenor)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
