// Object files through the loader: recognition by content, the cache, and third-party models.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "chunk_3ds_builder.h"
#include "engine/geometry/model.h"
#include "engine/loaders/object_loader.h"
#include "engine_fixture.h"
#include "geometry_fixtures.h"
#include "platform/base/file.h"

namespace {

using ObjectLoaderTest = EngineTest;

const std::filesystem::path kModels = "/usr/share/assimp/models";

std::uint32_t Triangles(const Model_& model) {
    std::uint32_t count = 0;
    for (const PartRecord& part : model.parts()) {
        count += part.faceCount;
    }
    return count;
}

TEST_F(ObjectLoaderTest, ThirdPartyModelsLoadWithTheirTriangles) {
    const struct {
        const char* file;
        std::uint32_t triangles;
    } cases[] = {
        {"3DS/fels.3ds", 768},
        {"3DS/test1.3ds", 108},
        {"3DS/cubes_with_alpha.3DS", 60},
        {"X/Testwuson.X", 3732},
        {"X/fromtruespace_bin32.x", 6656},
        {"X/test_cube_compressed.x", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Model_* model = nullptr;
        ASSERT_EQ(ZVLoadModel((kModels / c.file).c_str(), &model), base::kOk);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(Triangles(*model), c.triangles);
        ZVReleaseModel(&model);
    }
}

TEST_F(ObjectLoaderTest, EveryFileOfTheThreeDsAndXFoldersLoads) {
    for (const char* folder : {"3DS", "X"}) {
        for (const auto& entry : std::filesystem::directory_iterator(kModels / folder)) {
            std::string extension = entry.path().extension().string();
            for (char& c : extension) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            if (extension != ".3ds" && extension != ".x") {
                continue;
            }
            SCOPED_TRACE(entry.path().string());
            Model_* model = nullptr;
            ASSERT_EQ(ZVLoadModel(entry.path().c_str(), &model), base::kOk);
            EXPECT_GT(Triangles(*model), 0u);
            ZVReleaseModel(&model);
        }
    }
}

TEST_F(ObjectLoaderTest, CacheSettingsAndUnknownData) {
    const std::string cube = (kModels / "3DS/test1.3ds").string();
    Model_* first = nullptr;
    Model_* second = nullptr;
    ASSERT_EQ(ZVLoadModel(cube.c_str(), &first), base::kOk);
    ASSERT_EQ(ZVLoadModel(cube.c_str(), &second), base::kOk);
    EXPECT_EQ(first, second);  // the cached model, with one more reference
    ZVReleaseModel(&second);
    ZVReleaseModel(&first);

    Model_* model = reinterpret_cast<Model_*>(1);
    EXPECT_EQ(ZVLoadModelEx(cube.c_str(), 0, 0, &model), kObject3dsNotAllowed);
    EXPECT_EQ(model, nullptr);

    // Bytes that no reader takes fail, and their block does not stay cached.
    const auto path = std::filesystem::temp_directory_path() / "zr_unknown_object.bin";
    std::ofstream(path, std::ios::binary) << "not an object file at all";
    const std::size_t cachedBefore = root().loaders().cachedBlocks().size();
    EXPECT_EQ(ZVLoadModel(path.c_str(), &model), base::kFail);
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(root().loaders().cachedBlocks().size(), cachedBefore);
    std::filesystem::remove(path);

    EXPECT_EQ(ZVLoadModel(nullptr, &model), base::kInvalidArg);
    EXPECT_EQ(ZVLoadModel("", &model), base::kFail);
}

// A "Z3DD" container of a cube, as the program writes it.
std::vector<std::uint8_t> CubeContainer() {
    ModelHolder cube(Cube());
    EXPECT_EQ(cube.result, base::kOk);
    std::uint8_t* blob = nullptr;
    std::uint32_t size = 0;
    EXPECT_EQ(ZVSaveModelToBlob(cube.model, nullptr, &blob, &size), base::kOk);
    std::vector<std::uint8_t> bytes(blob, blob + size);
    ZVFreeBuffer(&blob);
    return bytes;
}

TEST_F(ObjectLoaderTest, AFileThatIsRefusedSaysWhy) {
    using tds_test::ChunkBytes;
    // A face list that counts five faces and stores one.
    ChunkBytes faces{0x4120, {}};
    faces.Put<std::uint16_t>(5);
    for (std::uint16_t word : {0, 1, 2, 0}) {
        faces.Put(word);
    }
    ChunkBytes mesh{0x4100, {}};
    mesh.Add(tds_test::Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})).Add(faces);
    ChunkBytes object{0x4000, {}};
    object.Name("Tri");
    object.Add(mesh);
    ChunkBytes material{0xAFFF, {}};
    material.Add(ChunkBytes{0xA000, {}}.Name("Red"));
    const auto cutFaces = tds_test::SceneFile({object});
    const auto noMesh = tds_test::SceneFile({material});

