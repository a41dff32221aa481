// From starting the program with a scene to that scene on screen, beside the floor: the least
// Qt Widgets window of the same kind (`zenor_floor`: a menu bar, a status bar and one OpenGL
// widget that clears and shows one frame). Both stand beside this program in the build folder
// and run on the X display of the benchmark, one after the other in every iteration, so that
// the two see the same machine. ZR_REPORT_FIRST_FRAME makes the program print one line once
// the first frame with the scene in it has been painted and sent to the display (at the event
// loop's turn after that paint); the floor prints the same line once its frame is shown. Opening an
// object file asks whether to write its material file; the benchmark answers No as a user would
// (through xdotool) and leaves the time the question stood open out of the figure. The time runs
// from the start of the process to that line; the peak memory is the process's largest resident
// size (VmHWM), read once the line has come and the process has been stopped (SIGSTOP), so that
// nothing it does after that frame counts. Not ru_maxrss: the child starts as a copy of this
// process sharing its memory, and the kernel carries that memory's high-water mark over into the
// child's, so a run that had loaded models before would report its own size.
//
// Both run with a home of their own (the XDG folders in the temporary folder), settled by one
// start that is not counted: the first start of the program makes its material database.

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
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "generated_models.h"

extern char** environ;

namespace {

constexpr const char* kShownLine = "first frame shown\n";
// A start that takes longer than this is broken, not slow.
constexpr int kGiveUpMilliseconds = 60000;

// A program that stands beside this one in the build folder.
std::filesystem::path BuiltProgram(const char* name) {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

struct StartFigures {
    double seconds = 0;
    double peakMiB = 0;
    double processorSeconds = 0;  // user and system time of all its threads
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

// The processor time process `pid` has taken so far, user and system, in seconds.
double ProcessorSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces; the fields after it are counted from there.
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(nameEnd + 2));
    std::string field;
    double ticks = 0;
    // utime and stime are the 14th and 15th fields, the 12th and 13th after the name.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index >= 14) {
            ticks += std::strtod(field.c_str(), nullptr);
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Waits for the line on `pipe` until `deadline`, answering the question about the material file
// on the way; false when the program ends or has not shown its frame by then. `asked` is how
// long the question stood: from the poll that found it to the key that answered it. A program
// that is not asked anything is left alone.
bool AwaitShownLine(int pipe, pid_t child, bool answersQuestion, Clock::time_point deadline,
                    Clock::duration* asked) {
    constexpr int kPollMilliseconds = 10;
    std::string seen;
    const std::string wanted = kShownLine;
    // The question's window, once answered; a key that came before the window had the focus
    // is lost, so a question still standing half a second later is answered again, and the
    // half second counts as the question's.
    std::string answeredWindow;
    std::optional<Clock::time_point> questionFound;
    Clock::time_point answered{};
    int sinceAnswer = 0;
    while (seen.find(wanted) == std::string::npos) {
        // By the clock, not by polls: a program that keeps writing other lines, or a search
        // that takes long, must not hold the run.
        if (Clock::now() > deadline) {
            return false;
        }
        pollfd ready{pipe, POLLIN, 0};
        const int events = poll(&ready, 1, kPollMilliseconds);
        if (events < 0) {
            return false;
        }
        if (events == 0) {
            sinceAnswer += kPollMilliseconds;
            if (!answersQuestion || (!answeredWindow.empty() && sinceAnswer < 500)) {
                continue;
            }
            // Before the model is shown the only window is the question's.
            const std::string windows = VisibleWindows(child);
            if (!windows.empty() && (answeredWindow.empty() || windows == answeredWindow)) {
                if (!questionFound) {
                    questionFound = Clock::now();
                }
                // No pause after the key: the program goes on as soon as it is pressed.
                if (std::system("xdotool key --clearmodifiers --delay 0 n") == 0) {
                    answeredWindow = windows;
                    answered = Clock::now();
                    sinceAnswer = 0;
                }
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
    if (questionFound && !answeredWindow.empty()) {
        *asked = answered - *questionFound;
    }
    return true;
}

// The XDG folders of the starts' own home, in the temporary folder.
const std::vector<std::string>& HomeEnvironment() {
    static const std::vector<std::string> environment = [] {
        const std::filesystem::path home =
            std::filesystem::temp_directory_path() / "zenor_bench_home";
        std::vector<std::string> entries;
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            std::filesystem::create_directories(home / variable);
            entries.push_back(std::string(variable) + "=" + (home / variable).string());
        }
        return entries;
    }();
    return environment;
}

// One start of `program` with `arguments` until it shows its first frame; nullopt with the
// reason when it did not.
std::optional<StartFigures> Start(const std::filesystem::path& program,
                                  const std::vector<std::string>& arguments, bool answersQuestion,
                                  std::string* error) {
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

    // The home's folders come first, so that they hold over those of the environment.
    std::vector<std::string> environment = HomeEnvironment();
    environment.emplace_back("ZR_REPORT_FIRST_FRAME=1");
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!std::string_view(*entry).starts_with("XDG_")) {
            environment.emplace_back(*entry);
        }
    }
    std::vector<char*> environmentPointers;
    for (std::string& entry : environment) {
        environmentPointers.push_back(entry.data());
    }
    environmentPointers.push_back(nullptr);
    std::string programText = program.string();
    std::vector<std::string> words{programText};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argumentPointers;
    for (std::string& word : words) {
        argumentPointers.push_back(word.data());
    }
    argumentPointers.push_back(nullptr);

    const auto start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, programText.c_str(), &actions, nullptr,
                                    argumentPointers.data(), environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        *error = "the program could not be started: " + programText;
        return std::nullopt;
    }
    Clock::duration asked{};
    const bool shown =
        AwaitShownLine(output[0], child, answersQuestion,
                       start + std::chrono::milliseconds(kGiveUpMilliseconds), &asked);
    const auto end = Clock::now();
    // Stopped before its peak and processor time are read, so that what it does after its
    // first frame (the next frame, a material preview) does not count.
    int status = 0;
    const bool stopped = shown && kill(child, SIGSTOP) == 0 &&
                         waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status);
    const double peakMiB = stopped ? PeakResidentMiB(child) : 0;
    const double processorSeconds = stopped ? ProcessorSeconds(child) : 0;
    close(output[0]);
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    if (!shown) {
        *error = programText + " ended or stayed silent before it showed its first frame";
        return std::nullopt;
    }
    if (!stopped || peakMiB == 0) {
        *error = programText + " ended before its peak memory could be read";
        return std::nullopt;
    }
    StartFigures figures;
    figures.seconds = std::chrono::duration<double>(end - start - asked).count();
    figures.peakMiB = peakMiB;
    figures.processorSeconds = processorSeconds;
    return figures;
}

