#include "database/p3d/texture_exchange.h"

#include "engine/resources/texture.h"
#include "engine/zv_api.h"
#include "engine_client/loaded_part_names.h"
#include "platform/image/jpeg2000.h"

namespace database::p3d {

namespace {

Texture_* CreateFromJpeg2000(const TextureRecord& record) {
    auto decoded = image::DecodeJpeg2000(record.image);
    if (!decoded || (decoded->info.components != 3 && decoded->info.components != 4)) {
        return nullptr;
    }
    Texture_* texture = nullptr;
    if (ZVCreateTextureFromBitmap(&decoded->image.bitmap, nullptr, &texture, record.name.c_str()) !=
        base::kOk) {
        return nullptr;
    }
    return texture;
}

}  // namespace

Texture_* CreateTextureFromRecord(const TextureRecord& record) {
    Texture_* texture = nullptr;
    // A texture known by name beats the embedded bytes, so a user's edited file is picked up.
    if (ZVCreateTextureFromFile(record.name.c_str(), nullptr, &texture) != base::kOk) {
        texture = nullptr;
        if (!record.image.empty() &&
            ZVCreateTextureFromMemory(record.image.data(),
                                      static_cast<std::uint32_t>(record.image.size()), nullptr,
                                      &texture, record.name.c_str()) != base::kOk) {
            texture = CreateFromJpeg2000(record);
        }
    }
    if (texture && (record.flags & kTextureWriteProtected)) {
        ZVSetTextureWriteProtect(texture, 1);
    }
    return texture;
}

namespace {

// The bytes of the file the texture was loaded from: those the engine kept, else the caller's.
std::optional<std::vector<std::uint8_t>> SourceBytes(Texture_* texture,
                                                     const TextureWriteOptions& options) {
    std::uint8_t flipped = 0;
    ZVGetTextureFlag(texture, &flipped);
    if (flipped) {
        return std::nullopt;  // the pixels no longer match the file
    }
    std::uint32_t size = 0;
    const std::uint8_t* data = nullptr;
    ZVGetLoadedPartData(texture, &size, &data, nullptr);
    if (data && size != 0) {
        return std::vector<std::uint8_t>(data, data + size);
    }
    if (!options.readSource) {
        return std::nullopt;
    }
    const auto names = zoruvis::GetLoadedPartNames(texture);
    if (!names || names->ResolvedOrRequested().empty()) {
        return std::nullopt;
    }
    return options.readSource(names->ResolvedOrRequested());
}

}  // namespace

std::optional<std::vector<std::uint8_t>> TextureRecordFromEngine(
    Texture_* texture, const std::string& storedName, bool itemTableTexture,
    const TextureWriteOptions& options) {
    image::Bitmap bitmap;
    if (ZVGetTextureImage(texture, &bitmap) != base::kOk) {
        bitmap = {};
    }
    TextureImageSource source;
    source.bitmap = &bitmap;
    source.itemTableTexture = itemTableTexture;
    source.hasTransparentPixels =
        std::any_of(bitmap.pixels.begin(), bitmap.pixels.end(),
                    [](image::Argb pixel) { return image::AlphaOf(pixel) != 255; });
    auto sourceFile = SourceBytes(texture, options);
    if (sourceFile) {
        source.sourceFile = std::span<const std::uint8_t>(*sourceFile);
    }
    const std::vector<std::uint8_t> image = ChooseTextureImage(source, options.quality);

    std::uint8_t writeProtected = 0;
    ZVGetTextureWriteProtect(texture, &writeProtected);
    base::ByteWriter out;
    EncodeTextureRecord(out, writeProtected ? kTextureWriteProtected : 0, storedName, image);

    const auto width = static_cast<std::uint32_t>(std::max(bitmap.width, 0));
    const auto height = static_cast<std::uint32_t>(std::max(bitmap.height, 0));
    const auto size = static_cast<std::uint32_t>(out.size());
    const bool oversize = width > options.limits.maxWidth || height > options.limits.maxHeight ||
                          size > options.limits.maxRecordBytes;
    if (oversize && options.confirmOversize &&
        !options.confirmOversize(storedName, width, height, size)) {
        return std::nullopt;
    }
    return out.Take();
}

}  // namespace database::p3d
