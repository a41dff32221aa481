#pragma once
// A settings file of "[Section]" headers and "Key=Value" lines, read and written by section
// and key as the program's profile and its other .ini files are.
//
// Sections and keys are matched ignoring ASCII case; the first of two equal sections or keys
// wins. Lines starting with ';' or '#' are comments. A value is the text after the first '=',
// without surrounding blanks or a surrounding pair of double quotes; commas are part of it.
//
// Changing a value rewrites only that value: comments, blank lines, spacing around '=', the
// order of lines and CRLF line ends stay as they were. A new key goes after the last line of its
// section, a new section at the end. A profile opened from a file writes every change straight
// back to it, atomically; a failed write leaves the file as it was and answers false.
//
// One object per file: two objects on the same file do not see each other's changes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class Profile {
  public:
    Profile() = default;
    static Profile FromText(std::string_view text);

    // Reads `path`. A missing file is an empty profile that is created on the first change;
    // a file that exists but cannot be read answers false and leaves this profile empty, still
    // bound to `path`.
    bool Open(const std::filesystem::path& path);
    const std::filesystem::path& path() const { return path_; }
    std::string Text() const;

    std::optional<std::string> GetString(std::string_view section, std::string_view key) const;
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view fallback) const;
    // A decimal number with an optional sign; text after the digits is ignored. A missing key or
    // one without digits gives `fallback`; values beyond the int range are clamped.
    int GetInt(std::string_view section, std::string_view key, int fallback) const;
    // Bytes stored as pairs of letters 'A'..'P', low nibble first. Nullopt when missing or
    // malformed.
    std::optional<std::vector<std::uint8_t>> GetBinary(std::string_view section,
                                                       std::string_view key) const;

    // Refused (false, nothing changes) when a name is empty or blank-padded, a section name
    // holds ']', a key holds '=' or starts a comment, or any of them holds a line break.
    bool SetString(std::string_view section, std::string_view key, std::string_view value);
    bool SetInt(std::string_view section, std::string_view key, int value);
    bool SetBinary(std::string_view section, std::string_view key,
                   std::span<const std::uint8_t> bytes);

    // True when something was removed and, for a profile on a file, written.
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    // The names of all sections in file order, repeats included.
    std::vector<std::string> Sections() const;

  private:
    struct Line {
        std::string text;  // without its line end
        bool crlf = false;
    };
    struct Range {
        std::size_t header;  // index of the "[Section]" line
        std::size_t end;     // one past its last line
    };

    std::optional<Range> FindSection(std::string_view section) const;
    std::optional<std::size_t> FindKey(const Range& range, std::string_view key) const;
    bool UsesCrlf() const;
    bool Store();

    std::filesystem::path path_;
    std::vector<Line> lines_;
    bool endsWithLineBreak_ = true;
};

}  // namespace base
