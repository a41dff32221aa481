#pragma once
// WAV files built in memory: a format chunk, any chunks the test adds, and the samples.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/byte_writer.h"

namespace dbui::testing {

struct WaveChunk {
    std::string id;
    std::vector<std::uint8_t> bytes;
};

inline std::vector<std::uint8_t> FormatChunk(std::uint16_t tag, std::uint16_t channels,
                                             std::uint32_t rate, std::uint16_t bits) {
    base::ByteWriter f;
    f.U16(tag);
    f.U16(channels);
    f.U32(rate);
    f.U32(rate * channels * bits / 8);
    f.U16(static_cast<std::uint16_t>(channels * bits / 8));
    f.U16(bits);
    return f.Take();
}

// "RIFF" size "WAVE", then the chunks in order, each padded to an even size.
inline std::vector<std::uint8_t> WaveFile(const std::vector<WaveChunk>& chunks) {
    base::ByteWriter body;
    body.Bytes("WAVE", 4);
    for (const WaveChunk& chunk : chunks) {
        body.Bytes(chunk.id.data(), chunk.id.size());
        body.U32(static_cast<std::uint32_t>(chunk.bytes.size()));
        body.Bytes(chunk.bytes);
        body.Zeros(chunk.bytes.size() % 2);
    }
    base::ByteWriter file;
    file.Bytes("RIFF", 4);
    file.U32(static_cast<std::uint32_t>(body.size()));
    file.Bytes(body.bytes());
    return file.Take();
}

// A mono 16-bit sound at 22050 Hz with the given samples and a LIST chunk before them.
inline std::vector<std::uint8_t> SmallWave(const std::vector<std::uint8_t>& samples) {
    return WaveFile({{"fmt ", FormatChunk(1, 1, 22050, 16)},
                     {"LIST", {'I', 'N', 'F', 'O', 'x'}},
                     {"data", samples}});
}

}  // namespace dbui::testing
