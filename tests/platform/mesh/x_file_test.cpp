// X files: hand-made data and third-party test models read in place.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/mesh/x_file.h"

namespace mesh {
namespace {

const char* const kModelDir = "/usr/share/assimp/models/X/";

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// One triangle in a frame that doubles it, inside a frame that moves it by (10, 0, 0): the
// inner transform applies first. With a material and texture coordinates.
constexpr std::string_view kTriangle = R"(xof 0303txt 0032
Material Red {
 1.0;0.0;0.0;0.5;;
 12.0;
 0.25;0.25;0.25;;
 0.0;0.0;0.1;;
 TextureFilename { "Bricks.JPG"; }
}
Frame Moved {
 FrameTransformMatrix {
  1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 10.0,0.0,0.0,1.0;;
 }
 Frame Doubled {
 FrameTransformMatrix {
  2.0,0.0,0.0,0.0, 0.0,2.0,0.0,0.0, 0.0,0.0,2.0,0.0, 0.0,0.0,0.0,1.0;;
 }
 Mesh Tri {
  3;
  0.0;0.0;1.0;,
  0.0;1.0;1.0;,
  1.0;0.0;1.0;;
  1;
  3;0,1,2;;
  MeshMaterialList { 1; 1; 0;; { Red } }
  MeshTextureCoords { 3; 0.0;0.0;, 0.0;0.25;, 1.0;0.75;; }
 }
 }
}
)";

TEST(XFile, HandMadeTriangleKeepsTheFilesCoordinatesWindingAndV) {
    std::string error;
    const auto data = LoadXMesh(Bytes(kTriangle), &error);
    ASSERT_TRUE(data) << error;
    const Mesh& mesh = data->mesh;
    ASSERT_EQ(mesh.FaceCount(), 1u);
    EXPECT_EQ(mesh.layout.TexCoordSets(), 1);
    EXPECT_FALSE(mesh.layout.HasNormal());
    // The corners in file order, possibly starting elsewhere: (10,0,2) (10,2,2) (12,0,2).
    int first = 0;
    while (first < 3 && mesh.Position(mesh.Index(0, first)).y != 2.0f) {
        ++first;
    }
    ASSERT_LT(first, 3);
    const std::uint32_t corner[3] = {mesh.Index(0, (first + 2) % 3), mesh.Index(0, first),
                                     mesh.Index(0, (first + 1) % 3)};
    EXPECT_EQ(mesh.Position(corner[0]), (math::Vec3{10, 0, 2}));
    EXPECT_EQ(mesh.Position(corner[1]), (math::Vec3{10, 2, 2}));
    EXPECT_EQ(mesh.Position(corner[2]), (math::Vec3{12, 0, 2}));
    EXPECT_EQ(mesh.TexCoord(corner[1], 0), (math::Vec2{0, 0.25f}));
    EXPECT_EQ(mesh.TexCoord(corner[2], 0), (math::Vec2{1, 0.75f}));

    ASSERT_EQ(data->materials.size(), 1u);
    const XMaterial& red = data->materials[0];
    EXPECT_EQ(red.diffuse, (std::array<float, 4>{1, 0, 0, 0.5f}));
    EXPECT_FLOAT_EQ(red.power, 12);
    EXPECT_EQ(red.specular, (std::array<float, 3>{0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(red.emissive, (std::array<float, 3>{0, 0, 0.1f}));
    EXPECT_EQ(red.textureFile, "Bricks.JPG");
}

TEST(XFile, TestModelsHaveTheirTriangleCounts) {
    struct Case {
        const char* file;
        std::size_t triangles;
    };
    const Case cases[] = {
        {"Testwuson.X", 3732},    {"fromtruespace_bin32.x", 6656}, {"test_cube_compressed.x", 12},
        {"test_cube_text.x", 12}, {"test_cube_binary.x", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto bytes = ReadFile(std::string(kModelDir) + c.file);
        ASSERT_FALSE(bytes.empty()) << "assimp-testmodels is not installed";
        std::string error;
        const auto data = LoadXMesh(bytes, &error);
        ASSERT_TRUE(data) << error;
        EXPECT_EQ(data->mesh.FaceCount(), c.triangles);
        EXPECT_TRUE(IsValid(data->mesh));
        EXPECT_FALSE(data->materials.empty());
        for (const AttributeRange& range : data->mesh.attributeTable) {
            EXPECT_LT(range.attributeId, data->materials.size());
        }
    }
}

TEST(XFile, CubeFrameIsBakedIntoPositionsAndNormals) {
    // The cube's root frame swaps y and z. File face 0 is (0, 2, 1): corners (-1,-1,1),
    // (-1,-1,-1), (1,-1,-1) with the normal (0,-1,0); baked, in the same order and winding,
    // (-1,1,-1), (-1,-1,-1), (1,-1,-1) with the normal (0,0,-1).
    const auto data = LoadXMesh(ReadFile(std::string(kModelDir) + "test_cube_text.x"));
    ASSERT_TRUE(data);
    const Mesh& mesh = data->mesh;
    ASSERT_TRUE(mesh.layout.HasNormal());
    const auto near = [](math::Vec3 a, math::Vec3 b) { return math::Length(a - b) < 1e-5f; };
    int found = 0;
    for (std::size_t f = 0; f < mesh.FaceCount(); ++f) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = mesh.Index(f, k);
            const std::uint32_t b = mesh.Index(f, (k + 1) % 3);
            const std::uint32_t c = mesh.Index(f, (k + 2) % 3);
            if (near(mesh.Position(a), {-1, 1, -1}) && near(mesh.Position(b), {-1, -1, -1}) &&
                near(mesh.Position(c), {1, -1, -1})) {
                ++found;
                for (std::uint32_t v : {a, b, c}) {
                    EXPECT_TRUE(near(mesh.Normal(v), {0, 0, -1}));
                }
            }
        }
    }
    EXPECT_EQ(found, 1);
}

TEST(XFile, WusonVertexHasItsBakedPositionAndFileTextureCoordinates) {
    // Its first vertex (0, 0.498178, -0.2783) with (u, v) = (0.624434, 0.446202), moved by a
    // frame whose rows are (1,0,0), (0,0,1), (0,-1,0).
    const auto data = LoadXMesh(ReadFile(std::string(kModelDir) + "Testwuson.X"));
    ASSERT_TRUE(data);
    const Mesh& mesh = data->mesh;
    bool found = false;
    for (std::size_t v = 0; v < mesh.VertexCount() && !found; ++v) {
        const math::Vec3 p = mesh.Position(v);
        const math::Vec2 t = mesh.TexCoord(v, 0);
        found = std::fabs(p.x) < 1e-5f && std::fabs(p.y - 0.2783f) < 1e-5f &&
                std::fabs(p.z - 0.498178f) < 1e-5f && std::fabs(t.x - 0.624434f) < 1e-5f &&
                std::fabs(t.y - 0.446202f) < 1e-5f;
    }
    EXPECT_TRUE(found);
}

TEST(XFile, RefusesDataThatIsNotAnXFile) {
    std::string error;
    EXPECT_FALSE(LoadXMesh(Bytes("SP3D and more bytes here"), &error));
    EXPECT_EQ(error, "the data is not an X file");
    EXPECT_FALSE(LoadXMesh(ReadFile("/usr/share/assimp/models/invalid/empty.x"), &error));
    std::string cut(kTriangle.substr(0, kTriangle.size() / 2));
    EXPECT_FALSE(LoadXMesh(Bytes(cut), &error));
    EXPECT_FALSE(error.empty());
}

TEST(XFile, DamagedFileThatUpsetsTheImporterGivesAnError) {
    // One face index of the binary cube pushed far out of range: the importer trusts it.
    auto bytes = ReadFile(std::string(kModelDir) + "test_cube_binary.x");
    ASSERT_GT(bytes.size(), 1874u);
    ASSERT_EQ(bytes[1874], 0);
    bytes[1874] = 5;
    std::string error;
    EXPECT_FALSE(LoadXMesh(bytes, &error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}

// A copy of a model with some bytes set, or one bit flipped.
struct Damage {
    const char* file;
    std::size_t offset;
    std::vector<std::uint8_t> bytes;  // empty: flip bit `bit` of the byte at `offset`
    int bit = 0;
};

std::vector<std::uint8_t> Damaged(const Damage& damage) {
    auto bytes = ReadFile(std::string(kModelDir) + damage.file);
    if (damage.bytes.empty()) {
        bytes.at(damage.offset) ^= static_cast<std::uint8_t>(1u << damage.bit);
    } else {
        std::copy(damage.bytes.begin(), damage.bytes.end(), bytes.begin() + damage.offset);
    }
    return bytes;
}

// The binary cube's vertex list: its token at 944, its length word at 946 and the vertex count
// at 950; its face count at 1254. Flips there made the importer ask for gigabytes at once.
const Damage kDamages[] = {
    {"test_cube_binary.x", 945, {}, 7},
    {"test_cube_binary.x", 946, {}, 7},
    {"test_cube_binary.x", 1257, {}, 7},
    {"test_cube_binary.x", 1786, {}, 7},
    {"test_cube_binary.x", 946, {0xFF, 0xFF, 0xFF, 0x7F}},
    {"test_cube_binary.x", 950, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"test_cube_binary.x", 1254, {0xFF, 0xFF, 0xFF, 0x7F}},
    {"fromtruespace_bin32.x", 51176, {}, 1},
    {"fromtruespace_bin32.x", 58183, {}, 1},
};

TEST(XFile, DamagedCopiesAreRefusedWithinTheirTimeAndMemory) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(std::string(damage.file) + " at " + std::to_string(damage.offset));
        const auto bytes = Damaged(damage);
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(LoadXMesh(bytes, &error));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    }
    // The largest resident size any child reached, the inherited pages included.
    rusage children{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    EXPECT_LT(children.ru_maxrss, 1L << 20) << "kilobytes";
}

TEST(XFile, TextModelWithAHugeCountIsRefused) {
    auto bytes = ReadFile(std::string(kModelDir) + "test_cube_text.x");
    std::string text(bytes.begin(), bytes.end());
    const auto mesh = text.find("Mesh Cube {");
    ASSERT_NE(mesh, std::string::npos);
    const auto count = text.find("24;", mesh);
    ASSERT_NE(count, std::string::npos);
    text.replace(count, 2, "4000000000");
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(LoadXMesh(Bytes(text), &error));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(error.empty());
}

TEST(XFile, ImportBoundsGrowWithTheFileAboveTheirFloor) {
    const ChildBounds small = XImportBounds(1000);
    const ChildBounds large = XImportBounds(std::size_t{64} << 20);
    // Every model at hand takes under 10 MiB beyond what it inherits while it imports.
    EXPECT_GE(small.extraAddressSpace, std::uint64_t{128} << 20);
    EXPECT_LE(small.extraAddressSpace, std::uint64_t{1} << 30);
    EXPECT_GT(large.extraAddressSpace, std::uint64_t{64} << 20);
    EXPECT_LE(small.timeoutMs, 4000);
    EXPECT_GT(large.timeoutMs, small.timeoutMs);
}

}  // namespace
}  // namespace mesh
