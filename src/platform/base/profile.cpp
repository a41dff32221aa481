#include "platform/base/profile.h"

#include "platform/base/file.h"
#include "platform/base/text_encoding.h"

#include <algorithm>
#include <climits>
#include <system_error>

namespace base {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool IsComment(std::string_view trimmed) {
    return !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
}

// The section a header line names, or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    const auto trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() != '[') {
        return std::nullopt;
    }
    const auto close = trimmed.find(']');
    return Trim(trimmed.substr(1, close == std::string_view::npos ? close : close - 1));
}

struct KeyLine {
    std::string_view key;
    std::size_t valueStart;  // where the value text begins in the line
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    const auto trimmed = Trim(line);
    if (trimmed.empty() || IsComment(trimmed) || trimmed.front() == '[') {
        return std::nullopt;
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t valueStart = equals + 1;
    while (valueStart < line.size() && kBlanks.find(line[valueStart]) != std::string_view::npos) {
        ++valueStart;
    }
    return KeyLine{Trim(line.substr(0, equals)), valueStart};
}

std::string_view ValueOf(std::string_view line, const KeyLine& parsed) {
    auto value = Trim(line.substr(parsed.valueStart));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool IsPlainName(std::string_view name) {
    return !name.empty() && Trim(name) == name && !HasLineBreak(name);
}

}  // namespace

Profile Profile::FromText(std::string_view text) {
    Profile profile;
    profile.endsWithLineBreak_ = text.empty() || text.back() == '\n';
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        const bool last = end == std::string_view::npos;
        if (last) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        Line stored;
        if (!line.empty() && line.back() == '\r') {
            stored.crlf = true;
            line.remove_suffix(1);
        }
        stored.text = std::string(line);
        profile.lines_.push_back(std::move(stored));
        pos = last ? end : end + 1;
    }
    return profile;
}

bool Profile::Open(const std::filesystem::path& path) {
    *this = Profile();
    path_ = path;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return !error;
    }
    const auto bytes = ReadFileBytes(path);
    if (!bytes) {
        return false;
    }
    *this = FromText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    path_ = path;
    return true;
}

std::string Profile::Text() const {
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        text += lines_[i].text;
        const bool lastLine = i + 1 == lines_.size();
        if (!lastLine || endsWithLineBreak_) {
            text += lines_[i].crlf ? "\r\n" : "\n";
        } else if (lines_[i].crlf) {
            text += '\r';  // a text that ends between the two bytes of a line end
        }
    }
    return text;
}

std::optional<Profile::Range> Profile::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i].text);
        if (!name || !AsciiEqualNoCase(*name, section)) {
            continue;
        }
        std::size_t end = i + 1;
        while (end < lines_.size() && !SectionName(lines_[end].text)) {
            ++end;
        }
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> Profile::FindKey(const Range& range, std::string_view key) const {
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        const auto parsed = ParseKeyLine(lines_[i].text);
        if (parsed && AsciiEqualNoCase(parsed->key, key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Profile::GetString(std::string_view section,
                                              std::string_view key) const {
    const auto range = FindSection(section);
    if (!range) {
        return std::nullopt;
    }
    const auto index = FindKey(*range, key);
    if (!index) {
        return std::nullopt;
    }
    const std::string_view line = lines_[*index].text;
    return std::string(ValueOf(line, *ParseKeyLine(line)));
}

std::string Profile::GetString(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
    auto value = GetString(section, key);
    return value ? std::move(*value) : std::string(fallback);
}

int Profile::GetInt(std::string_view section, std::string_view key, int fallback) const {
    const auto value = GetString(section, key);
    if (!value) {
        return fallback;
    }
    std::string_view text = *value;
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        magnitude = std::min<std::uint64_t>(
            magnitude * 10 + static_cast<unsigned>(text[digits] - '0'), std::uint64_t{1} << 32);
        ++digits;
    }
    if (digits == 0) {
        return fallback;
    }
    const std::int64_t signedValue =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return static_cast<int>(std::clamp<std::int64_t>(signedValue, INT_MIN, INT_MAX));
}

std::optional<std::vector<std::uint8_t>> Profile::GetBinary(std::string_view section,
                                                            std::string_view key) const {
    const auto value = GetString(section, key);
    if (!value || value->size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value->size() / 2);
    for (std::size_t i = 0; i < value->size(); i += 2) {
        const int low = (*value)[i] - 'A';
        const int high = (*value)[i + 1] - 'A';
        if (low < 0 || low > 15 || high < 0 || high > 15) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}

bool Profile::SetString(std::string_view section, std::string_view key, std::string_view value) {
    if (!IsPlainName(section) || section.find(']') != std::string_view::npos || !IsPlainName(key) ||
        key.find('=') != std::string_view::npos || IsComment(key) || key.front() == '[' ||
        HasLineBreak(value)) {
        return false;
    }
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    auto range = FindSection(section);
    if (!range) {
        if (!lines_.empty() && !Trim(lines_.back().text).empty()) {
            lines_.push_back({"", UsesCrlf()});
        }
        lines_.push_back({"[" + std::string(section) + "]", UsesCrlf()});
        lines_.push_back({keyLine, UsesCrlf()});
        endsWithLineBreak_ = true;
        return Store();
    }
    if (const auto index = FindKey(*range, key)) {
        Line& line = lines_[*index];
        line.text.resize(ParseKeyLine(line.text)->valueStart);
        line.text += value;
        return Store();
    }
    // After the last line of the section that is not blank, so that the blank lines that set
    // the next section apart stay in front of it.
    std::size_t insertAt = range->end;
    while (insertAt > range->header + 1 && Trim(lines_[insertAt - 1].text).empty()) {
        --insertAt;
    }
    if (insertAt == lines_.size()) {
        endsWithLineBreak_ = true;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  Line{keyLine, lines_[range->header].crlf});
    return Store();
}

bool Profile::SetInt(std::string_view section, std::string_view key, int value) {
    return SetString(section, key, std::to_string(value));
}

bool Profile::SetBinary(std::string_view section, std::string_view key,
                        std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text += static_cast<char>('A' + (byte & 0x0F));
        text += static_cast<char>('A' + (byte >> 4));
    }
    return SetString(section, key, text);
}

bool Profile::DeleteKey(std::string_view section, std::string_view key) {
    const auto range = FindSection(section);
    if (!range) {
        return false;
    }
    const auto index = FindKey(*range, key);
    if (!index) {
        return false;
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*index));
    return Store();
}

bool Profile::DeleteSection(std::string_view section) {
    const auto range = FindSection(section);
    if (!range) {
        return false;
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
    return Store();
}

std::vector<std::string> Profile::Sections() const {
    std::vector<std::string> sections;
    for (const auto& line : lines_) {
        if (const auto name = SectionName(line.text)) {
            sections.emplace_back(*name);
        }
    }
    return sections;
}

bool Profile::UsesCrlf() const {
    return !lines_.empty() && lines_.front().crlf;
}

bool Profile::Store() {
    if (path_.empty()) {
        return true;
    }
    const std::string text = Text();
    return WriteFileAtomically(path_,
                               {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace base
