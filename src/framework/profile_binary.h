#pragma once
// Byte values in the profile, kept as lower-case hexadecimal text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

std::string ToHex(std::span<const std::uint8_t> bytes);
// Empty for text that is not lower-case hexadecimal.
std::vector<std::uint8_t> FromHex(const std::string& text);

// The application's profile value as bytes; nothing when there is no application, the value is
// absent or it is not hexadecimal.
std::optional<std::vector<std::uint8_t>> GetProfileBinary(std::string_view section,
                                                          std::string_view key);
bool WriteProfileBinary(std::string_view section, std::string_view key,
                        std::span<const std::uint8_t> bytes);

}  // namespace framework
