#pragma once
// What many windows do with materials and textures beyond holding them: descriptions and
// blobs, the free text a material or texture carries, independent copies, the clipboard and
// default materials. Every helper answers false, an empty text or an empty wrapper on failure
// and shows nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine_client/handles.h"

namespace zoruvis {

std::optional<MaterialDesc> GetMaterialDesc(const zvhMaterialWrapper& material);
// The material's serialised description; nullopt for an empty wrapper.
std::optional<std::vector<std::uint8_t>> MaterialToBlob(const zvhMaterialWrapper& material);
// True when the blob describes a material equal to the held one.
bool MaterialMatchesBlob(const zvhMaterialWrapper& material, std::span<const std::uint8_t> blob);
// The transparency factor, when the material is marked transparent.
std::optional<float> GetMaterialFactorIfSet(const zvhMaterialWrapper& material);
// Replaces the held material by a new one of the same description, so that edits reach no
// other holder of the old one.
bool MakeMaterialUnique(zvhMaterialWrapper& material);

// The free text of a material or texture (the extended information record).
bool SetExtInfoString(const zvhMaterialWrapper& material, const std::string& text);
bool GetExtInfoString(const zvhMaterialWrapper& material, std::string& out);
std::string GetExtInfoStringValue(const zvhMaterialWrapper& material);
bool SetExtInfoString(const zvhTextureWrapper& texture, const std::string& text);
bool GetExtInfoString(const zvhTextureWrapper& texture, std::string& out);

bool IsTextureWriteProtected(const zvhTextureWrapper& texture);

// A texture of the image's pixels: with `ownFormat` made directly (one level, no scaling, no
// colour key), else as 32-bit ARGB with a full chain and opaque black as colour key.
base::HResult CreateTextureFromImage(const image::Bitmap& image, bool ownFormat,
                                     zvhTextureWrapper& out);

zvhMaterialWrapper MakeDefaultMaterial();  // grey 0.66
zvhMaterialWrapper MakeWhiteMaterial(float alpha);
zvhMaterialWrapper MakeColorMaterial(float r, float g, float b);

// The material on the system clipboard: its blob in the material format and, when it has a
// non-empty free text, that text as plain text. Need the application's GUI to be running.
bool CopyMaterialToClipboard(const zvhMaterialWrapper& material);
// Empty unless the clipboard holds a material; its plain text (at most 1023 bytes) becomes the
// material's free text.
zvhMaterialWrapper PasteMaterialFromClipboard();

// The first material of each group of equal materials (by the engine's comparison), in order of
// first occurrence; empty wrappers are left out.
std::vector<zvhMaterialWrapper> CollectDuplicatedMaterials(
    const std::vector<zvhMaterialWrapper>& materials);

}  // namespace zoruvis
