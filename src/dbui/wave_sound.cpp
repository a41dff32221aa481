#include "dbui/wave_sound.h"

#include <algorithm>

#include "platform/base/byte_reader.h"

namespace dbui {

namespace {

constexpr std::size_t kFormatChunkOffset = 12;
constexpr std::uint32_t kMinFormatChunkSize = 16;

bool Refuse(std::string* error, const char* reason) {
    if (error != nullptr) {
        *error = reason;
    }
    return false;
}

bool ReadMark(base::ByteReader& reader, const char (&mark)[5]) {
    const auto bytes = reader.Bytes(4);
    return reader.ok() && std::equal(bytes.begin(), bytes.end(), mark);
}

}  // namespace

bool ParseWave(std::span<const std::uint8_t> bytes, WaveSound& sound, std::string* error) {
    base::ByteReader reader(bytes);
    if (!ReadMark(reader, "RIFF")) {
        return Refuse(error, "the sound does not start with \"RIFF\"");
    }
    reader.U32();  // the RIFF size: the chunks below are bounded by the bytes themselves
    if (!ReadMark(reader, "WAVE") || reader.position() != kFormatChunkOffset ||
        !ReadMark(reader, "fmt ")) {
        return Refuse(error, "the sound is not a WAVE file with a format chunk");
    }
    const std::uint32_t formatSize = reader.U32();
    if (!reader.ok() || formatSize < kMinFormatChunkSize || !reader.CanRead(formatSize)) {
        return Refuse(error, "the sound's format chunk is too short");
    }
    const std::size_t formatEnd = reader.position() + formatSize;
    WaveFormat format;
    format.formatTag = reader.U16();
    format.channels = reader.U16();
    format.sampleRate = reader.U32();
    reader.Skip(6);  // byte rate and block alignment, which follow from the rest
    format.bitsPerSample = reader.U16();
    // Chunks are padded to an even size.
    if (!reader.Seek(formatEnd + (formatSize & 1u)) && !reader.Seek(formatEnd)) {
        return Refuse(error, "the sound's format chunk is too short");
    }
    while (reader.remaining() >= 8) {
        const auto id = reader.Bytes(4);
        const std::uint32_t size = reader.U32();
        const bool isData = std::equal(id.begin(), id.end(), "data");
        if (isData) {
            const std::size_t count = std::min<std::size_t>(size, reader.remaining());
            if (count == 0 || format.channels == 0 || format.sampleRate == 0 ||
                format.BlockAlign() == 0) {
                return Refuse(error, "the sound holds no samples");
            }
            const auto samples = reader.Bytes(count);
            sound.format = format;
            sound.samples.assign(samples.begin(), samples.end());
            return true;
        }
        const std::uint64_t skip = std::uint64_t{size} + (size & 1u);
        if (skip > reader.remaining()) {
            break;
        }
        reader.Skip(static_cast<std::size_t>(skip));
    }
    return Refuse(error, "the sound has no \"data\" chunk");
}

}  // namespace dbui
