#pragma once
// Material records of a material database: a material object whose chunk 1 is the engine's
// blob of the material's description, with a name and a preview picture.
//
// Before a description is stored, its texture, bump and reflection names may be translated
// (for instance into references of textures imported into the database); a name the
// translation does not answer stays as it is.

#include <functional>
#include <string>
#include <string_view>

#include "engine/resources/material_desc.h"
#include "engine_client/handles.h"
#include "hierarchy/hierarchy.h"

namespace matselector {

// The record kind of a material object.
inline constexpr std::uint32_t kMaterialRecordKind = 7;
// The chunk that holds a material's blob.
inline constexpr std::uint32_t kMaterialChunk = 1;

struct MaterialRecordWriter {
    // True with the replacement of a texture name; empty: names are stored as they stand.
    std::function<bool(const std::string& name, std::string& replacement)> translateTexture;
};

// The description with its three texture names translated.
MaterialDesc TranslateRecordTextures(const MaterialRecordWriter& writer, const MaterialDesc& desc);
// The blob of the translated description; empty when the engine cannot serialise it.
std::vector<std::uint8_t> MaterialRecordBlob(const MaterialRecordWriter& writer,
                                             const MaterialDesc& desc);
// A new material object under the folder, announced to the hierarchy's observers; null when
// the name is empty, the folder or the preview missing, or the database refuses.
hierarchy::CHierNodeBase* WriteMaterialRecord(const MaterialRecordWriter& writer,
                                              const MaterialDesc& desc, std::string_view name,
                                              hierarchy::CHierNodeBase* folder,
                                              const hierarchy::Picture& preview);
// The same for a material; null for an empty wrapper.
hierarchy::CHierNodeBase* SaveMaterialRecord(const MaterialRecordWriter& writer,
                                             const zoruvis::zvhMaterialWrapper& material,
                                             std::string_view name,
                                             hierarchy::CHierNodeBase* folder,
                                             const hierarchy::Picture& preview);

// The material of a reference or file text; empty when none can be made.
zoruvis::zvhMaterialWrapper MaterialFromText(const std::string& text);
// The material of a blob; empty when the blob does not parse.
zoruvis::zvhMaterialWrapper MaterialFromBlob(const std::vector<std::uint8_t>& blob);
// The file name of a path text without its folders (either slash) and its extension.
std::string FileNamePart(std::string_view text);

}  // namespace matselector
