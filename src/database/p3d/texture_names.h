#pragma once
// Hiding texture file names inside a container, and making network texture paths relative to
// their share.
//
// Hiding replaces a texture's folder (mode Folders) or its whole path (mode WholePaths) by a
// GUID made for this write: equal folders or paths share one GUID within a write and get new
// ones in the next. The materials and the texture records then carry the same stored names.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/zv_api.h"
#include "platform/base/guid.h"

namespace database::p3d {

// The pairs {name as the material has it, stored name} of one material set. The engine's
// material blob writer asks it for every texture name.
class MaterialNameReplacer final : public MaterialNameMapper {
  public:
    // The stored name recorded for exactly this text, else the text itself.
    std::string MapTextureName(const std::string& name) override;
    // A name keeps the first replacement recorded for it.
    void Record(const std::string& name, const std::string& replacement);

  private:
    std::map<std::string, std::string> replacements_;
};

enum class TextureHiding : std::uint32_t { None = 0, Folders = 1, WholePaths = 2 };

// The GUIDs of one write, by folder or path text.
class TextureNameHider {
  public:
    explicit TextureNameHider(TextureHiding mode) : mode_(mode) {}

    // The stored name of a texture name: "{GUID}\file" for Folders, "{GUID}" for WholePaths,
    // the name itself with None. An empty name stays empty.
    std::string StoredName(const std::string& name) { return StoredName(name, mode_); }
    // The same in another mode, with the GUIDs of this write.
    std::string StoredName(const std::string& name, TextureHiding mode);

  private:
    const base::Guid& GuidFor(const std::string& key);

    TextureHiding mode_;
    std::map<std::string, base::Guid> guids_;
};

// The share a network path lies on, "\\server\share" as the path writes it; nullopt for a
// path that is not on a share.
std::optional<std::string> NetworkShareRoot(const std::string& path);

// A path on a network share ("\\server\share\..." or with forward slashes) loses the share:
// "\\server\share\maps\wood.png" becomes "maps\wood.png". False for any other path, which stays.
bool MakeRelativeToShare(std::string& path);

// Appends a path on a network share to the list unless a listed path lies on the same share
// (shares compare without regard to case). False when nothing was appended.
bool ReportNetworkPath(std::vector<std::string>& paths, const std::string& path);

}  // namespace database::p3d
