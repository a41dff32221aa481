#pragma once
// The clipboard: text, and data of formats the program registers by name. Data of a registered
// format travels as bytes under a MIME type of the program's own ("application/x-zenor-NAME").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

using ClipboardFormat = std::string;

// The same name gives the same format. Names are taken as they are (case matters).
ClipboardFormat RegisterClipboardFormat(std::string_view name);

// Replaces what the clipboard holds with the bytes.
void SetClipboardData(const ClipboardFormat& format, const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> GetClipboardData(const ClipboardFormat& format);
bool ClipboardHasFormat(const ClipboardFormat& format);

void SetClipboardText(std::string_view text);
std::optional<std::string> GetClipboardText();

}  // namespace ui
