#include "engine/resources/texture_sources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/engine_root.h"
#include "engine/resources/texel_formats.h"
#include "platform/base/byte_reader.h"
#include "platform/gfx/device.h"
#include "platform/image/codec.h"
#include "platform/image/transform.h"

namespace {

constexpr int kFlareIds[] = {200, 201, 202};
constexpr int kGlowIds[] = {203, 204, 205, 206};
constexpr std::size_t kBmpBitCountOffset = 28;
constexpr std::size_t kBmpInfoHeaderEnd = 54;

const TextureLoadParams& ParamsOrDefault(const TextureLoadParams* params) {
    static const TextureLoadParams defaults;
    return params != nullptr ? *params : defaults;
}

gfx::Device* MainDevice() {
    AllGlobals_* root = CurrentRoot();
    return root != nullptr ? root->devices().mainGfxDevice() : nullptr;
}

gfx::Format TextureFormat(std::uint32_t requested) {
    const auto format = static_cast<gfx::Format>(requested);
    return ColourTexelBytes(format) != 0 ? format : gfx::Format::A8R8G8B8;
}

// Halves a level with a 2 x 2 box (edges repeat for odd sizes).
image::Bitmap HalveBox(const image::Bitmap& level) {
    const int width = std::max(1, level.width / 2);
    const int height = std::max(1, level.height / 2);
    image::Bitmap out(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t sums[4] = {};
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const image::Argb c = level.at(std::min(2 * x + dx, level.width - 1),
                                                   std::min(2 * y + dy, level.height - 1));
                    sums[0] += image::AlphaOf(c);
                    sums[1] += image::RedOf(c);
                    sums[2] += image::GreenOf(c);
                    sums[3] += image::BlueOf(c);
                }
            }
            out.at(x, y) = image::MakeArgb(
                static_cast<std::uint8_t>(sums[0] / 4), static_cast<std::uint8_t>(sums[1] / 4),
                static_cast<std::uint8_t>(sums[2] / 4), static_cast<std::uint8_t>(sums[3] / 4));
        }
    }
    return out;
}

base::HResult WriteLevel(gfx::Texture& texture, std::uint32_t level, const image::Bitmap& bitmap,
                         gfx::Format format) {
    gfx::LockedRect locked;
    const base::HResult locking = texture.LockRect(level, &locked);
    if (locking < 0) {
        return locking;
    }
    const std::uint32_t texelBytes = ColourTexelBytes(format);
    for (int y = 0; y < bitmap.height; ++y) {
        auto* row =
            static_cast<std::uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch;
        for (int x = 0; x < bitmap.width; ++x) {
            WriteTexel(format, bitmap.at(x, y), row + static_cast<std::size_t>(x) * texelBytes);
        }
    }
    return texture.UnlockRect(level);
}

// A texture of the bitmap's size with its mip chain, in the requested format.
base::HResult MakeTexture(gfx::Device* device, const image::Bitmap& bitmap, std::uint32_t mipLevels,
                          std::uint32_t requestedFormat, std::shared_ptr<gfx::Texture>* out) {
    if (device == nullptr) {
        return base::kFail;
    }
    if (bitmap.empty()) {
        return base::kInvalidArg;
    }
    const gfx::Format format = TextureFormat(requestedFormat);
    std::shared_ptr<gfx::Texture> texture;
    const base::HResult created = device->CreateTexture(
        static_cast<std::uint32_t>(bitmap.width), static_cast<std::uint32_t>(bitmap.height),
        mipLevels, 0, format, gfx::Pool::Managed, &texture);
    if (created < 0) {
        return created;
    }
    image::Bitmap level = bitmap;
    for (std::uint32_t i = 0; i < texture->LevelCount(); ++i) {
        if (i > 0) {
            level = HalveBox(level);
        }
        const base::HResult written = WriteLevel(*texture, i, level, format);
        if (written < 0) {
            return written;
        }
    }
    *out = std::move(texture);
    return base::kOk;
}

// Reduces an image to the device's largest texture.
image::Bitmap FitToDevice(const image::Bitmap& bitmap) {
    AllGlobals_* root = CurrentRoot();
    if (root == nullptr) {
        return bitmap;
    }
    const auto maxWidth = static_cast<int>(root->devices().maxTextureWidth());
    const auto maxHeight = static_cast<int>(root->devices().maxTextureHeight());
    const int width = maxWidth > 0 ? std::min(bitmap.width, maxWidth) : bitmap.width;
    const int height = maxHeight > 0 ? std::min(bitmap.height, maxHeight) : bitmap.height;
    if (width == bitmap.width && height == bitmap.height) {
        return bitmap;
    }
    return image::Resize(bitmap, width, height);
}

