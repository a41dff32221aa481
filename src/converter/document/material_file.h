#pragma once
// The material file of a scene: the materials of all its parts as one material list, written
// beside the file the scene came from, so that other programs and later sessions can take the
// scene's materials without its geometry. See docs/project-files.md.

#include <filesystem>
#include <string>

namespace converter {

class CLoadedObjectSet;

// The source's path with the extension ".zvm".
std::filesystem::path MakeMaterialFileName(const std::filesystem::path& source);

// Writes the material file of the set beside its source file (replaced atomically). False with
// the reason when the set has no source, no part has a material, or the file cannot be written.
bool BuildMaterialFileChunks(const CLoadedObjectSet& objects, std::string* error);

}  // namespace converter