    const auto container = CubeContainer();
    constexpr std::size_t kGeometryCountWord = 20 + 4;
    auto missingChunk = container;
    missingChunk[kGeometryCountWord] = 2;
    auto badAnimation = container;
    badAnimation.insert(badAnimation.end(), 64, 0xAB);

    const struct {
        const char* file;
        std::vector<std::uint8_t> bytes;
        const char* why;
    } cases[] = {
        {"cut_faces.3ds", cutFaces, "a face list runs past its chunk"},
        {"no_mesh.3ds", noMesh, "the file holds no mesh"},
        {"missing_chunk.e3d", missingChunk, "fewer chunks than its header counts"},
        {"bad_animation.e3d", badAnimation, "animation is damaged"},
        {"unknown.bin", {'n', 'o', 'n', 'e'}, "not a format this program reads"},
    };
    const auto folder =
        std::filesystem::temp_directory_path() / ("zr-refused-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(base::WriteFileAtomically(folder / c.file, c.bytes));
        std::string reason;
        ObjectLoadSettings settings;
        settings.useCache = false;
        settings.reason = &reason;
        Model_* model = nullptr;
        EXPECT_TRUE(base::Failed(LoadObjectFile((folder / c.file).c_str(), settings, &model)));
        EXPECT_EQ(model, nullptr);
        EXPECT_NE(reason.find(c.why), std::string::npos) << reason;
    }
    // The container as written opens.
    ASSERT_TRUE(base::WriteFileAtomically(folder / "cube.e3d", container));
    Model_* model = nullptr;
    EXPECT_EQ(ZVLoadModelEx((folder / "cube.e3d").c_str(), 0, 1, &model), base::kOk);
    ZVReleaseModel(&model);
    std::filesystem::remove_all(folder);
}

// While the engine keeps file data, a large file's bytes leave memory as soon as the model no
// longer reads them, and come back byte for byte when asked for, after the file has changed
// and gone. A small file's bytes stay where they are.
TEST_F(ObjectLoaderTest, KeptBytesComeBackAsTheyWereReadAfterTheFileIsGone) {
    using tds_test::ChunkBytes;
    ChunkBytes faces{0x4120, {}};
    faces.Put<std::uint16_t>(1);
    for (std::uint16_t word : {0, 1, 2, 0}) {
        faces.Put(word);
    }
    ChunkBytes mesh{0x4100, {}};
    mesh.Add(tds_test::Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})).Add(faces);
    ChunkBytes object{0x4000, {}};
    object.Name("Tri").Add(mesh);
    // A chunk that no reader knows makes the file large.
    ChunkBytes filler{0x7777, {}};
    filler.body.resize(AllLoaders_::kLeastBytesSetAside + 4321);
    for (std::size_t i = 0; i < filler.body.size(); ++i) {
        filler.body[i] = static_cast<std::uint8_t>(i * 31 + i / 977);
    }
    const auto large = tds_test::SceneFile({object, filler});
    const auto small = tds_test::SceneFile({object});

    const auto folder =
        std::filesystem::temp_directory_path() / ("zr-kept-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    root().loaders().SetOption(AllLoaders_::kOptionKeepFileData, 1);
    for (const auto* bytes : {&large, &small}) {
        const bool isLarge = bytes == &large;
        SCOPED_TRACE(isLarge ? "large" : "small");
        const auto path = folder / (isLarge ? "large.3ds" : "small.3ds");
        ASSERT_TRUE(base::WriteFileAtomically(path, *bytes));
        Model_* model = nullptr;
        ASSERT_EQ(ZVLoadModel(path.c_str(), &model), base::kOk);
        EXPECT_EQ(Triangles(*model), 1u);
        EXPECT_EQ(model->loadedData()->data == nullptr, isLarge);

        ASSERT_TRUE(base::WriteFileAtomically(path, small == *bytes ? large : small));
        std::filesystem::remove(path);
        std::uint32_t size = 0;
        const std::uint8_t* data = nullptr;
        ASSERT_EQ(ZVGetLoadedPartData(model, &size, &data, nullptr), base::kOk);
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(std::vector<std::uint8_t>(data, data + size) == *bytes);
        ZVReleaseModel(&model);
    }
    root().loaders().SetOption(AllLoaders_::kOptionKeepFileData, 0);
    std::filesystem::remove_all(folder);
}

