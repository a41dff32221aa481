#pragma once
// Runs work that may crash or hang on hostile input (a third-party importer) in a forked child
// process, and hands its bytes back. The child only computes and writes; it leaves with _exit,
// so none of the parent's exit handlers or buffers run twice.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mesh {

// The bytes `work` returned, or nothing with a reason when the child could not be started,
// died, or took longer than `timeoutMs`.
std::optional<std::vector<std::uint8_t>> RunInChildProcess(
    const std::function<std::vector<std::uint8_t>()>& work, int timeoutMs, std::string* error);

}  // namespace mesh
