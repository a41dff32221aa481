#include "database/p3d/texture_names.h"

#include "platform/base/text_encoding.h"

namespace database::p3d {

std::string MaterialNameReplacer::MapTextureName(const std::string& name) {
    auto found = replacements_.find(name);
    return found == replacements_.end() ? name : found->second;
}

void MaterialNameReplacer::Record(const std::string& name, const std::string& replacement) {
    replacements_.emplace(name, replacement);
}

const base::Guid& TextureNameHider::GuidFor(const std::string& key) {
    auto [entry, added] = guids_.try_emplace(key);
    if (added) {
        entry->second = base::Guid::Create();
    }
    return entry->second;
}

std::string TextureNameHider::StoredName(const std::string& name, TextureHiding mode) {
    if (name.empty() || mode == TextureHiding::None) {
        return name;
    }
    if (mode == TextureHiding::WholePaths) {
        return GuidFor(name).ToString();
    }
    // The folder is everything before the last separator; a separator at the very start
    // leaves the folder empty.
    const std::size_t cut = name.find_last_of("\\/");
    const bool hasFolder = cut != std::string::npos && cut >= 1;
    const std::string folder = hasFolder ? name.substr(0, cut) : std::string();
    const std::string file = cut == std::string::npos ? name : name.substr(cut + 1);
    return GuidFor(folder).ToString() + "\\" + file;
}

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

}  // namespace

std::optional<std::string> NetworkShareRoot(const std::string& path) {
    if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || IsSeparator(path[2])) {
        return std::nullopt;
    }
    const std::size_t serverEnd = path.find_first_of("\\/", 2);
    if (serverEnd == std::string::npos || serverEnd + 1 >= path.size() ||
        IsSeparator(path[serverEnd + 1])) {
        return std::nullopt;
    }
    const std::size_t shareEnd = path.find_first_of("\\/", serverEnd + 1);
    return path.substr(0, shareEnd);
}

bool MakeRelativeToShare(std::string& path) {
    const auto root = NetworkShareRoot(path);
    // Only a path that goes on beyond its share changes: what follows the share's separator.
    if (!root || root->size() >= path.size()) {
        return false;
    }
    path = path.substr(root->size() + 1);
    return true;
}

bool ReportNetworkPath(std::vector<std::string>& paths, const std::string& path) {
    const auto root = NetworkShareRoot(path);
    if (!root) {
        return false;
    }
    for (const std::string& listed : paths) {
        const auto listedRoot = NetworkShareRoot(listed);
        if (listedRoot && base::AsciiEqualNoCase(*listedRoot, *root)) {
            return false;
        }
    }
    paths.push_back(path);
    return true;
}

}  // namespace database::p3d