// W x H pixels of the image (0 = its own size), kept within the image, colour-keyed pixels
// marked.
image::Bitmap CropAndKey(const image::Bitmap& source, const TextureLoadParams& params, bool flip) {
    const int width = params.width != 0 ? static_cast<int>(params.width) : source.width;
    const int height = params.height != 0 ? static_cast<int>(params.height) : source.height;
    image::Bitmap out(std::min(width, source.width), std::min(height, source.height));
    for (int y = 0; y < out.height; ++y) {
        const int sourceRow = flip ? out.height - 1 - y : y;
        for (int x = 0; x < out.width; ++x) {
            image::Argb pixel = source.at(x, sourceRow);
            // A key of 0 keys nothing, as the pipeline's own key of 0 does.
            if (params.colourKey != 0 && pixel == params.colourKey) {
                pixel = (pixel & 0x00FFFFFFu) | (image::Argb{kColourKeyedAlpha} << 24);
            }
            out.at(x, y) = pixel;
        }
    }
    return out;
}

// Bitmap file bytes whose pixels are 8-bit palette indices: those a caller may have flipped.
bool IsEightBitBmp(std::span<const std::uint8_t> bytes) {
    if (bytes.size() <= kBmpInfoHeaderEnd || bytes[0] != 'B' || bytes[1] != 'M') {
        return false;
    }
    base::ByteReader reader(bytes);
    reader.Seek(kBmpBitCountOffset);
    return reader.U16() == 8;
}

void LoadAlternatives(Texture_* texture, std::string_view name,
                      base::HResult (*make)(const LoaderAlternativeStruct_TYP&, Texture_**,
                                            const void*),
                      const void* context) {
    AllGlobals_* root = CurrentRoot();
    std::vector<LoaderAlternativeStruct_TYP> entries;
    if (root == nullptr || root->loaders().LoadWithLoader(kKindTexture, name, entries) != 0) {
        return;
    }
    for (const LoaderAlternativeStruct_TYP& entry : entries) {
        Texture_* alternative = nullptr;
        if (make(entry, &alternative, context) >= 0 && alternative != nullptr) {
            texture->alternatives.emplace_back(alternative, entry.value);
        }
    }
}

// The texture already made from a block, with the reference the lookup took.
Texture_* PartOfBlock(LoadedDataStruct_TYP* block) {
    return block != nullptr ? static_cast<Texture_*>(block->part) : nullptr;
}

}  // namespace

PipelineResult BitmapToTexture(gfx::Device* device, const image::Bitmap& bitmap,
                               const TextureLoadParams& params, bool flip) {
    PipelineResult out;
    out.info = {static_cast<std::uint32_t>(bitmap.width),
                static_cast<std::uint32_t>(bitmap.height)};
    const image::Bitmap keyed = CropAndKey(FitToDevice(bitmap), params, flip);
    out.result = MakeTexture(device, keyed, params.mipLevels, params.format, &out.texture);
    return out;
}

PipelineResult DecodeImageToTexture(gfx::Device* device, std::span<const std::uint8_t> bytes,
                                    const TextureLoadParams& params, bool flip, float* dpiX,
                                    float* dpiY) {
    auto decoded = image::Decode(bytes);
    if (!decoded) {
        return {};
    }
    if (dpiX != nullptr) {
        *dpiX = decoded->dpiX;
    }
    if (dpiY != nullptr) {
        *dpiY = decoded->dpiY;
    }
    return BitmapToTexture(device, decoded->bitmap, params, flip);
}

base::HResult CreateTextureFromFile(std::string_view name, const TextureLoadParams* params,
                                    Texture_** out, bool withAlternatives) {
    *out = nullptr;
    AllGlobals_* root = CurrentRoot();
    if (root == nullptr || name == " ") {
        return base::kFail;
    }
    LoadedDataStruct_TYP* block = nullptr;
    if (root->loaders().LoadFile(kKindTexture, name, &block) != 0 || block == nullptr) {
        return base::kFail;
    }
    if (Texture_* known = PartOfBlock(block)) {
        *out = known;
        return base::kOk;
    }
    float dpiX = 0;
    float dpiY = 0;
    PipelineResult made =
        DecodeImageToTexture(MainDevice(), {block->data, block->data ? block->size : 0},
                             ParamsOrDefault(params), false, &dpiX, &dpiY);
    if (made.result < 0) {
        root->loaders().ReleaseLoadedData(block);
        return made.result;
    }
    auto* texture = new Texture_(block, made.texture, made.info, dpiX, dpiY, false);
    if (withAlternatives) {
        LoadAlternatives(
            texture, name,
            [](const LoaderAlternativeStruct_TYP& entry, Texture_** alternative,
               const void* context) {
                return CreateTextureFromFile(
                    entry.name, static_cast<const TextureLoadParams*>(context), alternative, false);
            },
            params);
    }
    *out = texture;
    return base::kOk;
}

