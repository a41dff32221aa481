#pragma once
// Write protection of texture images, kept beside each image in its texture definition file:
// the image's path with ".texdef" appended, a profile with the key "WriteProtected" ("1" or
// "0") in the section "Texture". The engine's per-texture byte is the truth; the file follows
// it, and textures made from files pick the mark up when the engine creates them.
//
// Textures named by a database reference ("*0...") come from a library and have no file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class LoadedPart_;
class Texture_;

namespace database {

std::filesystem::path TexDefPath(const std::filesystem::path& texture);
// False when the file is missing (or is a folder) or the key is 0 or missing.
bool ReadTexDefWriteProtected(const std::filesystem::path& texture);
// Creates the file when missing; other keys and comments stay. False when it cannot be written.
bool WriteTexDefWriteProtected(const std::filesystem::path& texture, bool writeProtected);
// Makes the file say what the texture's byte says; writes nothing when they agree already.
bool UpdateTexDefWriteProtected(Texture_* texture, const std::filesystem::path& path);

// The engine's callback for every texture it makes from loaded data.
void OnTextureCreated(std::uintptr_t loaderName, std::uint32_t kind, const char* name,
                      std::uintptr_t loaderValue, LoadedPart_* part);
// False when another callback is installed already.
bool InstallTexDefWriteProtectCallback();
bool RemoveTexDefWriteProtectCallback();

}  // namespace database
