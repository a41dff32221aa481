#include "database/p3d/texture_record.h"

#include <cmath>

#include "platform/base/byte_reader.h"
#include "platform/base/text_encoding.h"
#include "platform/image/codec.h"
#include "platform/image/jpeg2000.h"

namespace database::p3d {

std::optional<TextureRecord> DecodeTextureRecord(std::span<const std::uint8_t> data,
                                                 bool withFlags) {
    base::ByteReader in(data);
    TextureRecord record;
    if (withFlags) {
        record.flags = in.U32();
    }
    const std::uint32_t nameLength = in.U32();
    if (!in.ok() || nameLength == 0 || !in.CanRead(nameLength)) {
        return std::nullopt;
    }
    base::ByteReader name = in.Sub(nameLength);
    const std::string stored = name.CString();
    if (!name.ok()) {
        return std::nullopt;
    }
    record.name = base::DecodeStoredText(stored);
    record.image = in.Bytes(in.remaining());
    return record;
}

namespace {

std::optional<std::vector<std::uint8_t>> EncodeJpeg2000For(const TextureImageSource& source,
                                                           float quality) {
    const image::Bitmap& bitmap = *source.bitmap;
    image::Jpeg2000Encoding lossless = image::Jpeg2000Encoding::Lossless();
    lossless.withAlpha = source.hasTransparentPixels;
    auto exact = image::EncodeJpeg2000(bitmap, lossless);
    if (!exact) {
        return std::nullopt;
    }
    if (quality >= 1.0f) {
        return std::move(*exact);
    }
    // The lossy rate is the quality applied to what the exact stream needed.
    const double rawSize = double(bitmap.width) * bitmap.height * 3;
    const float rate = static_cast<float>(double(exact->size()) / rawSize * quality);
    auto lossy = image::EncodeJpeg2000(bitmap, image::Jpeg2000Encoding::Lossy(rate));
    if (!lossy) {
        return std::nullopt;
    }
    return std::move(*lossy);
}

}  // namespace

std::vector<std::uint8_t> ChooseTextureImage(const TextureImageSource& source, float quality) {
    std::vector<std::uint8_t> choice;
    const bool lossless = quality >= 1.0f;
    if (source.bitmap && !source.bitmap->empty()) {
        if (auto png = image::Encode(*source.bitmap, image::ImageFormat::Png)) {
            choice = std::move(*png);
        }
        const bool bigEnough = source.bitmap->width >= kSmallestJpeg2000Side &&
                               source.bitmap->height >= kSmallestJpeg2000Side;
        const bool lossyBarred = source.hasTransparentPixels || source.itemTableTexture;
        if (bigEnough && (lossless || !lossyBarred)) {
            if (auto j2k = EncodeJpeg2000For(source, quality)) {
                const double size = double(j2k->size());
                const bool smaller =
                    choice.empty() || (lossless ? size < double(choice.size())
                                                : size * 1.125 < double(choice.size()));
                if (smaller) {
                    choice = std::move(*j2k);
                }
            }
        }
    }
    if (source.sourceFile && !source.sourceFile->empty() &&
        (choice.empty() || double(source.sourceFile->size()) <= 1.125 * double(choice.size()))) {
        choice.assign(source.sourceFile->begin(), source.sourceFile->end());
    }
    return choice;
}

void EncodeTextureRecord(base::ByteWriter& out, std::uint32_t flags, const std::string& name,
                         std::span<const std::uint8_t> image) {
    const std::string stored = base::EncodeStoredText(name);
    out.U32(flags);
    out.U32(static_cast<std::uint32_t>(stored.size() + 1));
    out.CString(stored);
    out.Bytes(image);
}

}  // namespace database::p3d
