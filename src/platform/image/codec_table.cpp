#include "platform/image/codec_table.h"

#include <cctype>
#include <string>

namespace image {
namespace {

constexpr CodecInfo kCodecs[] = {
    {ImageFormat::Bmp, "Windows Bitmap", "*.BMP;*.DIB;*.RLE", "image/bmp", true},
    {ImageFormat::Jpeg, "JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF", "image/jpeg", true},
    {ImageFormat::Gif, "GIF", "*.GIF", "image/gif", false},
    {ImageFormat::Tiff, "TIFF", "*.TIF;*.TIFF", "image/tiff", true},
    {ImageFormat::Png, "PNG", "*.PNG", "image/png", true},
    {ImageFormat::Tga, "Targa", "*.TGA;*.TPIC", "image/x-targa", true},
    {ImageFormat::Jp2, "JPEG-2000", "*.JP2", "image/jp2", true},
    {ImageFormat::Jpeg2000CodeStream, "JPEG-2000 code stream", "*.J2K;*.J2C;*.JPC",
     "image/x-jpeg2000-codestream", true},
};

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

std::span<const CodecInfo> ImageCodecs() {
    return kCodecs;
}

const CodecInfo* FindCodecByMimeType(std::string_view mimeType) {
    for (const CodecInfo& codec : kCodecs) {
        if (codec.mimeType == mimeType) {
            return &codec;
        }
    }
    return nullptr;
}

const CodecInfo* FindCodecByExtension(std::string_view extension) {
    if (extension.size() < 2 || extension.front() != '.') {
        return nullptr;
    }
    const std::string pattern = "*" + Upper(extension);
    for (const CodecInfo& codec : kCodecs) {
        std::string_view list = codec.extensions;
        while (!list.empty()) {
            const std::size_t end = list.find(';');
            if (list.substr(0, end) == pattern) {
                return &codec;
            }
            list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
        }
    }
    return nullptr;
}

}  // namespace image
