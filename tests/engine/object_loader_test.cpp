// Object files through the loader: recognition by content, the cache, and third-party models.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/geometry/model.h"
#include "engine/loaders/object_loader.h"
#include "engine_fixture.h"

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
