#pragma once
// The material file that the browser's export writes: a 32-byte header (the type GUID
// {7B36EF45-4106-4B5E-8D54-14375213545D}, then the 32-bit words 1, 28, 1 and the blob's size)
// followed by the engine's material blob of one description.
//
// The texture names of a description are offered for replacement before it is written, in the
// order base texture, reflection map, bump map, object texture; empty slots are skipped.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/resources/material_desc.h"
#include "platform/base/guid.h"

namespace matselector {

const base::Guid& MaterialFileTypeGuid();

// The non-empty texture names of the description, in export order.
std::vector<std::string> CollectExportTextureNames(const MaterialDesc& desc);
// A copy of the description whose non-empty texture names, in export order, are replaced by
// `names` (as many as there are; extra names are ignored).
MaterialDesc ReplaceExportTextureNames(const MaterialDesc& desc,
                                       const std::vector<std::string>& names);

// The bytes of the file for the description; nullopt when the engine cannot serialise it.
std::optional<std::vector<std::uint8_t>> BuildMaterialFile(const MaterialDesc& desc);
// Writes the file beside the target and renames it into place, so a failed write leaves an
// existing file as it was. False with the reason in `error` (the user's words).
bool WriteMaterialFile(const std::filesystem::path& path, const MaterialDesc& desc,
                       std::string* error);

}  // namespace matselector