base::HResult CreateTextureFromMemory(std::span<const std::uint8_t> bytes,
                                      const TextureLoadParams* params, Texture_** out,
                                      const char* name, bool flipEightBitBitmaps) {
    *out = nullptr;
    AllGlobals_* root = CurrentRoot();
    if (root == nullptr) {
        return base::kFail;
    }
    const bool flip = flipEightBitBitmaps && IsEightBitBmp(bytes);
    const TextureLoadParams& load = ParamsOrDefault(params);
    if (name == nullptr) {
        float dpiX = 0;
        float dpiY = 0;
        PipelineResult made = DecodeImageToTexture(MainDevice(), bytes, load, flip, &dpiX, &dpiY);
        if (made.result < 0) {
            return made.result;
        }
        *out = new Texture_(nullptr, made.texture, made.info, dpiX, dpiY, flip);
        return base::kOk;
    }
    LoadedDataStruct_TYP* block = nullptr;
    if (root->loaders().LoadFile(kKindTexture, name, &block) != 0 || block == nullptr) {
        block = root->loaders().CreateLoadedData(static_cast<std::uint32_t>(bytes.size()),
                                                 bytes.data(), kKindTexture, name);
    }
    if (Texture_* known = PartOfBlock(block)) {
        *out = known;
        return base::kOk;
    }
    float dpiX = 0;
    float dpiY = 0;
    PipelineResult made = DecodeImageToTexture(MainDevice(), bytes, load, flip, &dpiX, &dpiY);
    if (made.result < 0) {
        root->loaders().ReleaseLoadedData(block);
        return made.result;
    }
    auto* texture = new Texture_(block, made.texture, made.info, dpiX, dpiY, flip);
    struct Context {
        std::span<const std::uint8_t> bytes;
        const TextureLoadParams* params;
    } context{bytes, params};
    LoadAlternatives(
        texture, name,
        [](const LoaderAlternativeStruct_TYP& entry, Texture_** alternative, const void* raw) {
            const auto* c = static_cast<const Context*>(raw);
            return CreateTextureFromMemory(c->bytes, c->params, alternative, entry.name.c_str(),
                                           false);
        },
        &context);
    *out = texture;
    return base::kOk;
}

base::HResult CreateTextureFromBitmap(const image::Bitmap& bitmap, const TextureLoadParams* params,
                                      Texture_** out, const char* name) {
    *out = nullptr;
    if (CurrentRoot() == nullptr) {
        return base::kFail;
    }
    if (bitmap.empty()) {
        return base::kInvalidArg;
    }
    const TextureLoadParams& load = ParamsOrDefault(params);
    std::shared_ptr<gfx::Texture> texture;
    if (load.format == kDirectFormat) {
        image::Bitmap opaque = bitmap;
        MakeTexture(MainDevice(), opaque, 1, static_cast<std::uint32_t>(gfx::Format::X8R8G8B8),
                    &texture);
    }
    if (texture == nullptr) {
        TextureLoadParams unkeyed = load;
        unkeyed.colourKey = 0;
        unkeyed.format = load.format == kDirectFormat
                             ? static_cast<std::uint32_t>(gfx::Format::A8R8G8B8)
                             : load.format;
        // A bitmap's pixels are taken as they are: no colour key.
        PipelineResult made = BitmapToTexture(MainDevice(), bitmap, unkeyed, false);
        if (made.result < 0) {
            return made.result;
        }
        texture = made.texture;
    }
    auto* made = new Texture_(nullptr, texture,
                              TextureImageInfo{static_cast<std::uint32_t>(bitmap.width),
                                               static_cast<std::uint32_t>(bitmap.height)});
    if (name != nullptr) {
        made->SetName(name);
    }
    *out = made;
    return base::kOk;
}

