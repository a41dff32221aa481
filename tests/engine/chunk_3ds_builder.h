#pragma once
// 3DS chunk files assembled by hand for tests.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/math/types.h"

namespace tds_test {

// A chunk: id, length including the 6-byte header, body.
struct ChunkBytes {
    std::uint16_t id;
    std::vector<std::uint8_t> body;

    ChunkBytes& Add(const ChunkBytes& child) {
        auto bytes = child.Encode();
        body.insert(body.end(), bytes.begin(), bytes.end());
        return *this;
    }
    template <typename T>
    ChunkBytes& Put(T value) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        body.insert(body.end(), p, p + sizeof(T));
        return *this;
    }
    ChunkBytes& Name(const std::string& text) {
        body.insert(body.end(), text.begin(), text.end());
        body.push_back(0);
        return *this;
    }
    std::vector<std::uint8_t> Encode() const {
        ChunkBytes out{0, {}};
        out.Put(id).Put(static_cast<std::uint32_t>(body.size() + 6));
        out.body.insert(out.body.end(), body.begin(), body.end());
        return out.body;
    }
};

inline ChunkBytes Vertices(const std::vector<math::Vec3>& points) {
    ChunkBytes chunk{0x4110, {}};
    chunk.Put(static_cast<std::uint16_t>(points.size()));
    for (auto p : points) {
        chunk.Put(p.x).Put(p.y).Put(p.z);
    }
    return chunk;
}

// A file of one editor chunk (master scale 1, then `editorChunks`) and, when given, a keyframer
// chunk.
inline std::vector<std::uint8_t> SceneFile(std::initializer_list<ChunkBytes> editorChunks,
                                           std::initializer_list<ChunkBytes> keyframerChunks = {}) {
    ChunkBytes editor{0x3D3D, {}};
    editor.Add(ChunkBytes{0x0100, {}}.Put(1.0f));
    for (const auto& chunk : editorChunks) {
        editor.Add(chunk);
    }
    ChunkBytes main{0x4D4D, {}};
    main.Add(editor);
    if (keyframerChunks.size() != 0) {
        ChunkBytes keyframer{0xB000, {}};
        for (const auto& chunk : keyframerChunks) {
            keyframer.Add(chunk);
        }
        main.Add(keyframer);
    }
    return main.Encode();
}

}  // namespace tds_test
