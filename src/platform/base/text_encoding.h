#pragma once
// Conversions between the program's UTF-8 text and the Windows-1252 bytes of stored files,
// and the ASCII-only case rules that stored names follow.
//
// Windows-1252 leaves five bytes undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D); like the system's
// own converter they map to the C1 controls of the same value, so every byte string survives a
// round trip. Going the other way, a character with no Windows-1252 byte, and any malformed
// UTF-8 sequence, becomes '?'.

#include <string>
#include <string_view>

namespace base {

std::string Cp1252ToUtf8(std::string_view bytes);
std::string Utf8ToCp1252(std::string_view text);

// The one codec of stored names and texts. Text that Windows-1252 holds whole is written in
// it, so that older readers keep reading it; any other text (a Cyrillic folder, say) is written
// as its UTF-8 bytes, so that nothing becomes '?'. Reading takes valid UTF-8 that is not plain
// ASCII as UTF-8 and anything else as Windows-1252. Malformed UTF-8 given to the encoder is
// written as Windows-1252 with '?' for what it cannot read.
std::string EncodeStoredText(std::string_view text);
std::string DecodeStoredText(std::string_view bytes);

// Only 'a'..'z' and 'A'..'Z' change; every other byte, UTF-8 included, stays as it is.
char AsciiUpper(char c);
char AsciiLower(char c);
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);

// Compares as if both sides were upper-cased by AsciiUpper: <0, 0 or >0, bytes taken unsigned.
int AsciiCompareNoCase(std::string_view a, std::string_view b);
bool AsciiEqualNoCase(std::string_view a, std::string_view b);

}  // namespace base
