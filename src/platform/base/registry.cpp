#include "platform/base/registry.h"

#include "platform/base/text_encoding.h"
#include "platform/base/xdg_folders.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace base {
namespace {

constexpr std::string_view kString = "sz:";
constexpr std::string_view kDword = "dword:";
constexpr std::string_view kBinary = "hex:";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

void AppendEscape(std::string& out, char c) {
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

// Escapes '%', line breaks, the characters in `special` and blanks at either end.
std::string Escape(std::string_view text, std::string_view special) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool edgeBlank = (c == ' ' || c == '\t') && (i == 0 || i + 1 == text.size());
        if (c == '%' || c == '\r' || c == '\n' || edgeBlank ||
            special.find(c) != std::string_view::npos) {
            AppendEscape(out, c);
        } else {
            out += c;
        }
    }
    return out;
}

int HexDigit(char c) {
    const auto pos = kHexDigits.find(AsciiUpper(c));
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return out;
}

std::string SectionFor(std::string_view key) {
    std::string path;
    std::size_t pos = 0;
    while (pos <= key.size()) {
        auto end = key.find('\\', pos);
        if (end == std::string_view::npos) {
            end = key.size();
        }
        if (end > pos) {
            if (!path.empty()) {
                path += '\\';
            }
            path += key.substr(pos, end - pos);
        }
        pos = end + 1;
    }
    return Escape(path, "[]");
}

std::string NameFor(std::string_view name) {
    return name.empty() ? std::string("@") : Escape(name, "=[;#@");
}

}  // namespace

Registry::Registry(std::filesystem::path file) : file_(std::move(file)) {}

Registry& Registry::CurrentUser() {
    static Registry registry(UserFolder(XdgFolder::Config) / "registry.ini");
    return registry;
}

Profile& Registry::Loaded() {
    if (!profile_) {
        profile_.emplace();
        // An unreadable file reads as no values; the next change replaces it.
        (void)profile_->Open(file_);
    }
    return *profile_;
}

std::optional<std::string> Registry::Raw(std::string_view key, std::string_view name) {
    return Loaded().GetString(SectionFor(key), NameFor(name));
}

bool Registry::SetRaw(std::string_view key, std::string_view name, const std::string& encoded) {
    const std::string section = SectionFor(key);
    if (section.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    return Loaded().SetString(section, NameFor(name), encoded);
}

std::optional<std::string> Registry::GetString(std::string_view key, std::string_view name) {
    std::lock_guard lock(mutex_);
    const auto raw = Raw(key, name);
    if (!raw || !raw->starts_with(kString)) {
        return std::nullopt;
    }
    std::string_view quoted = std::string_view(*raw).substr(kString.size());
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') {
        return std::nullopt;
    }
    return Unescape(quoted.substr(1, quoted.size() - 2));
}

std::optional<std::uint32_t> Registry::GetDword(std::string_view key, std::string_view name) {
    std::lock_guard lock(mutex_);
    const auto raw = Raw(key, name);
    if (!raw || !raw->starts_with(kDword)) {
        return std::nullopt;
    }
    const std::string_view digits = std::string_view(*raw).substr(kDword.size());
    if (digits.empty() || digits.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::optional<std::vector<std::uint8_t>> Registry::GetBinary(std::string_view key,
                                                             std::string_view name) {
    std::lock_guard lock(mutex_);
    const auto raw = Raw(key, name);
    if (!raw || !raw->starts_with(kBinary)) {
        return std::nullopt;
    }
    const std::string_view list = std::string_view(*raw).substr(kBinary.size());
    std::vector<std::uint8_t> bytes;
    // "hex:" alone is no bytes; otherwise pairs of digits separated by commas.
    for (std::size_t pos = 0; pos < list.size(); pos += 3) {
        if (list.size() - pos < 2 || (list.size() - pos > 2 && list[pos + 2] != ',')) {
            return std::nullopt;
        }
        const int high = HexDigit(list[pos]);
        const int low = HexDigit(list[pos + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}

bool Registry::SetString(std::string_view key, std::string_view name, std::string_view value) {
    std::lock_guard lock(mutex_);
    return SetRaw(key, name, std::string(kString) + "\"" + Escape(value, "") + "\"");
}

bool Registry::SetDword(std::string_view key, std::string_view name, std::uint32_t value) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", value);
    std::lock_guard lock(mutex_);
    return SetRaw(key, name, std::string(kDword) + digits);
}

bool Registry::SetBinary(std::string_view key, std::string_view name,
                         std::span<const std::uint8_t> bytes) {
    std::string text(kBinary);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) {
            text += ',';
        }
        text += static_cast<char>(AsciiLower(kHexDigits[bytes[i] >> 4]));
        text += static_cast<char>(AsciiLower(kHexDigits[bytes[i] & 0x0F]));
    }
    std::lock_guard lock(mutex_);
    return SetRaw(key, name, text);
}

bool Registry::DeleteValue(std::string_view key, std::string_view name) {
    std::lock_guard lock(mutex_);
    return Loaded().DeleteKey(SectionFor(key), NameFor(name));
}

bool Registry::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    const std::string section = SectionFor(key);
    if (section.empty()) {
        return false;
    }
    Profile& profile = Loaded();
    bool removed = false;
    for (const auto& name : profile.Sections()) {
        const bool below =
            name.size() > section.size() && name[section.size()] == '\\' &&
            AsciiEqualNoCase(std::string_view(name).substr(0, section.size()), section);
        if (AsciiEqualNoCase(name, section) || below) {
            removed = profile.DeleteSection(name) || removed;
        }
    }
    return removed;
}

std::vector<std::string> Registry::SubKeys(std::string_view key) {
    std::lock_guard lock(mutex_);
    const std::string section = SectionFor(key);
    std::vector<std::string> names;
    for (const auto& name : Loaded().Sections()) {
        const std::size_t start = section.empty() ? 0 : section.size() + 1;
        if (!section.empty() &&
            (name.size() <= start || name[section.size()] != '\\' ||
             !AsciiEqualNoCase(std::string_view(name).substr(0, section.size()), section))) {
            continue;
        }
        const std::string sub =
            Unescape(name.substr(start, name.find('\\', start) - start)).value_or(std::string());
        const bool known = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return AsciiEqualNoCase(n, sub);
        });
        if (!sub.empty() && !known) {
            names.push_back(sub);
        }
    }
    return names;
}

}  // namespace base
