#include "persistence/shared_values.h"

#include <algorithm>
#include <cstring>

namespace persistence {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/' || c == '>';
}

// Where the last component begins.
std::size_t LastComponent(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) {
            return i;
        }
    }
    return 0;
}

// Where the extension of the last component begins, or the end of the path.
std::size_t ExtensionStart(std::string_view path) {
    const std::size_t component = LastComponent(path);
    const std::size_t dot = path.rfind('.');
    return dot != std::string_view::npos && dot >= component ? dot : path.size();
}

bool IsAbsolute(std::string_view path) {
    return (!path.empty() && (path[0] == '\\' || path[0] == '/')) ||
           (path.size() >= 2 && path[1] == ':');
}

}  // namespace

bool FitRectToAspect(IntRect& rect, std::int32_t w, std::int32_t h, bool centre) {
    if (w == 0 || h == 0) {
        return false;
    }
    if (std::int64_t{rect.width} * h <= std::int64_t{rect.height} * w) {
        const auto height = static_cast<std::int32_t>(std::int64_t{rect.width} * h / w);
        if (centre) {
            rect.y += (rect.height - height) / 2;
        }
        rect.height = height;
    } else {
        const auto width = static_cast<std::int32_t>(std::int64_t{rect.height} * w / h);
        if (centre) {
            rect.x += (rect.width - width) / 2;
        }
        rect.width = width;
    }
    return true;
}

std::uint32_t D3DFormatToPixelFormat(std::uint32_t d3dFormat) {
    switch (d3dFormat) {
        case 20:
            return 0x21808;
        case 22:
            return 0x22009;
        case 23:
            return 0x21006;
        case 24:
            return 0x21005;
        case 25:
            return 0x61007;
        default:
            return 0x26200A;
    }
}

bool ReadBoundedBlock(std::span<std::uint8_t> destination, base::ByteReader& reader,
                      std::uint32_t storedSize, std::uint32_t minimumSize) {
    if (storedSize < minimumSize) {
        return false;
    }
    const auto stored = reader.Bytes(storedSize);
    if (!reader.ok()) {
        return false;
    }
    const std::size_t count = std::min<std::size_t>(storedSize, destination.size());
    std::copy_n(stored.begin(), count, destination.begin());
    return true;
}

std::string PathWithoutExtension(std::string_view path) {
    return std::string(path.substr(0, ExtensionStart(path)));
}

std::string PathWithExtension(std::string_view path, std::string_view extension) {
    return PathWithoutExtension(path) + std::string(extension);
}

std::string PathJoin(std::string_view directory, std::string_view name) {
    if (directory.empty() || IsAbsolute(name)) {
        return std::string(name);
    }
    if (name.empty()) {
        return std::string(directory);
    }
    std::string out(directory);
    if (!IsSeparator(out.back())) {
        const bool backslashes =
            out.find('\\') != std::string::npos && out.find('/') == std::string::npos;
        out += backslashes ? '\\' : '/';
    }
    out += name;
    return out;
}

std::string JoinStrings(const std::vector<std::string>& strings) {
    std::string out;
    for (const auto& s : strings) {
        if (s.empty()) {
            continue;
        }
        if (!out.empty()) {
            out += ';';
        }
        out += s;
    }
    return out;
}

void SplitStrings(std::string_view text, std::vector<std::string>& strings) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        if (end > start) {
            strings.emplace_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
}

bool AppendIfNonEmpty(std::vector<std::string>& strings, std::string_view text) {
    if (text.empty()) {
        return false;
    }
    strings.emplace_back(text);
    return true;
}

void FoldToTwoEntries(std::vector<std::string>& strings) {
    for (std::size_t i = 2; i < strings.size(); ++i) {
        if (!strings[i].empty()) {
            strings[1] += ';';
            strings[1] += strings[i];
        }
    }
    strings.resize(2);
}

}  // namespace persistence
