#pragma once
// A WAV file read into its output format and its sample bytes.
//
// The file must be a RIFF "WAVE" whose first chunk is a format chunk of at least 16 bytes;
// the samples are the bytes of the "data" chunk, wherever it stands among the chunks. A "data"
// chunk that claims more than the file holds is cut to what is there. Anything else (a short
// blob, other marks, no data chunk) is refused with a reason.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dbui {

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatFloat = 3;

struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    // Worked out from the fields above, never taken from the file.
    std::uint16_t BlockAlign() const {
        return static_cast<std::uint16_t>(bitsPerSample / 8 * channels);
    }
    std::uint32_t BytesPerSecond() const { return BlockAlign() * sampleRate; }
    bool operator==(const WaveFormat&) const = default;
};

struct WaveSound {
    WaveFormat format;
    std::vector<std::uint8_t> samples;
};

// False with a reason in `error` when the bytes are not a WAV file that can be played.
bool ParseWave(std::span<const std::uint8_t> bytes, WaveSound& sound, std::string* error);

}  // namespace dbui
