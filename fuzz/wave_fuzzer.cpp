// Sounds stored in the libraries: any bytes read as a WAV file give a sound or a reason, and a
// sound's samples are never more than the bytes it came from.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "dbui/wave_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    dbui::WaveSound sound;
    std::string error;
    if (dbui::ParseWave(std::span<const std::uint8_t>(data, size), sound, &error)) {
        if (sound.samples.size() > size) {
            std::abort();
        }
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
