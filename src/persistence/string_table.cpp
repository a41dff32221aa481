#include "persistence/string_table.h"

#include <limits>

#include "persistence/container_format.h"
#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/base/text_encoding.h"

namespace persistence {

std::uint32_t CUsedStrings::GetStringID(std::string_view text) {
    if (text.empty()) {
        return kEmptyStringId;
    }
    if (text == " ") {
        return kBlankStringId;
    }
    if (const auto found = ids_.find(text); found != ids_.end()) {
        return found->second;
    }
    const auto id = static_cast<std::uint32_t>(kFirstTableStringId + texts_.size());
    texts_.emplace_back(text);
    ids_.emplace(texts_.back(), id);
    return id;
}

std::optional<std::vector<std::uint8_t>> CUsedStrings::Serialize() const {
    std::vector<std::string> stored;
    stored.reserve(texts_.size());
    std::uint64_t size = kStringTableHeaderSize;
    for (const auto& text : texts_) {
        stored.push_back(base::EncodeStoredText(text));
        size += stored.back().size() + 1;
    }
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    base::ByteWriter out;
    out.Reserve(size);
    out.U32(static_cast<std::uint32_t>(size));
    out.U32(kStringTableHeaderSize);
    out.U32(static_cast<std::uint32_t>(stored.size()));
    for (const auto& text : stored) {
        out.CString(text);
    }
    return out.Take();
}

std::optional<std::vector<std::string>> ParseStringTable(std::span<const std::uint8_t> data) {
    auto block = ReadBlock(data, kStringTableHeaderSize);
    if (!block) {
        return std::nullopt;
    }
    const std::uint32_t count = block->header.U32();
    auto& in = block->payload;
    // Every text takes at least its zero byte.
    if (!in.CanRead(count)) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    texts.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        texts.push_back(base::DecodeStoredText(in.CString()));
        if (!in.ok()) {
            return std::nullopt;
        }
    }
    return texts;
}

std::optional<std::string_view> StringById(const std::vector<std::string>& table,
                                           std::uint32_t id) {
    switch (id) {
        case kNoStringId:
            return std::nullopt;
        case kEmptyStringId:
            return std::string_view("");
        case kBlankStringId:
            return std::string_view(" ");
        default:
            break;
    }
    if (id < kFirstTableStringId || id - kFirstTableStringId >= table.size()) {
        return std::nullopt;
    }
    return table[id - kFirstTableStringId];
}

}  // namespace persistence