std::vector<std::pair<std::uint32_t, LoadedPart_*>> g_created;

TEST_F(ObjectLoaderTest, TheCreationCallbackHearsOfEveryModelMadeFromAFile) {
    g_created.clear();
    ASSERT_EQ(ZVSetTextureWriteProtectCallback(
                  [](std::uintptr_t, std::uint32_t kind, const char*, std::uintptr_t,
                     LoadedPart_* part) { g_created.emplace_back(kind, part); }),
              base::kOk);
    const std::string cube = (kModels / "3DS/test1.3ds").string();
    Model_* model = nullptr;
    ASSERT_EQ(ZVLoadModelEx(cube.c_str(), 0, 1, &model), base::kOk);
    ZVSetTextureWriteProtectCallback(nullptr);
    const auto heard = std::find(g_created.begin(), g_created.end(),
                                 std::pair<std::uint32_t, LoadedPart_*>{kKindObjectFile, model});
    EXPECT_NE(heard, g_created.end());
    ZVReleaseModel(&model);
}

// A loader that reads nothing itself but reports levels of detail and one alternative for the
// test cube.
struct LinkedModelsLoader {
    static int Read(const LoaderRequestStruct_TYP*, void**, std::uint32_t*, std::uintptr_t*,
                    std::uintptr_t*) {
        return kLoaderNotMine;
    }
    static void Free(void*, void*, std::uintptr_t, std::uintptr_t, LoadedPart_*) {}
    static bool IsMain(const char* name) {
        return std::string(name).ends_with("TEST_CUBE_COMPRESSED.X");
    }
    static int Levels(void* self, const char* name, std::vector<LoaderLODStruct_TYP>* levels) {
        ++static_cast<LinkedModelsLoader*>(self)->levelQuestions;
        if (!IsMain(name)) {
            return -1;
        }
        *levels = {{(kModels / "3DS/fels.3ds").string(), 50.0f},
                   {(kModels / "3DS/test1.3ds").string(), 10.0f},
                   {(kModels / "3DS/missing.3ds").string(), 20.0f},
                   {(kModels / "3DS/cubes_with_alpha.3DS").string(), 30.0f}};
        return 0;
    }
    static int Alternatives(void*, const char* name,
                            std::vector<LoaderAlternativeStruct_TYP>* alternatives) {
        if (!IsMain(name)) {
            return -1;
        }
        *alternatives = {{(kModels / "3DS/test1.3ds").string(), 2.0f}};
        return 0;
    }
    int levelQuestions = 0;
};

