#include "platform/sql/text_rules.h"

#include <vector>

namespace sql {
namespace {

// Decodes one code point at `pos` and advances past it. A malformed byte stands for itself.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    int extra = 0;
    char32_t value = lead;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        value = lead & 0x07;
    }
    if (extra == 0 || pos + static_cast<std::size_t>(extra) >= text.size()) {
        ++pos;
        return lead;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return lead;
        }
        value = (value << 6) | (next & 0x3F);
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return value;
}

std::vector<char32_t> Decode(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        out.push_back(NextCodePoint(text, pos));
    }
    return out;
}

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// Matches one bracket class starting after '['; `end` receives the index after ']'.
// Nullopt-like result through `valid` when the class is never closed.
bool MatchClass(const std::vector<char32_t>& pattern, std::size_t start, char32_t c,
                std::size_t& end, bool& valid) {
    std::size_t i = start;
    bool negate = false;
    if (i < pattern.size() && pattern[i] == U'!') {
        negate = true;
        ++i;
    }
    bool matched = false;
    bool first = true;
    while (i < pattern.size() && (pattern[i] != U']' || first)) {
        first = false;
        const char32_t low = FoldCase(pattern[i]);
        if (i + 2 < pattern.size() && pattern[i + 1] == U'-' && pattern[i + 2] != U']') {
            const char32_t high = FoldCase(pattern[i + 2]);
            if (c >= low && c <= high) {
                matched = true;
            }
            i += 3;
        } else {
            if (c == low) {
                matched = true;
            }
            ++i;
        }
    }
    if (i >= pattern.size()) {
        valid = false;
        return false;
    }
    valid = true;
    end = i + 1;
    return matched != negate;
}

bool Match(const std::vector<char32_t>& text, std::size_t t, const std::vector<char32_t>& pattern,
           std::size_t p) {
    while (p < pattern.size()) {
        const char32_t pc = pattern[p];
        if (pc == U'*') {
            while (p < pattern.size() && pattern[p] == U'*') {
                ++p;
            }
            if (p == pattern.size()) {
                return true;
            }
            for (std::size_t from = t; from <= text.size(); ++from) {
                if (Match(text, from, pattern, p)) {
                    return true;
                }
            }
            return false;
        }
        if (t >= text.size()) {
            return false;
        }
        const char32_t tc = FoldCase(text[t]);
        if (pc == U'?') {
            ++p;
        } else if (pc == U'#') {
            if (!IsDigit(tc)) {
                return false;
            }
            ++p;
        } else if (pc == U'[') {
            std::size_t end = 0;
            bool valid = false;
            const bool matched = MatchClass(pattern, p + 1, tc, end, valid);
            if (!valid) {
                if (tc != U'[') {
                    return false;
                }
                ++p;
            } else {
                if (!matched) {
                    return false;
                }
                p = end;
            }
        } else {
            if (FoldCase(pc) != tc) {
                return false;
            }
            ++p;
        }
        ++t;
    }
    return t == text.size();
}

}  // namespace

char32_t FoldCase(char32_t c) {
    if (c < 0x80) {
        return (c >= U'A' && c <= U'Z') ? c + 0x20 : c;
    }
    // Latin-1: À..Þ except ×.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return c + 0x20;
    }
    // Latin Extended-A: pairs of upper and lower case, with the odd stretch of Ĺ..Ň and Ź..Ž.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
        return c | 1;
    }
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
        return (c & 1) ? c + 1 : c;
    }
    if (c == 0x178) {
        return 0xFF;  // Ÿ
    }
    // Greek and Cyrillic capitals.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) {
        return c + 0x20;
    }
    if (c >= 0x410 && c <= 0x42F) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    return c;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = FoldCase(NextCodePoint(a, i));
        const char32_t cb = FoldCase(NextCodePoint(b, j));
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    if (i < a.size()) {
        return 1;
    }
    if (j < b.size()) {
        return -1;
    }
    return 0;
}

bool MatchesPattern(std::string_view text, std::string_view pattern) {
    return Match(Decode(text), 0, Decode(pattern), 0);
}

}  // namespace sql