base::HResult CreateTextureFromPixels(const void* pixels, const std::uint32_t* palette,
                                      std::uint32_t width, std::uint32_t height,
                                      const TextureLoadParams* params, Texture_** out,
                                      const char* name) {
    *out = nullptr;
    if (CurrentRoot() == nullptr) {
        return base::kFail;
    }
    if (pixels == nullptr || width == 0 || height == 0 || width > image::kMaxImageSide ||
        height > image::kMaxImageSide) {
        return base::kInvalidArg;
    }
    image::Bitmap bitmap(static_cast<int>(width), static_cast<int>(height));
    for (std::uint32_t i = 0; i < width * height; ++i) {
        if (palette != nullptr) {
            bitmap.pixels[i] = palette[static_cast<const std::uint8_t*>(pixels)[i]];
        } else {
            std::memcpy(&bitmap.pixels[i], static_cast<const std::uint8_t*>(pixels) + i * 4, 4);
        }
    }
    const TextureLoadParams& load = ParamsOrDefault(params);
    std::shared_ptr<gfx::Texture> texture;
    if (load.format == kDirectFormat) {
        MakeTexture(MainDevice(), bitmap, 1, static_cast<std::uint32_t>(gfx::Format::A8R8G8B8),
                    &texture);
    }
    if (texture == nullptr) {
        TextureLoadParams keyed = load;
        if (keyed.format == kDirectFormat) {
            keyed = TextureLoadParams{};
        }
        PipelineResult made = BitmapToTexture(MainDevice(), bitmap, keyed, false);
        if (made.result < 0) {
            return made.result;
        }
        texture = made.texture;
    }
    auto* made = new Texture_(nullptr, texture, TextureImageInfo{width, height});
    if (name != nullptr) {
        made->SetName(name);
    }
    *out = made;
    return base::kOk;
}

base::HResult CreateTextureFromColour(std::uint32_t colour, Texture_** out, const char* name) {
    *out = nullptr;
    AllGlobals_* root = CurrentRoot();
    if (root == nullptr || !root->engineStarted()) {
        return base::kFail;
    }
    const image::Argb argb = image::MakeArgb(255, static_cast<std::uint8_t>(colour),
                                             static_cast<std::uint8_t>(colour >> 8),
                                             static_cast<std::uint8_t>(colour >> 16));
    LoadedDataStruct_TYP* block = nullptr;
    if (name != nullptr) {
        if (root->loaders().LoadFile(kKindTexture, name, &block) != 0 || block == nullptr) {
            block = root->loaders().CreateLoadedData(4, nullptr, kKindTexture, name);
        }
        if (Texture_* known = PartOfBlock(block)) {
            *out = known;
            return base::kOk;
        }
    }
    std::shared_ptr<gfx::Texture> texture;
    const base::HResult made =
        MakeTexture(MainDevice(), image::Bitmap(1, 1, argb), 0,
                    static_cast<std::uint32_t>(gfx::Format::A8R8G8B8), &texture);
    if (made < 0) {
        if (block != nullptr) {
            root->loaders().ReleaseLoadedData(block);
        }
        return made;
    }
    auto* result = new Texture_(block, texture, std::nullopt);
    if (name != nullptr) {
        LoadAlternatives(
            result, name,
            [](const LoaderAlternativeStruct_TYP& entry, Texture_** alternative, const void* raw) {
                return CreateTextureFromColour(*static_cast<const std::uint32_t*>(raw), alternative,
                                               entry.name.c_str());
            },
            &colour);
    }
    *out = result;
    return base::kOk;
}

