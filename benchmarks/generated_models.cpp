#include "generated_models.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>

namespace bench {
namespace {

// Chunk ids of the 3DS file, as the format numbers them.
enum ChunkId : std::uint16_t {
    kMain = 0x4D4D,
    kVersion = 0x0002,
    kEditor = 0x3D3D,
    kMaterial = 0xAFFF,
    kMaterialName = 0xA000,
    kDiffuse = 0xA020,
    kColour24 = 0x0011,
    kNamedObject = 0x4000,
    kTriangleMesh = 0x4100,
    kVertices = 0x4110,
    kFaces = 0x4120,
    kFaceMaterial = 0x4130,
    kSmoothing = 0x4150,
};

class ChunkWriter {
  public:
    std::size_t Begin(std::uint16_t id) {
        const std::size_t start = bytes.size();
        U16(id);
        U32(0);
        return start;
    }
    void End(std::size_t start) {
        const auto length = static_cast<std::uint32_t>(bytes.size() - start);
        std::memcpy(bytes.data() + start + 2, &length, 4);
    }
    void U16(std::uint16_t v) { Raw(&v, 2); }
    void U32(std::uint32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void Text(const std::string& text) { Raw(text.c_str(), text.size() + 1); }
    void Raw(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    std::vector<std::uint8_t> bytes;
};

void WriteMaterial(ChunkWriter& out, const std::string& name, int index) {
    const std::size_t material = out.Begin(kMaterial);
    const std::size_t nameChunk = out.Begin(kMaterialName);
    out.Text(name);
    out.End(nameChunk);
    const std::size_t diffuse = out.Begin(kDiffuse);
    const std::size_t colour = out.Begin(kColour24);
    const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(60 + index * 4),
                                 static_cast<std::uint8_t>(200 - index * 3), 120};
    out.Raw(rgb, 3);
    out.End(colour);
    out.End(diffuse);
    out.End(material);
}

void WriteGrid(ChunkWriter& out, const std::string& name, const std::string& material, int index,
               int cells) {
    const int side = cells + 1;
    const std::size_t object = out.Begin(kNamedObject);
    out.Text(name);
    const std::size_t mesh = out.Begin(kTriangleMesh);

    const std::size_t vertices = out.Begin(kVertices);
    out.U16(static_cast<std::uint16_t>(side * side));
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const GridPoint point = RippledGridPoint(index, cells, column, row);
            out.F32(point.x);
            out.F32(point.y);
            out.F32(point.z);
        }
    }
    out.End(vertices);

    const std::size_t faces = out.Begin(kFaces);
    const int faceCount = cells * cells * 2;
    out.U16(static_cast<std::uint16_t>(faceCount));
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            const auto t = GridCellTriangles(cells, column, row);
            for (std::uint32_t v :
                 {t[0], t[1], t[2], std::uint32_t{7}, t[3], t[4], t[5], std::uint32_t{7}})
                out.U16(static_cast<std::uint16_t>(v));
        }
    }
    const std::size_t faceMaterial = out.Begin(kFaceMaterial);
    out.Text(material);
    out.U16(static_cast<std::uint16_t>(faceCount));
    for (int face = 0; face < faceCount; ++face)
        out.U16(static_cast<std::uint16_t>(face));
    out.End(faceMaterial);
    const std::size_t smoothing = out.Begin(kSmoothing);
    for (int face = 0; face < faceCount; ++face)
        out.U32(1);
    out.End(smoothing);
    out.End(faces);

    out.End(mesh);
    out.End(object);
}

}  // namespace

GridPoint RippledGridPoint(int mesh, int cells, int column, int row) {
    const float u = static_cast<float>(column) / static_cast<float>(cells);
    const float v = static_cast<float>(row) / static_cast<float>(cells);
    const float dzdu = 0.05f * 12.0f * std::cos(u * 12.0f) * std::cos(v * 9.0f);
    const float dzdv = -0.05f * 9.0f * std::sin(u * 12.0f) * std::sin(v * 9.0f);
    const float length = std::sqrt(dzdu * dzdu + dzdv * dzdv + 1.0f);
    return {static_cast<float>(mesh % 7) * 1.1f + u,
            static_cast<float>(mesh / 7) * 1.1f + v,
            0.05f * std::sin(u * 12.0f) * std::cos(v * 9.0f),
            -dzdu / length,
            -dzdv / length,
            1.0f / length};
}

std::array<std::uint32_t, 6> GridCellTriangles(int cells, int column, int row) {
    const auto side = static_cast<std::uint32_t>(cells + 1);
    const auto corner = static_cast<std::uint32_t>(row) * side + static_cast<std::uint32_t>(column);
    const std::uint32_t up = corner + side;
    return {corner, corner + 1, up + 1, corner, up + 1, up};
}

std::vector<std::uint8_t> RippledGrid3ds(int meshes, int cells) {
    ChunkWriter out;
    const std::size_t main = out.Begin(kMain);
    const std::size_t version = out.Begin(kVersion);
    out.U32(3);
    out.End(version);
    const std::size_t editor = out.Begin(kEditor);
    for (int i = 0; i < meshes; ++i) {
        WriteMaterial(out, "material" + std::to_string(i), i);
    }
    for (int i = 0; i < meshes; ++i) {
        WriteGrid(out, "grid" + std::to_string(i), "material" + std::to_string(i), i, cells);
    }
    out.End(editor);
    out.End(main);
    return std::move(out.bytes);
}

std::filesystem::path WriteTemporary(const char* name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

const std::string& GridFile3ds(int meshes, int cells) {
    static std::map<std::pair<int, int>, std::string> files;
    const std::pair key{meshes, cells};
    auto found = files.find(key);
    if (found == files.end()) {
        const std::string name =
            "zenor_bench_grid_" + std::to_string(meshes) + "_" + std::to_string(cells) + ".3ds";
        found =
            files.emplace(key, WriteTemporary(name.c_str(), RippledGrid3ds(meshes, cells))).first;
    }
    return found->second;
}

}  // namespace bench
