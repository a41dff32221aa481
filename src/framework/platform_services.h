#pragma once
// Small services over the platform: shortcuts and images stored as resources.

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace base {
class ResourceModule;
}

namespace framework {

// A shortcut is a symbolic link. Answers its target when the link exists and the target
// (followed through further links) exists; nullopt for anything else. Never asks the user.
std::optional<std::filesystem::path> ResolveShortcut(const std::filesystem::path& link);

// Images by id: from the module when given (else from the program's resources), decoded once
// and cached per (module, id) until FreeImageResourceCache. The shared form answers the cached
// image itself, which the cache keeps; the other answers a copy that the caller owns. Id 0,
// a missing image and bytes that do not decode give null and cache nothing.
std::unique_ptr<QImage> ZFLoadImageResource(std::uint32_t id, const base::ResourceModule* module);
const QImage* ZFLoadImageResourceShared(std::uint32_t id, const base::ResourceModule* module);
void FreeImageResourceCache();

// The resource type of images in a resource module.
inline constexpr std::string_view kImageResourceType = "IMAGE";
// Pages may hold pictures too; an image of the id is looked for there when there is no other.
inline constexpr std::string_view kPageResourceType = "HTML";

}  // namespace framework
