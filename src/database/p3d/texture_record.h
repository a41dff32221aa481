#pragma once
// Texture records: a flags word (current layout only), a NUL-terminated name and the image file
// bytes, which are a PNG file, a JPEG-2000 code stream or the texture's own source file.
//
// Writing picks the smallest fair choice: PNG first; JPEG-2000 when it is smaller (by more than
// an eighth when lossy); the source file's bytes when they are at most an eighth larger than
// that. Textures with a side below 24 pixels never become JPEG-2000, and lossy JPEG-2000 is
// barred for textures with transparent pixels and for those of the item tables. The code
// stream carries a fourth component for a texture with transparent pixels, so its alpha is kept.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/byte_writer.h"
#include "platform/image/bitmap.h"

namespace database::p3d {

constexpr std::uint32_t kTextureWriteProtected = 1;

struct TextureRecord {
    std::uint32_t flags = 0;
    std::string name;  // UTF-8; stored as Windows-1252
    std::span<const std::uint8_t> image;
};

// Nullopt when the name length is 0, runs past the record or the name holds no NUL.
std::optional<TextureRecord> DecodeTextureRecord(std::span<const std::uint8_t> data,
                                                 bool withFlags);

struct TextureImageSource {
    const image::Bitmap* bitmap = nullptr;
    bool hasTransparentPixels = false;
    bool itemTableTexture = false;
    // The bytes of the file the texture came from, when they are at hand.
    std::optional<std::span<const std::uint8_t>> sourceFile;
};

// 1.0 or more is lossless.
constexpr float kDefaultTextureQuality = 0.1f;
constexpr int kSmallestJpeg2000Side = 24;

// The image bytes to store; empty for a texture without pixels and without source bytes.
std::vector<std::uint8_t> ChooseTextureImage(const TextureImageSource& source, float quality);

// The record data: flags, name length with its NUL, the name, the image bytes.
void EncodeTextureRecord(base::ByteWriter& out, std::uint32_t flags, const std::string& name,
                         std::span<const std::uint8_t> image);

}  // namespace database::p3d