base::HResult CreateBumpMapTexture(Texture_* source, gfx::Format format, Texture_** out) {
    *out = nullptr;
    if (source == nullptr) {
        return base::kInvalidArg;
    }
    if (source->bumpCompanion != nullptr) {
        *out = AddRefTexture(source->bumpCompanion);
        return base::kOk;
    }
    const std::shared_ptr<gfx::Texture>& image = source->mainTexture();
    gfx::Device* device = MainDevice();
    gfx::SurfaceDesc desc;
    if (image == nullptr || device == nullptr || image->GetLevelDesc(0, &desc) < 0) {
        return base::kFail;
    }
    // The height field is the first byte of each texel (blue), whatever the source's format.
    const std::uint32_t sourceBytes = gfx::BytesPerPixel(desc.format);
    if (sourceBytes == 0) {
        return base::kFail;
    }
    std::shared_ptr<gfx::Texture> bump;
    if (device->CreateTexture(desc.width, desc.height, 1, 0, format, gfx::Pool::Managed, &bump) <
        0) {
        return base::kFail;
    }
    gfx::LockedRect from;
    gfx::LockedRect to;
    if (image->LockRect(0, &from, nullptr, gfx::lock::kReadOnly) < 0) {
        return base::kFail;
    }
    if (bump->LockRect(0, &to) < 0) {
        image->UnlockRect(0);
        return base::kFail;
    }
    const std::uint32_t w = desc.width;
    const std::uint32_t h = desc.height;
    const auto height = [&](std::uint32_t x, std::uint32_t y) {
        return static_cast<const std::uint8_t*>(
            from.bits)[static_cast<std::ptrdiff_t>(y) * from.pitch + x * sourceBytes];
    };
    const std::uint32_t bumpBytes = gfx::BytesPerPixel(format);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const auto du =
                static_cast<std::uint8_t>(height((x + w - 1) % w, y) - height((x + 1) % w, y));
            const auto dv =
                static_cast<std::uint8_t>(height(x, (y + h - 1) % h) - height(x, (y + 1) % h));
            const std::uint8_t l = height(x, y) <= 128 ? 127 : 10;
            auto* texel = static_cast<std::uint8_t*>(to.bits) +
                          static_cast<std::ptrdiff_t>(y) * to.pitch + x * bumpBytes;
            if (format == gfx::Format::V8U8) {
                texel[0] = du;
                texel[1] = dv;
            } else if (format == gfx::Format::L6V5U5) {
                const auto v = static_cast<std::uint16_t>((l >> 2) << 10 | ((dv >> 3) & 31) << 5 |
                                                          ((du >> 3) & 31));
                texel[0] = static_cast<std::uint8_t>(v);
                texel[1] = static_cast<std::uint8_t>(v >> 8);
            } else {
                texel[0] = du;
                texel[1] = dv;
                texel[2] = l;
                texel[3] = 0;
            }
        }
    }
    bump->UnlockRect(0);
    image->UnlockRect(0);
    auto* made = new Texture_(nullptr, bump, source->imageInfo());
    made->bumpSource = AddRefTexture(source);
    source->bumpCompanion = made;
    *out = made;
    return base::kOk;
}

image::Bitmap BuiltinLightImage(int id) {
    // Radial images drawn at start-up: flares are soft rings and discs, glows soft spots.
    const int size = id <= 202 ? 64 : 128;
    image::Bitmap bitmap(size, size);
    const float centre = (static_cast<float>(size) - 1.0f) / 2.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) - centre) / centre;
            const float dy = (static_cast<float>(y) - centre) / centre;
            const float r = std::sqrt(dx * dx + dy * dy);
            float a = 0;
            switch (id) {
                case 200:  // a hard-edged disc
                    a = r < 0.8f ? 0.6f : (r < 1.0f ? 0.6f * (1.0f - r) / 0.2f : 0);
                    break;
                case 201:  // a thin ring
                    a = std::max(0.0f, 1.0f - std::fabs(r - 0.8f) / 0.12f);
                    break;
                case 202:  // a soft disc
                    a = std::max(0.0f, 1.0f - r * r);
                    break;
                default: {  // glows: spots that fall off more slowly with each id
                    const float falloff = 1.0f + static_cast<float>(id - 203);
                    a = std::pow(std::max(0.0f, 1.0f - r), falloff * 0.75f + 0.5f);
                    break;
                }
            }
            const auto alpha = static_cast<std::uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f);
            bitmap.at(x, y) = image::MakeArgb(alpha, 255, 255, 255);
        }
    }
    return bitmap;
}

namespace {

void FillLightImages(std::vector<Texture_*>& list, std::span<const int> ids) {
    if (!list.empty()) {
        return;
    }
    TextureLoadParams params;
    params.filter = kLoadFilterTriangle;
    params.mipFilter = kLoadFilterTriangle;
    for (int id : ids) {
        PipelineResult made = BitmapToTexture(MainDevice(), BuiltinLightImage(id), params, false);
        list.push_back(made.result >= 0 ? new Texture_(nullptr, made.texture, made.info) : nullptr);
    }
}

}  // namespace

void LoadGlowTexture() {
    if (AllGlobals_* root = CurrentRoot()) {
        FillLightImages(root->glowImages, kGlowIds);
    }
}

void LoadFlareTexture() {
    if (AllGlobals_* root = CurrentRoot()) {
        FillLightImages(root->flareImages, kFlareIds);
    }
}
