// Object files through the loader: recognition by content, the cache, and third-party models.

#include <gtest/gtest.h>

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

}  // namespace
