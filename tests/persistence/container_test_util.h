#pragma once
// Containers assembled word by word, independent of the writer under test.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "persistence/loader.h"
#include "persistence/storage.h"

namespace persistence::testing {

class Bytes {
  public:
    Bytes& Words(std::initializer_list<std::uint32_t> words) {
        for (const std::uint32_t w : words) {
            for (int i = 0; i < 4; ++i) {
                bytes_.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
            }
        }
        return *this;
    }
    Bytes& Text(std::string_view text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    Bytes& Raw(const std::vector<std::uint8_t>& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Bytes& Zeros(std::size_t count) {
        bytes_.resize(bytes_.size() + count, 0);
        return *this;
    }
    const std::vector<std::uint8_t>& get() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

  private:
    std::vector<std::uint8_t> bytes_;
};

inline std::uint32_t Sum(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t sum = 0;
    for (const auto b : bytes) {
        sum += b;
    }
    return sum;
}

// "ZORU", zero type GUID, creator 0, header size 28.
inline Bytes FileHeader(std::uint32_t headerSize = 28) {
    Bytes b;
    b.Text("ZORU").Zeros(16).Words({0, headerSize});
    return b;
}

struct RawChunk {
    std::uint32_t id;
    std::vector<std::uint8_t> data;
};

// A well-formed container of the given chunks, laid out by hand.
inline std::vector<std::uint8_t> Container(const std::vector<RawChunk>& chunks) {
    Bytes b = FileHeader();
    b.Words({12, static_cast<std::uint32_t>(chunks.size()), 20});
    std::uint32_t offset = 28 + 12 + 20 * static_cast<std::uint32_t>(chunks.size());
    for (const auto& c : chunks) {
        const auto size = static_cast<std::uint32_t>(c.data.size());
        b.Words({c.id, 0, size, Sum(c.data), offset});
        offset += 16 + size;
    }
    for (const auto& c : chunks) {
        b.Words({c.id, 0, static_cast<std::uint32_t>(c.data.size()), Sum(c.data)}).Raw(c.data);
    }
    return b.get();
}

// A loader over bytes in memory.
struct Loaded {
    std::vector<std::uint8_t> bytes;
    CzoStorageMem storage{bytes};
    CzoLoader loader{storage, {}, "test"};

    explicit Loaded(std::vector<std::uint8_t> b, TypeValidator validator = {})
        : bytes(std::move(b)), loader(storage, std::move(validator), "test") {}
};

}  // namespace persistence::testing
