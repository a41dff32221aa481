#include "persistence/image_codecs.h"

#include <algorithm>

#include "platform/base/text_encoding.h"

namespace persistence {
namespace {

base::Guid Id(std::string_view text) {
    return *base::Guid::Parse(text);
}

ImageCodecInfo Entry(std::string_view clsid, std::string_view formatId, std::string name,
                     std::string extensions, std::string mime, image::ImageFormat format) {
    ImageCodecInfo info;
    info.clsid = Id(clsid);
    info.formatId = Id(formatId);
    info.codecName = name;
    info.formatDescription = std::move(name);
    info.filenameExtension = std::move(extensions);
    info.mimeType = std::move(mime);
    info.format = format;
    return info;
}

constexpr std::string_view kTiffFormat = "{B96B3CB0-0728-11D3-9D7B-0000F81EF32E}";

// The codecs of the image layer, in the order the system lists its own.
std::vector<ImageCodecInfo> BuiltInCodecs(CodecDirection direction) {
    using image::ImageFormat;
    std::vector<ImageCodecInfo> list = {
        Entry("{557CF400-1A04-11D3-9A73-0000F81EF32E}", "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}",
              "BMP", "*.BMP;*.DIB;*.RLE", "image/bmp", ImageFormat::Bmp),
        Entry("{557CF401-1A04-11D3-9A73-0000F81EF32E}", "{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}",
              "JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF", "image/jpeg", ImageFormat::Jpeg),
        Entry("{557CF402-1A04-11D3-9A73-0000F81EF32E}", "{B96B3CB1-0728-11D3-9D7B-0000F81EF32E}",
              "GIF", "*.GIF", "image/gif", ImageFormat::Gif),
        Entry("{557CF405-1A04-11D3-9A73-0000F81EF32E}", kTiffFormat, "TIFF", "*.TIF;*.TIFF",
              "image/tiff", ImageFormat::Tiff),
        Entry("{557CF406-1A04-11D3-9A73-0000F81EF32E}", "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}",
              "PNG", "*.PNG", "image/png", ImageFormat::Png),
    };
    if (direction == CodecDirection::Encoders) {
        // GIF is read only.
        std::erase_if(list, [](const ImageCodecInfo& e) { return e.format == ImageFormat::Gif; });
    }
    return list;
}

}  // namespace

base::Guid ImageFormatTiff() {
    return Id(kTiffFormat);
}

CzoImageCodecs::CzoImageCodecs(CodecDirection direction, std::string_view wmfName,
                               std::string_view emfName, std::uint32_t flags, bool withJpeg2000) {
    if (withJpeg2000) {
        entries_.push_back(Entry("{BF8D2ECF-A402-49C2-B3B1-DD6A10744E71}",
                                 "{BF8D2ECF-A402-49C2-B3B1-DD6A10744E71}", "JPEG2000", "*.jpg",
                                 "image/jpeg", image::ImageFormat::Jp2));
    }
    if (!wmfName.empty()) {
        entries_.push_back(Entry("{FE8FC5FA-FF67-4BCF-A018-3BE402FEB515}",
                                 "{B96B3CAD-0728-11D3-9D7B-0000F81EF32E}", std::string(wmfName),
                                 "*.wmf", "image/wmf", image::ImageFormat::Unknown));
    }
    if (!emfName.empty()) {
        entries_.push_back(Entry("{5952E40C-FF58-4589-91A7-990BCA447E50}",
                                 "{B96B3CAC-0728-11D3-9D7B-0000F81EF32E}", std::string(emfName),
                                 "*.emf", "image/emf", image::ImageFormat::Unknown));
    }
    auto builtIn = BuiltInCodecs(direction);
    if ((flags & 0xFFu) == 0) {
        const auto tiff = std::find_if(builtIn.begin(), builtIn.end(), [](const auto& e) {
            return e.formatId == ImageFormatTiff();
        });
        if (tiff != builtIn.end()) {
            builtIn.erase(tiff);
        }
    }
    entries_.insert(entries_.end(), builtIn.begin(), builtIn.end());
}

const ImageCodecInfo* CzoImageCodecs::GetCodec(std::size_t index) const {
    return index < entries_.size() ? &entries_[index] : nullptr;
}

const ImageCodecInfo* CzoImageCodecs::FindByFormatId(const base::Guid& formatId) const {
    for (const auto& entry : entries_) {
        if (entry.formatId == formatId) {
            return &entry;
        }
    }
    return nullptr;
}

const ImageCodecInfo* CzoImageCodecs::FindByClsid(const base::Guid& clsid) const {
    for (const auto& entry : entries_) {
        if (entry.clsid == clsid) {
            return &entry;
        }
    }
    return nullptr;
}

std::optional<base::Guid> CzoImageCodecs::GetClsidByMimeType(std::string_view mimeType) const {
    for (const auto& entry : entries_) {
        if (entry.mimeType == mimeType) {
            return entry.clsid;
        }
    }
    return std::nullopt;
}

std::optional<base::Guid> CzoImageCodecs::GetClsidByExtension(std::string_view extension) const {
    const std::string wanted = "*" + base::AsciiUpper(extension);
    for (const auto& entry : entries_) {
        const std::string list = base::AsciiUpper(entry.filenameExtension);
        for (std::size_t at = list.find(wanted); at != std::string::npos;
             at = list.find(wanted, at + 1)) {
            const std::size_t after = at + wanted.size();
            if (after == list.size() || list[after] == ';') {
                return entry.clsid;
            }
        }
    }
    return std::nullopt;
}

void CzoImageCodecs::GetFilterString(std::string& text) const {
    for (const auto& entry : entries_) {
        text += entry.formatDescription;
        text += '\0';
        text += entry.filenameExtension;
        text += '\0';
    }
}

void CzoImageCodecs::GetAllImagesFilter(std::string_view title, std::string& text) const {
    text += title;
    text += '\0';
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (i != 0) {
            text += ';';
        }
        text += entries_[i].filenameExtension;
    }
    text += '\0';
}

const base::Guid& GetPngDecoderClsid() {
    static const base::Guid clsid = [] {
        const CzoImageCodecs decoders(CodecDirection::Decoders, {}, {}, 1, false);
        return decoders.GetClsidByMimeType("image/png").value_or(base::Guid{});
    }();
    return clsid;
}

}  // namespace persistence