// The sample scene saved as a project by the program itself, with its textures beside it.
std::optional<std::string> SampleProject(std::string* error) {
    static std::optional<std::string> made;
    if (made) {
        return made;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "zenor_bench_project";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path samples = std::filesystem::path(ZR_SOURCE_DIR) / "samples";
    for (const char* name : {"courtyard.3ds", "TILES.PNG", "BRICKS.PNG"}) {
        std::filesystem::copy_file(samples / name, folder / name);
    }
    const std::filesystem::path project = folder / "courtyard.rtr";
    // A save that hangs (a dialog nobody answers, say) fails the row instead of holding the run.
    std::string command = "timeout 300 " + BuiltProgram("zenor_make_project").string() + " " +
                          (folder / "courtyard.3ds").string() + " " + project.string();
    for (const std::string& entry : HomeEnvironment()) {
        command = entry + " " + command;
    }
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0 ||
        !std::filesystem::exists(project)) {
        *error = "the sample scene could not be saved as a project";
        return std::nullopt;
    }
    made = project.string();
    return made;
}

// A scene that is started, and what its start may cost beside the floor's.
struct Scene {
    const char* name;
    int meshes =
        0;  // a grid file of this many meshes of `cells` x `cells` quads; none: the project
    int cells = 0;
    double timeGoal = 0;    // at most this many times the floor's time
    double memoryGoal = 0;  // at most this many times the floor's peak; 0: no goal
};

constexpr Scene kScenes[] = {
    {"project", 0, 0, 1.5, 1.4},
    {"grid100k", 49, 32, 2.0, 1.6},
    {"grid1M", 49, 101, 3.5, 2.2},
    {"grid10M", 490, 101, 16.0, 0},
};
// Each further million triangles beyond the million-triangle grid (`grid1M`) may add this much
// at most.
constexpr double kMiBPerFurtherMillionGoal = 50;
constexpr std::int64_t kMillionGridTriangles = bench::GridTriangles(49, 101);

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median peaks of the grids started so far in this run, by their triangles.
std::map<std::int64_t, double>& GridPeaks() {
    static std::map<std::int64_t, double> peaks;
    return peaks;
}

