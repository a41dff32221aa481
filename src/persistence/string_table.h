#pragma once
// The string table of a container (chunk 1): every text is stored once and referred to
// everywhere else by a 32-bit string id.
//
//   0        no text
//   1        the empty text
//   2        a single blank " "
//   3..99    reserved: no text
//   100 + i  entry i of the table
//
// Texts are UTF-8 in memory and Windows-1252 in the chunk; they compare byte by byte, so two
// texts that differ in letter case get two ids.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace persistence {

inline constexpr std::uint32_t kNoStringId = 0;
inline constexpr std::uint32_t kEmptyStringId = 1;
inline constexpr std::uint32_t kBlankStringId = 2;
inline constexpr std::uint32_t kFirstTableStringId = 100;
inline constexpr std::uint32_t kStringTableHeaderSize = 12;

// The saver's side: hands out ids in first-use order.
class CUsedStrings {
  public:
    // Never 0: a missing text is stored as kNoStringId by the caller.
    std::uint32_t GetStringID(std::string_view text);

    bool IsEmpty() const { return texts_.empty(); }
    const std::vector<std::string>& texts() const { return texts_; }

    // The chunk data: {size, 12, count}, then each text and a zero byte. nullopt when the
    // table would not fit in a chunk.
    std::optional<std::vector<std::uint8_t>> Serialize() const;

  private:
    std::map<std::string, std::uint32_t, std::less<>> ids_;
    std::vector<std::string> texts_;
};

// The loader's side: the texts of a chunk 1 in id order, or nullopt when the chunk is too short
// or its count runs past its data.
std::optional<std::vector<std::string>> ParseStringTable(std::span<const std::uint8_t> data);

// The text of a string id in a loaded table; nullopt for 0, the reserved ids and ids past the
// table.
std::optional<std::string_view> StringById(const std::vector<std::string>& table, std::uint32_t id);

}  // namespace persistence
