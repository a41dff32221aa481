#pragma once
// WAV files built in memory: a format chunk, any chunks the test adds, and the samples.

#include <cstdint>
#include <string>
#include <vector>

namespace dbui::testing {

struct WaveChunk {
    std::string id;
    std::vector<std::uint8_t> bytes;
};

inline void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

inline std::vector<std::uint8_t> FormatChunk(std::uint16_t tag, std::uint16_t channels,
                                             std::uint32_t rate, std::uint16_t bits) {
    std::vector<std::uint8_t> f;
    PutU16(f, tag);
    PutU16(f, channels);
    PutU32(f, rate);
    PutU32(f, rate * channels * bits / 8);
    PutU16(f, channels * bits / 8);
    PutU16(f, bits);
    return f;
}

// "RIFF" size "WAVE", then the chunks in order, each padded to an even size.
inline std::vector<std::uint8_t> WaveFile(const std::vector<WaveChunk>& chunks) {
    std::vector<std::uint8_t> body{'W', 'A', 'V', 'E'};
    for (const WaveChunk& chunk : chunks) {
        body.insert(body.end(), chunk.id.begin(), chunk.id.end());
        PutU32(body, static_cast<std::uint32_t>(chunk.bytes.size()));
        body.insert(body.end(), chunk.bytes.begin(), chunk.bytes.end());
        if (chunk.bytes.size() % 2 != 0) {
            body.push_back(0);
        }
    }
    std::vector<std::uint8_t> file{'R', 'I', 'F', 'F'};
    PutU32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// A mono 16-bit sound at 22050 Hz with the given samples and a LIST chunk before them.
inline std::vector<std::uint8_t> SmallWave(const std::vector<std::uint8_t>& samples) {
    return WaveFile({{"fmt ", FormatChunk(1, 1, 22050, 16)},
                     {"LIST", {'I', 'N', 'F', 'O', 'x'}},
                     {"data", samples}});
}

}  // namespace dbui::testing
