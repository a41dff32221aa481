#pragma once
// Where textures come from: image files found through the loader registry, image bytes in
// memory, bitmaps, raw pixels, a single colour, or another texture (its bump map). Every image
// passes one pipeline: decoded, reduced to the device limits, colour-keyed pixels marked with
// alpha 254, and made into a texture with its mip chain on the main device.
//
// Every creator nulls its output first and, on failure, returns the error with a null output.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/resources/texture.h"
#include "platform/gfx/types.h"
#include "platform/image/bitmap.h"

// The format word that asks bitmap and pixel sources for a texture made directly: one level,
// no scaling, no colour key. Its bytes in memory read "ZVFQ".
inline constexpr std::uint32_t kDirectFormat = 'Z' | 'V' << 8 | 'F' << 16 | 'Q' << 24;
inline constexpr std::uint8_t kColourKeyedAlpha = 0xFE;

// Filter codes of the load parameters, numbered as stored settings number them.
inline constexpr std::uint32_t kLoadFilterNone = 1;
inline constexpr std::uint32_t kLoadFilterTriangle = 4;
inline constexpr std::uint32_t kLoadFilterBox = 5;
inline constexpr std::uint32_t kLoadKeyOpaqueBlack = 0xFF000000;

struct TextureLoadParams {
    std::uint32_t width = 0;      // 0: the image's own
    std::uint32_t height = 0;     // 0: the image's own
    std::uint32_t mipLevels = 0;  // 0: a full chain
    std::uint32_t format = static_cast<std::uint32_t>(gfx::Format::A8R8G8B8);
    std::uint32_t filter = kLoadFilterBox;
    std::uint32_t mipFilter = kLoadFilterBox;
    std::uint32_t colourKey = kLoadKeyOpaqueBlack;  // pixels of exactly this value are keyed out
};

// The shared pipeline from a decoded image: `flip` turns it upside down.
struct PipelineResult {
    base::HResult result = base::kFail;
    std::shared_ptr<gfx::Texture> texture;
    TextureImageInfo info;  // the image's size before any reduction
};
PipelineResult BitmapToTexture(gfx::Device* device, const image::Bitmap& bitmap,
                               const TextureLoadParams& params, bool flip);
// Decodes image file bytes first; kFail when they are no image.
PipelineResult DecodeImageToTexture(gfx::Device* device, std::span<const std::uint8_t> bytes,
                                    const TextureLoadParams& params, bool flip, float* dpiX,
                                    float* dpiY);

base::HResult CreateTextureFromFile(std::string_view name, const TextureLoadParams* params,
                                    Texture_** out, bool withAlternatives);
base::HResult CreateTextureFromMemory(std::span<const std::uint8_t> bytes,
                                      const TextureLoadParams* params, Texture_** out,
                                      const char* name, bool flipEightBitBitmaps);
base::HResult CreateTextureFromBitmap(const image::Bitmap& bitmap, const TextureLoadParams* params,
                                      Texture_** out, const char* name);
// 32-bit A8R8G8B8 rows, or 8-bit indices into a 256-entry palette of A8R8G8B8 words.
base::HResult CreateTextureFromPixels(const void* pixels, const std::uint32_t* palette,
                                      std::uint32_t width, std::uint32_t height,
                                      const TextureLoadParams* params, Texture_** out,
                                      const char* name);
// A 1 x 1 opaque texture of 0x00BBGGRR, shared by name.
base::HResult CreateTextureFromColour(std::uint32_t colour, Texture_** out, const char* name);
// A bump map (V8U8, L6V5U5 or X8L8V8U8) from the differences of a texture's blue channel.
base::HResult CreateBumpMapTexture(Texture_* source, gfx::Format format, Texture_** out);

// The built-in glow and flare images, made on first use.
void LoadGlowTexture();
void LoadFlareTexture();
// The image behind a built-in resource id: 200 to 202 flare, 203 to 206 glow.
image::Bitmap BuiltinLightImage(int id);