TEST_F(ObjectLoaderTest, LevelsOfDetailAndAlternativesAreAttachedOnce) {
    LinkedModelsLoader reporter;
    LoaderDescStruct_TYP desc;
    desc.read = LinkedModelsLoader::Read;
    desc.free = LinkedModelsLoader::Free;
    desc.userData = &reporter;
    desc.getLodLevels = LinkedModelsLoader::Levels;
    desc.getAlternatives = LinkedModelsLoader::Alternatives;
    Loader_* loader = nullptr;
    ASSERT_EQ(ZVCreateLoader(2, &desc, 1, &loader), base::kOk);

    const std::string cube = (kModels / "X/test_cube_compressed.x").string();
    Model_* model = nullptr;
    ASSERT_EQ(ZVLoadModel(cube.c_str(), &model), base::kOk);
    const auto check = [&] {
        ASSERT_EQ(model->levelsOfDetail().size(), 3u);  // the missing level is skipped
        const std::pair<float, std::uint32_t> expected[] = {
            {10.0f, 108}, {30.0f, 60}, {50.0f, 768}};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(model->levelsOfDetail()[i].value, expected[i].first);
            EXPECT_EQ(Triangles(*model->levelsOfDetail()[i].model), expected[i].second);
        }
        ASSERT_EQ(model->alternatives().size(), 1u);
        EXPECT_EQ(model->alternatives()[0].value, 2.0f);
        EXPECT_TRUE(model->alternatives()[0].model->alternatives().empty());
    };
    check();
    const int questions = reporter.levelQuestions;
    Model_* again = nullptr;
    ASSERT_EQ(ZVLoadModel(cube.c_str(), &again), base::kOk);
    EXPECT_EQ(again, model);
    check();
    EXPECT_EQ(reporter.levelQuestions, questions);
    ZVReleaseModel(&again);
    ZVReleaseModel(&model);
    ZVReleaseLoader(&loader);
}

// Whether the texture on the cube's front face (the faces at the smallest y) is mirrored, as
// seen from the front: +1 for the same turning sense of (x, z) and (u, v), -1 for the other.
float FrontFaceTextureSense(const Model_& model) {
    const APXMesh_* chunk = model.MainData()->Chunk(0);
    BufferLock lock(*chunk->mesh()->vertexBuffer());
    const auto* vertices = reinterpret_cast<const ModelVertex*>(lock.bytes().data());
    float low = 1e30f;
    for (std::uint32_t v = 0; v < chunk->mesh()->VertexCount(); ++v) {
        low = std::min(low, vertices[v].position.y);
    }
    const auto indices = chunk->mesh()->Indices();
    float sense = 0;
    for (std::size_t f = 0; f + 2 < indices.size(); f += 3) {
        const ModelVertex& a = vertices[indices[f]];
        const ModelVertex& b = vertices[indices[f + 1]];
        const ModelVertex& c = vertices[indices[f + 2]];
        if (std::max({a.position.y, b.position.y, c.position.y}) > low + 1e-3f) {
            continue;
        }
        const float shape = (b.position.x - a.position.x) * (c.position.z - a.position.z) -
                            (b.position.z - a.position.z) * (c.position.x - a.position.x);
        const float texture = (b.tex0.x - a.tex0.x) * (c.tex0.y - a.tex0.y) -
                              (b.tex0.y - a.tex0.y) * (c.tex0.x - a.tex0.x);
        sense += shape * texture > 0 ? 1.0f : -1.0f;
    }
    return sense > 0 ? 1.0f : -1.0f;
}

TEST_F(ObjectLoaderTest, AnXCubeIsNotMirroredAgainstTheThreeDsCubeItWasMadeFrom) {
    // Both files hold the same textured cube; the X one is left-handed.
    float direction[2] = {0, 0};
    const char* files[] = {"3DS/cube_with_diffuse_texture.3DS", "X/test.x"};
    for (int i = 0; i < 2; ++i) {
        Model_* model = nullptr;
        ASSERT_EQ(ZVLoadModel((kModels / files[i]).c_str(), &model), base::kOk);
        direction[i] = FrontFaceTextureSense(*model);
        ZVReleaseModel(&model);
    }
    EXPECT_EQ(direction[0], direction[1]);
}

}  // namespace
