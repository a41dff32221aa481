#pragma once
// The image formats this program reads and writes, with the names, file extensions and MIME
// types that file dialogs and format choices show and look up.

#include <span>
#include <string_view>

#include "platform/image/codec.h"

namespace image {

struct CodecInfo {
    ImageFormat format;
    std::string_view description;  // for file dialogs
    std::string_view extensions;   // "*.EXT" patterns, upper case, separated by ";"
    std::string_view mimeType;
    bool canWrite;
};

// In a fixed order: BMP, JPEG, GIF, TIFF, PNG, Targa, JPEG-2000 box files, JPEG-2000 code streams.
std::span<const CodecInfo> ImageCodecs();

// Exact, case-sensitive comparison; null when none matches.
const CodecInfo* FindCodecByMimeType(std::string_view mimeType);
// An extension with its dot, in any case (".jpg"); only a whole pattern matches, so ".jp"
// finds nothing. Null when none matches.
const CodecInfo* FindCodecByExtension(std::string_view extension);

}  // namespace image
