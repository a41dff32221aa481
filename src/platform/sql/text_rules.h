#pragma once
// The text rules of the database layer: comparison that ignores case (umlauts and other
// letters of the Latin, Greek and Cyrillic alphabets too), and LIKE patterns with the
// wildcards the stored queries of the libraries were written for.
//
// Pattern characters: '*' any run of characters, '?' one character, '#' one decimal digit,
// "[abc]" one of the listed characters, "[!abc]" none of them, "[a-z]" a range. A '[' that is
// never closed matches itself. Everything else matches itself, ignoring case. Text is UTF-8;
// malformed bytes are taken one at a time and compared as they are.

#include <string>
#include <string_view>

namespace sql {

// The code point with its case folded to lower case.
char32_t FoldCase(char32_t c);

// <0, 0 or >0 after folding the case of both texts, code point by code point.
int CompareNoCase(std::string_view a, std::string_view b);

bool MatchesPattern(std::string_view text, std::string_view pattern);

}  // namespace sql
