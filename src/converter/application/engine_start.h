#pragma once
// Starting and stopping the rendering engine for the application, with a reason the user can
// read when it cannot start.

#include <cstdint>
#include <optional>
#include <string>

namespace converter {

// Starts the engine with the anti-aliasing value in the first field of its start block. The
// engine counts its starts; every call must be matched by StopEngine, also after a failure.
// Answers nothing when the engine runs, else the reason (from the string resources) why it
// could not open the graphics driver or a device.
std::optional<std::string> StartEngine(std::uint32_t antialiasing);
void StopEngine();

}  // namespace converter