// Settles the home: the program's first start (with the sample scene, whose project is saved
// already) makes its database and settings and the floor's first start fills the file cache
// with Qt's libraries; neither is counted.
bool SettleHome(std::string* error) {
    static bool settled = false;
    if (!settled) {
        const auto project = SampleProject(error);
        if (!project) {
            return false;
        }
        const std::string model =
            (std::filesystem::path(*project).parent_path() / "courtyard.3ds").string();
        settled = Start(BuiltProgram("zenor_floor"), {}, false, error) &&
                  Start(BuiltProgram("zenor"), {model}, true, error);
    }
    return settled;
}

void BM_StartToScreen(benchmark::State& state, const Scene& scene) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no X display to start the program on");
        return;
    }
    std::string error;
    std::string file;
    if (scene.meshes == 0) {
        const auto project = SampleProject(&error);
        if (!project) {
            state.SkipWithError(error.c_str());
            return;
        }
        file = *project;
    } else {
        file = bench::GridFile3ds(scene.meshes, scene.cells);
    }
    if (!SettleHome(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> floorSeconds, programSeconds, floorPeaks, programPeaks;
    std::vector<double> floorProcessor, programProcessor;
    // ZR_START_BESIDE names another build of the program (an earlier one, say), started in the
    // same turns, so that a change is measured against what came before in one run.
    const char* beside = std::getenv("ZR_START_BESIDE");
    std::vector<double> besideSeconds, besidePeaks, besideProcessor;
    for (auto _ : state) {
        // Floor and program in turns, so that both see the machine as it is.
        const auto floor = Start(BuiltProgram("zenor_floor"), {}, false, &error);
        const auto program =
            floor ? Start(BuiltProgram("zenor"), {file}, scene.meshes != 0, &error) : std::nullopt;
        if (!program) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (beside != nullptr) {
            const auto other = Start(beside, {file}, scene.meshes != 0, &error);
            if (!other) {
                state.SkipWithError(error.c_str());
                return;
            }
            besideSeconds.push_back(other->seconds);
            besidePeaks.push_back(other->peakMiB);
            besideProcessor.push_back(other->processorSeconds);
        }
        state.SetIterationTime(program->seconds);
        floorSeconds.push_back(floor->seconds);
        programSeconds.push_back(program->seconds);
        floorPeaks.push_back(floor->peakMiB);
        programPeaks.push_back(program->peakMiB);
        floorProcessor.push_back(floor->processorSeconds);
        programProcessor.push_back(program->processorSeconds);
    }
    const double floorTime = Median(floorSeconds);
    const double programTime = Median(programSeconds);
    const double floorPeak = Median(floorPeaks);
    const double programPeak = Median(programPeaks);
    state.counters["floor_ms"] = floorTime * 1000;
    state.counters["program_ms"] = programTime * 1000;
    state.counters["time_x"] = programTime / floorTime;
    state.counters["time_goal_x"] = scene.timeGoal;
    // Processor time moves less with the machine's other work than the time on the clock.
    state.counters["floor_cpu_ms"] = Median(floorProcessor) * 1000;
    state.counters["program_cpu_ms"] = Median(programProcessor) * 1000;
    state.counters["floor_MiB"] = floorPeak;
    state.counters["peak_MiB"] = programPeak;
    state.counters["memory_x"] = programPeak / floorPeak;
    if (beside != nullptr) {
        state.counters["beside_ms"] = Median(besideSeconds) * 1000;
        state.counters["beside_MiB"] = Median(besidePeaks);
        state.counters["beside_cpu_ms"] = Median(besideProcessor) * 1000;
        state.counters["beside_time_x"] = Median(besideSeconds) / floorTime;
        state.counters["beside_memory_x"] = Median(besidePeaks) / floorPeak;
    }
    if (scene.memoryGoal > 0) {
        state.counters["memory_goal_x"] = scene.memoryGoal;
    }
    if (scene.meshes != 0) {
        const std::int64_t triangles = bench::GridTriangles(scene.meshes, scene.cells);
        auto& peaks = GridPeaks();
        peaks[triangles] = programPeak;
        // Against the million-triangle grid of this run, as the goal is put; a run without
        // that row has no such counter (another grid's would give another figure).
        const auto million = peaks.find(kMillionGridTriangles);
        if (triangles > kMillionGridTriangles && million != peaks.end()) {
            state.counters["MiB_per_further_M"] =
                (programPeak - million->second) /
                (static_cast<double>(triangles - kMillionGridTriangles) / 1e6);
            state.counters["MiB_per_further_M_goal"] = kMiBPerFurtherMillionGoal;
        }
    }
}

// Five starts of each, the medians reported.
const bool kRegistered = [] {
    for (const Scene& scene : kScenes) {
        benchmark::RegisterBenchmark((std::string("BM_StartToScreen_Zenor/") + scene.name).c_str(),
                                     BM_StartToScreen, scene)
            ->Iterations(5)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
