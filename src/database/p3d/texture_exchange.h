#pragma once
// Textures between the engine and the container's texture records.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "database/p3d/texture_record.h"

class Texture_;

namespace database::p3d {

// The engine's texture for a record, with a reference for the caller, or null. A texture the
// engine already holds or finds on its search path under the record's name comes first; then
// the embedded bytes as an image file; then the bytes as a JPEG-2000 code stream of three or
// four components. A write-protected record gives a write-protected texture.
Texture_* CreateTextureFromRecord(const TextureRecord& record);

struct TextureSizeLimits {
    std::uint32_t maxWidth = 1024;
    std::uint32_t maxHeight = 1024;
    std::uint32_t maxRecordBytes = 204800;
};

// Asked for a texture beyond the limits (name, width, height, record size); false refuses it.
using ConfirmOversizeTexture =
    std::function<bool(const std::string&, std::uint32_t, std::uint32_t, std::uint32_t)>;
// The bytes of a texture's source file when the engine kept none.
using ReadTextureSource =
    std::function<std::optional<std::vector<std::uint8_t>>(const std::string& fileName)>;

struct TextureWriteOptions {
    float quality = kDefaultTextureQuality;
    TextureSizeLimits limits;
    ConfirmOversizeTexture confirmOversize;  // empty: every size is written
    ReadTextureSource readSource;            // empty: only kept bytes are used
};

// The data of the texture record for `texture` under `storedName`; nullopt when the size check
// refuses it.
std::optional<std::vector<std::uint8_t>> TextureRecordFromEngine(
    Texture_* texture, const std::string& storedName, bool itemTableTexture,
    const TextureWriteOptions& options);

}  // namespace database::p3d
