// 3DS files: chunk trees assembled by hand, and third-party test models read in place.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <numbers>

#include "chunk_3ds_builder.h"
#include "engine/geometry/parallel_jobs.h"
#include "engine/loaders/build_3ds.h"
#include "platform/base/byte_writer.h"
#include "platform/base/file.h"
#include "platform/math/matrix.h"

namespace tds {
namespace {

using namespace tds_test;

const char* const kModelDir = "/usr/share/assimp/models/3DS/";

// A triangle mesh named `name` with three vertices, two faces, texture coordinates and a face
// group of face 0 that wears the material "Red".
ChunkBytes TriangleObject(const std::string& name, std::uint16_t lastCorner = 2) {
    ChunkBytes faces{0x4120, {}};
    faces.Put<std::uint16_t>(2);
    faces.Put<std::uint16_t>(0)
        .Put<std::uint16_t>(1)
        .Put<std::uint16_t>(lastCorner)
        .Put<std::uint16_t>(0);
    faces.Put<std::uint16_t>(2).Put<std::uint16_t>(1).Put<std::uint16_t>(0).Put<std::uint16_t>(0);
    faces.Add(ChunkBytes{0x4130, {}}.Name("Red").Put<std::uint16_t>(1).Put<std::uint16_t>(0));
    ChunkBytes uv{0x4140, {}};
    uv.Put<std::uint16_t>(3).Put(0.0f).Put(0.25f).Put(1.0f).Put(0.0f).Put(0.0f).Put(1.0f);
    ChunkBytes mesh{0x4100, {}};
    mesh.Add(Vertices({{100, 0, 0}, {0, 100, 0}, {0, 0, 100}})).Add(faces).Add(uv);
    return ChunkBytes{0x4000, {}}.Name(name).Add(mesh);
}

ChunkBytes Light(bool spot, bool off) {
    ChunkBytes light{0x4600, {}};
    light.Put(10.0f).Put(20.0f).Put(30.0f);
    light.Add(ChunkBytes{0x0010, {}}.Put(1.0f).Put(0.5f).Put(0.25f));
    light.Add(ChunkBytes{0x465B, {}}.Put(2.0f));
    if (spot) {
        light.Add(ChunkBytes{0x4610, {}}.Put(0.0f).Put(0.0f).Put(0.0f).Put(30.0f).Put(40.0f));
    }
    if (off) {
        light.Add(ChunkBytes{0x4620, {}});
    }
    return ChunkBytes{0x4000, {}}.Name(spot ? (off ? "Off" : "Spot") : "Omni").Add(light);
}

ChunkBytes RedMaterial() {
    ChunkBytes material{0xAFFF, {}};
    material.Add(ChunkBytes{0xA000, {}}.Name("Red"));
    material.Add(ChunkBytes{0xA020, {}}.Add(
        ChunkBytes{0x0011, {}}.Put<std::uint8_t>(255).Put<std::uint8_t>(128).Put<std::uint8_t>(0)));
    return material;
}

// A track of `frames.size()` keys; `values` holds the floats of each key in turn.
ChunkBytes TrackChunk(std::uint16_t id, std::vector<std::uint32_t> frames,
                      std::vector<float> values) {
    ChunkBytes track{id, {}};
    track.Put<std::uint16_t>(0).Put<std::uint32_t>(0).Put<std::uint32_t>(0);
    track.Put(static_cast<std::uint32_t>(frames.size()));
    const std::size_t width = values.size() / frames.size();
    for (std::size_t k = 0; k < frames.size(); ++k) {
        track.Put(frames[k]).Put<std::uint16_t>(0);
        for (std::size_t i = 0; i < width; ++i) {
            track.Put(values[k * width + i]);
        }
    }
    return track;
}

ChunkBytes ObjectNode(const std::string& name, std::uint16_t id, std::uint16_t parent,
                      std::initializer_list<ChunkBytes> tracks) {
    ChunkBytes node{0xB002, {}};
    node.Add(ChunkBytes{0xB030, {}}.Put(id));
    node.Add(
        ChunkBytes{0xB010, {}}.Name(name).Put<std::uint16_t>(0).Put<std::uint16_t>(0).Put(parent));
    for (const auto& track : tracks) {
        node.Add(track);
    }
    return node;
}

TEST(Import3ds, HandMadeSceneGivesScaledPartsMaterialsAndSpotlights) {
    const auto bytes = SceneFile({RedMaterial(), TriangleObject("Tri"), Light(true, false),
                                  Light(true, true), Light(false, false)});
    ASSERT_TRUE(Is3dsChunkData(bytes));
    ImportRecord record;
    std::string error;
    ASSERT_TRUE(Parse3dsData(bytes, record, &error)) << error;
    ASSERT_EQ(record.materials.size(), 1u);
    EXPECT_FLOAT_EQ(record.materials[0].diffuse.y, 128.0f / 255.0f);

    LoadedGeometry geometry;
    ASSERT_EQ(Build3dsGeometry(record, geometry, &error), base::kOk) << error;
    ASSERT_EQ(geometry.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(geometry.vertices[0].x, 2.54f);  // 100 inches
    EXPECT_FLOAT_EQ(geometry.vertices[0].v, 0.75f);  // v is flipped
    // The group's face wears "Red"; the face in no group forms a part of its own.
    ASSERT_EQ(geometry.parts.size(), 2u);
    EXPECT_EQ(geometry.parts[0].materialIndex, 0);
    EXPECT_EQ(geometry.parts[1].materialIndex, -1);
    EXPECT_EQ(geometry.parts[1].firstTriangle, 1u);
    EXPECT_EQ(geometry.indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 0}));
    // Only the spotlight that is on becomes a light.
    ASSERT_EQ(geometry.lights.size(), 1u);
    EXPECT_FLOAT_EQ(geometry.lights[0].red, 2.0f);
    EXPECT_FLOAT_EQ(geometry.lights[0].z, 30.0f * 0.0254f);
    EXPECT_EQ(geometry.animation, nullptr);
}

TEST(Import3ds, DamagedOrForeignDataIsRefused) {
    const auto good = SceneFile({TriangleObject("Tri")});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool isChunkFile;
    };
    std::vector<std::uint8_t> tooLong = good;
    tooLong[2] = static_cast<std::uint8_t>(tooLong[2] + 1);
    std::vector<std::uint8_t> shortChunk = good;
    shortChunk[6 + 2] = 3;  // the editor chunk claims 3 bytes
    shortChunk[6 + 3] = shortChunk[6 + 4] = shortChunk[6 + 5] = 0;
    const Case cases[] = {
        {"a face names a missing vertex", SceneFile({TriangleObject("Tri", 7)}), true},
        {"a first chunk longer than the data", tooLong, false},
        {"a chunk length under 6", shortChunk, true},
        {"no bytes", {}, false},
        {"no mesh", SceneFile({RedMaterial()}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Is3dsChunkData(c.bytes), c.isChunkFile);
        ImportRecord record;
        std::string error;
        EXPECT_FALSE(Parse3dsData(c.bytes, record, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(record.meshes.empty());
    }
    // Every cut of a good file ends with an answer.
    for (std::size_t size = 0; size < good.size(); ++size) {
        ImportRecord record;
        Parse3dsData(std::span(good).first(size), record);
    }
}

// A mesh of 60,000 vertices (over half a megabyte) and one face over vertices 0, 1 and
// `lastCorner`, whose first vertex is `first`.
ChunkBytes LargeObject(const std::string& name, std::uint16_t lastCorner, math::Vec3 first) {
    std::vector<math::Vec3> points(60000, math::Vec3{1, 2, 3});
    points[0] = first;
    ChunkBytes faces{0x4120, {}};
    faces.Put<std::uint16_t>(1).Put<std::uint16_t>(0).Put<std::uint16_t>(1);
    faces.Put<std::uint16_t>(lastCorner).Put<std::uint16_t>(0);
    ChunkBytes mesh{0x4100, {}};
    mesh.Add(Vertices(points)).Add(faces);
    return ChunkBytes{0x4000, {}}.Name(name).Add(mesh);
}

TEST(Import3ds, LargeMeshesAreReadSideBySideInTheOrderOfTheFile) {
    // Read on several threads, the meshes keep the file's order, and of two damaged meshes the
    // earlier one gives the reason.
    const float infinity = std::numeric_limits<float>::infinity();
    const auto good = SceneFile({LargeObject("A", 2, {}), LargeObject("B", 2, {}),
                                 LargeObject("C", 2, {}), LargeObject("D", 2, {})});
    const auto damaged = SceneFile({LargeObject("A", 2, {}), LargeObject("B", 2, {infinity, 0, 0}),
                                    LargeObject("C", 60001, {}), LargeObject("D", 2, {})});
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        SetJobThreads(threads);
        ImportRecord record;
        EXPECT_TRUE(Parse3dsData(good, record));
        std::string names;
        for (const Mesh& mesh : record.meshes) {
            names += mesh.name;
        }
        EXPECT_EQ(names, "ABCD");
        std::string error;
        EXPECT_FALSE(Parse3dsData(damaged, record, &error));
        EXPECT_EQ(error, "a face has a corner at infinity or not a number");
        SetJobThreads(0);
    }
}

// A triangle mesh as other writers store it: a long name, and a face group that also lists faces
// that were never stored. `corner` is the third vertex, which may lie at infinity.
ChunkBytes ForeignObject(const std::string& name, math::Vec3 corner, bool cornerUsed = true) {
    ChunkBytes faces{0x4120, {}};
    faces.Put<std::uint16_t>(1);
    faces.Put<std::uint16_t>(0).Put<std::uint16_t>(1);
    faces.Put<std::uint16_t>(cornerUsed ? 2 : 3).Put<std::uint16_t>(0);
    faces.Add(ChunkBytes{0x4130, {}}
                  .Name("a material name of thirty chars")
                  .Put<std::uint16_t>(3)
                  .Put<std::uint16_t>(0)
                  .Put<std::uint16_t>(4)
                  .Put<std::uint16_t>(9));
    ChunkBytes mesh{0x4100, {}};
    mesh.Add(Vertices({{0, 0, 0}, {100, 0, 0}, corner, {0, 100, 0}})).Add(faces);
    return ChunkBytes{0x4000, {}}.Name(name).Add(mesh);
}

ChunkBytes FloatPercent(std::uint16_t id, float fraction) {
    return ChunkBytes{id, {}}.Add(ChunkBytes{0x0031, {}}.Put(fraction));
}

ChunkBytes ForeignMaterial() {
    ChunkBytes material{0xAFFF, {}};
    material.Add(ChunkBytes{0xA000, {}}.Name("a material name of thirty chars"));
    material.Add(FloatPercent(0xA041, 0.75f)).Add(FloatPercent(0xA050, 0.25f));
    material.Add(ChunkBytes{0xA081, {}});
    material.Add(ChunkBytes{0xA200, {}}
                     .Add(ChunkBytes{0xA300, {}}.Name("a texture name beyond 12.png"))
                     .Add(ChunkBytes{0x0031, {}}.Put(0.5f)));
    return material;
}

TEST(Import3ds, FilesOfOtherWritersAreRead) {
    const float inf = std::numeric_limits<float>::infinity();
    ImportRecord record;
    std::string error;
    ASSERT_TRUE(Parse3dsData(
        SceneFile({ForeignMaterial(), ForeignObject("an_object_of_other_writers", {0, 0, 100})}),
        record, &error))
        << error;
    ASSERT_EQ(record.meshes.size(), 1u);
    EXPECT_EQ(record.meshes[0].name, "an_object_of_other_writers");
    ASSERT_EQ(record.meshes[0].groups.size(), 1u);
    EXPECT_EQ(record.meshes[0].groups[0].faces, (std::vector<std::uint16_t>{0}));
    ASSERT_EQ(record.materials.size(), 1u);
    EXPECT_FLOAT_EQ(record.materials[0].shininessStrength, 0.75f);
    EXPECT_FLOAT_EQ(record.materials[0].transparency, 0.25f);
    EXPECT_EQ(record.materials[0].texture.name, "a texture name beyond 12.png");
    EXPECT_FLOAT_EQ(record.materials[0].texture.amount, 0.5f);
    LoadedGeometry geometry;
    ASSERT_EQ(Build3dsGeometry(record, geometry, &error), base::kOk) << error;
    ASSERT_EQ(geometry.parts.size(), 1u);
    EXPECT_EQ(geometry.parts[0].materialIndex, 0);  // found by its long name

    // A vertex at infinity that no face uses is moved out of the way; one that a face uses
    // makes the file unreadable.
    ASSERT_TRUE(Parse3dsData(SceneFile({ForeignObject("Tri", {inf, 0, 0}, false)}), record));
    for (const math::Vec3& v : record.meshes[0].vertices) {
        EXPECT_TRUE(std::isfinite(v.x));
    }
    EXPECT_FALSE(Parse3dsData(SceneFile({ForeignObject("Tri", {inf, 0, 0})}), record, &error));
    EXPECT_NE(error.find("infinity"), std::string::npos) << error;
}

TEST(Import3ds, MaterialsKeepTheirSidesAndHighlights) {
    struct Case {
        const char* what;
        float glossiness, strength;
        bool twoSided;
        float power, specular;
    };
    const Case cases[] = {
        {"no glossiness: no highlight", 0.0f, 1.0f, false, 0.0f, 0.0f},
        {"half glossiness", 0.5f, 0.5f, true, 25.0f, 0.4f},
        {"an exponent stored as glossiness", 50.0f, 1.0f, false, 100.0f, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Material material;
        material.diffuse = {0.5f, 0.5f, 0.5f};
        material.specular = {0.8f, 0.8f, 0.8f};
        material.shininess = c.glossiness;
        material.shininessStrength = c.strength;
        material.twoSided = c.twoSided;
        const MaterialDesc desc = Convert3dsMaterial(material);
        EXPECT_EQ(desc.twoSided, c.twoSided);
        EXPECT_FLOAT_EQ(desc.colours.power, c.power);
        EXPECT_FLOAT_EQ(desc.colours.specular.r, c.specular);
    }
}

TEST(Import3ds, NodesPlaceOnlyTheMeshesTheyName) {
    const auto placed = [](std::initializer_list<ChunkBytes> nodes) {
        ImportRecord record;
        EXPECT_TRUE(
            Parse3dsData(SceneFile({TriangleObject("A"), TriangleObject("B")}, nodes), record));
        LoadedGeometry geometry;
        EXPECT_EQ(Build3dsGeometry(record, geometry), base::kOk);
        return geometry.TriangleCount();
    };
    EXPECT_EQ(placed({}), 4u);
    EXPECT_EQ(placed({ObjectNode("A", 0, 0xFFFF, {})}), 2u);
    EXPECT_EQ(placed({ObjectNode("A", 0, 0xFFFF, {}), ObjectNode("A", 1, 0xFFFF, {})}), 4u);
}

TEST(Import3ds, AMirroringFrameKeepsTheFrontsOfFaces) {
    // The mesh's frame mirrors x, so its node's placement mirrors the stored vertices.
    ChunkBytes frame{0x4160, {}};
    for (float value : {-1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f}) {
        frame.Put(value);
    }
    ChunkBytes mesh{0x4100, {}};
    mesh.Add(Vertices({{100, 0, 0}, {0, 100, 0}, {0, 0, 100}})).Add(frame);
    ChunkBytes faces{0x4120, {}};
    faces.Put<std::uint16_t>(1).Put<std::uint16_t>(0).Put<std::uint16_t>(1).Put<std::uint16_t>(2);
    faces.Put<std::uint16_t>(0);
    mesh.Add(faces);
    ImportRecord record;
    ASSERT_TRUE(Parse3dsData(SceneFile({ChunkBytes{0x4000, {}}.Name("Tri").Add(mesh)},
                                       {ObjectNode("Tri", 0, 0xFFFF, {})}),
                             record));
    LoadedGeometry geometry;
    ASSERT_EQ(Build3dsGeometry(record, geometry), base::kOk);
    EXPECT_FLOAT_EQ(geometry.vertices[0].x, -2.54f);
    EXPECT_EQ(geometry.indices, (std::vector<std::uint32_t>{0, 2, 1}));
}

TEST(Import3ds, KeyframesBecomeAnAnimationThatStartsAtIdentity) {
    const float quarter = std::numbers::pi_v<float> / 2;
    const auto bytes =
        SceneFile({TriangleObject("Tri")},
                  {ObjectNode("Tri", 0, 0xFFFF,
                              {TrackChunk(0xB020, {0, 30}, {5, 0, 0, 5, 0, 10}),
                               TrackChunk(0xB021, {0, 30}, {0, 0, 0, 0, quarter, 0, 0, 1})}),
                   // Two nodes that name each other as parents end as roots.
                   ObjectNode("A", 1, 2, {}), ObjectNode("B", 2, 1, {})});
    ImportRecord record;
    ASSERT_TRUE(Parse3dsData(bytes, record));
    ASSERT_EQ(record.nodes.size(), 3u);
    LoadedGeometry geometry;
    ASSERT_EQ(Build3dsGeometry(record, geometry), base::kOk);
    // The node moves the mesh by (5, 0, 0) inches at frame 0.
    EXPECT_NEAR(geometry.vertices[0].x, 105 * 0.0254f, 1e-5f);
    ASSERT_NE(geometry.animation, nullptr);
    AnimationStruct_TYP& animation = *geometry.animation;
    ASSERT_EQ(animation.clips.size(), 1u);
    EXPECT_EQ(animation.clips[0].name, "3DS-Animation");
    EXPECT_FLOAT_EQ(animation.clips[0].end, 2.0f);
    ASSERT_EQ(animation.partTracks.size(), geometry.parts.size());
    EXPECT_EQ(animation.partTracks[0], 0u);
    EXPECT_EQ(animation.tracks[1].parent, -1);
    EXPECT_EQ(animation.tracks[2].parent, -1);

    const math::Mat4 start = EvaluateAnimationMatrix(animation, 0, nullptr, 0.0f);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(start[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
        }
    }
    // At the end the vertex at (2.54, 0, 0) m has turned a quarter about z and moved up.
    const math::Mat4 end = EvaluateAnimationMatrix(animation, 0, nullptr, 2.0f);
    const LoadedVertex& v = geometry.vertices[0];
    const math::Vec3 moved = math::TransformCoord({v.x, v.y, v.z}, end);
    EXPECT_NEAR(std::hypot(moved.x - 5 * 0.0254f, moved.y), 100 * 0.0254f, 1e-4f);
    EXPECT_NEAR(moved.z, 10 * 0.0254f, 1e-4f);
    EXPECT_TRUE(animation.tracks[1].frozen);
}

std::vector<std::uint8_t> ReadModel(const std::string& name) {
    auto bytes = base::ReadFileBytes(std::filesystem::path(kModelDir) / name);
    return bytes.value_or(std::vector<std::uint8_t>{});
}

TEST(Import3ds, EveryThirdPartyModelLoads) {
    const std::map<std::string, std::size_t> triangles = {
        {"fels.3ds", 768}, {"test1.3ds", 108}, {"cubes_with_alpha.3DS", 60}};
    std::size_t seen = 0;
    for (const auto& file : std::filesystem::directory_iterator(kModelDir)) {
        const std::string name = file.path().filename().string();
        std::string extension = file.path().extension().string();
        if (extension != ".3ds" && extension != ".3DS") {
            continue;
        }
        SCOPED_TRACE(name);
        const auto bytes = ReadModel(name);
        ImportRecord record;
        std::string error;
        ASSERT_TRUE(Is3dsChunkData(bytes));
        ASSERT_TRUE(Parse3dsData(bytes, record, &error)) << error;
        LoadedGeometry geometry;
        ASSERT_EQ(Build3dsGeometry(record, geometry, &error), base::kOk) << error;
        if (auto it = triangles.find(name); it != triangles.end()) {
            EXPECT_EQ(geometry.TriangleCount(), it->second);
            ++seen;
        }
        for (const LoadedVertex& v : geometry.vertices) {
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        }
        for (std::uint32_t index : geometry.indices) {
            ASSERT_LT(index, geometry.vertices.size());
        }
    }
    EXPECT_EQ(seen, triangles.size()) << "assimp-testmodels is not installed";
}

TEST(Import3ds, RotatingCubeTurns) {
    ImportRecord record;
    ASSERT_TRUE(Parse3dsData(ReadModel("RotatingCube.3DS"), record));
    LoadedGeometry geometry;
    ASSERT_EQ(Build3dsGeometry(record, geometry), base::kOk);
    ASSERT_NE(geometry.animation, nullptr);
    AnimationStruct_TYP& animation = *geometry.animation;
    const std::uint32_t track = animation.partTracks.at(0);
    ASSERT_LT(track, animation.tracks.size());
    const float end = animation.clips.at(0).end;
    ASSERT_GT(end, 0.0f);
    const math::Mat4 first = EvaluateAnimationMatrix(animation, track, nullptr, 0.0f);
    const math::Mat4 later = EvaluateAnimationMatrix(animation, track, nullptr, end / 3);
    EXPECT_FALSE(first == later);
    // A turn keeps lengths: the upper 3x3 block stays orthogonal.
    const math::Vec3 row{later[0][0], later[0][1], later[0][2]};
    EXPECT_NEAR(math::Length(row), math::Length(math::Vec3{first[0][0], first[0][1], first[0][2]}),
                1e-3f);
}

}  // namespace
}  // namespace tds
