#pragma once
// Texts of string resources made of '\n'-separated parts (a command's status prompt, then its
// short name).

#include <cstdint>
#include <string>

namespace framework {

// The part of a '\n'-separated text, counted from 0; empty when it has fewer parts.
std::string TextPart(const std::string& text, int index);
// The string resource: option 0 gives the whole text, option n its n-th part counted from 1.
std::string ZFLoadStringPart(std::uint32_t id, int option);

}  // namespace framework
