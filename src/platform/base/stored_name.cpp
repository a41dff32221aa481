#include "platform/base/stored_name.h"

#include "platform/base/text_encoding.h"

#include <string>
#include <system_error>
#include <vector>

namespace base {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/' || c == '>';
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

struct SplitName {
    bool absolute = false;
    std::vector<std::string> components;
};

SplitName Split(std::string_view name) {
    SplitName split;
    if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') {
        split.absolute = true;
        name.remove_prefix(2);
    } else if (!name.empty() && IsSeparator(name[0])) {
        split.absolute = true;
    }
    std::string current;
    for (const char c : name) {
        if (IsSeparator(c)) {
            if (!current.empty()) {
                split.components.push_back(std::move(current));
                current.clear();
            }
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        split.components.push_back(std::move(current));
    }
    return split;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The entry of `folder` whose name equals `component` ignoring ASCII case.
std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& folder,
                                                      const std::string& component) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        return std::nullopt;
    }
    std::optional<std::string> best;
    for (const auto& entry : entries) {
        std::string name = entry.path().filename().string();
        if (AsciiEqualNoCase(name, component) && (!best || name < *best)) {
            best = std::move(name);
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return folder / *best;
}

}  // namespace

std::optional<std::filesystem::path> ResolveStoredName(std::string_view storedName,
                                                       const std::filesystem::path& baseDir) {
    const SplitName split = Split(storedName);
    if (split.components.empty()) {
        return std::nullopt;
    }
    const std::filesystem::path start = split.absolute ? std::filesystem::path("/") : baseDir;

    std::filesystem::path exact = start;
    for (const auto& component : split.components) {
        exact /= component;
    }
    if (Exists(exact)) {
        return exact;
    }

    std::filesystem::path current = start;
    for (const auto& component : split.components) {
        auto next = current / component;
        if (component == "." || component == ".." || Exists(next)) {
            current = std::move(next);
            continue;
        }
        auto found =
            FindIgnoringCase(current.empty() ? std::filesystem::path(".") : current, component);
        if (!found) {
            return std::nullopt;
        }
        current = current.empty() ? found->filename() : std::move(*found);
    }
    if (!Exists(current)) {
        return std::nullopt;
    }
    return current;
}

std::string ShownStoredName(std::string_view storedName) {
    if (!storedName.starts_with('/')) {
        return std::string(storedName);
    }
    const auto found = ResolveStoredName(storedName, {});
    return found ? found->string() : std::string(storedName);
}

}  // namespace base
