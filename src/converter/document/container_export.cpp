#include "converter/document/container_export.h"

#include <algorithm>
#include <set>

#include "platform/base/file.h"
#include "platform/base/format.h"
#include "platform/base/text_encoding.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

// The extensions of the object files a folder conversion takes; containers are not converted
// again.
bool IsConvertibleObjectFile(const std::filesystem::path& path) {
    static const std::set<std::string> kExtensions = {".c3d", ".x",    ".lmo", ".zco",
                                                      ".k4v", ".sp3d", ".3ds", ".prj"};
    return kExtensions.count(base::AsciiLower(path.extension().string())) != 0;
}

bool SamePath(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    if (std::filesystem::exists(a, ec) && std::filesystem::exists(b, ec)) {
        return std::filesystem::equivalent(a, b, ec);
    }
    return std::filesystem::absolute(a, ec).lexically_normal() ==
           std::filesystem::absolute(b, ec).lexically_normal();
}

}  // namespace

bool ConvertSingleObject(const std::filesystem::path& source, const std::filesystem::path& target,
                         std::vector<std::string>& failures, const ProgressCallback& progress,
                         const database::p3d::WriteParams* settings) {
    if (SamePath(source, target)) {
        failures.push_back(
            base::Format(ui::LoadString(res::str::ConvSkippedOwnTarget), source.string()));
        return false;
    }
    CLoadedObjectSet objects;
    std::string error;
    // While the file is read the progress stays at its start, and the window paints on.
    mesh::ChildWaitHook keepWaiting;
    if (progress) {
        keepWaiting = [&progress] { return progress(0, 0); };  // busy: reading tells no share
    }
    if (!LoadObjectFile(source, objects, &error, keepWaiting)) {
        failures.push_back(error);
        return false;
    }
    if (!ExportObjectFile(objects, target, nullptr, progress, &error, nullptr, settings)) {
        failures.push_back(error);
        return false;
    }
    return true;
}

bool ConvertDirectory(const std::filesystem::path& source, const std::filesystem::path& target,
                      const DirectoryFlags& flags, std::vector<std::string>& failures,
                      const ProgressCallback& progress, const database::p3d::WriteParams* settings,
                      DirectoryConversion* outcome, const ConvertingFile& onFile) {
    DirectoryConversion ignored;
    DirectoryConversion& result = outcome != nullptr ? *outcome : ignored;
    result = {};
    std::error_code ec;
    if (!std::filesystem::is_directory(source, ec)) {
        failures.push_back(OpenFailureMessage(
            source, base::FileUnreadableReason(source).value_or("it is not a folder")));
        return false;
    }
    // The files first, so that progress has a total and containers written on the way are not
    // visited.
    std::vector<std::filesystem::path> files;
    const auto collect = [&](const std::filesystem::directory_entry& entry) {
        if (entry.is_regular_file(ec) && IsConvertibleObjectFile(entry.path())) {
            files.push_back(entry.path());
        }
    };
    if (flags.recurseSubdirectories) {
        for (auto it = std::filesystem::recursive_directory_iterator(
                 source, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            collect(*it);
        }
    } else {
        for (const auto& entry : std::filesystem::directory_iterator(source, ec)) {
            collect(entry);
        }
    }
    std::sort(files.begin(), files.end());
    result.objectFiles = files.size();
    // Each file's own steps move the bar within the file's share of the batch.
    const auto step = [&](std::size_t i, std::uint64_t done, std::uint64_t total) {
        if (!progress) {
            return true;
        }
        constexpr std::uint64_t kStepsPerFile = 1000;
        const std::uint64_t within = total == 0 ? 0 : std::min(done, total) * kStepsPerFile / total;
        result.cancelled =
            !progress(i * kStepsPerFile + within, files.size() * kStepsPerFile) || result.cancelled;
        return !result.cancelled;
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!step(i, 0, 1)) {
            return false;
        }
        const std::filesystem::path relative = files[i].lexically_relative(source);
        const std::filesystem::path output = MakeE3DFileName(target / relative);
        if (SamePath(files[i], output)) {
            failures.push_back(
                base::Format(ui::LoadString(res::str::ConvSkippedOwnTarget), files[i].string()));
            continue;
        }
        if (!flags.overwriteExisting && std::filesystem::exists(output, ec)) {
            continue;
        }
        if (onFile) {
            onFile(files[i], output);
        }
        std::filesystem::create_directories(output.parent_path(), ec);
        const std::size_t failuresBefore = failures.size();
        const bool converted = ConvertSingleObject(
            files[i], output, failures,
            [&step, i](std::uint64_t done, std::uint64_t total) { return step(i, done, total); },
            settings);
        // A cancel that came as the container was being finished leaves it written.
        if (converted) {
            ++result.converted;
        }
        if (result.cancelled) {
            // What the stopped file reported is the cancel, not a fault of the file.
            failures.resize(failuresBefore);
            return false;
        }
    }
    if (progress) {
        progress(files.size(), files.size());
    }
    // Containers already there (and not to be replaced) are a success: nothing was left to do.
    return result.converted > 0 || failures.empty();
}

}  // namespace converter
