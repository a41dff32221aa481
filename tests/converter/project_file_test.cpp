// Renderer projects: a saved project reopens with the same scene, camera and settings after its
// source files are gone, and draws the same picture; damaged projects are refused by name.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include <fcntl.h>

#include "converter/document/document.h"
#include "converter/document/image_layer.h"
#include "converter/document/project_file.h"
#include "converter/player/player_control.h"
#include "engine/core/engine_root.h"
#include "engine/zv_api.h"
#include "picture_difference.h"

namespace converter {
namespace {

const std::filesystem::path kSamples = std::filesystem::path(ZR_SOURCE_DIR) / "samples";

class Projects : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(ZVStart(nullptr), base::kOk);
        // Tests run side by side: each has a folder of its own.
        folder = std::filesystem::temp_directory_path() /
                 ("zenor_projects_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const char* name : {"courtyard.3ds", "TILES.PNG", "BRICKS.PNG"}) {
            std::filesystem::copy_file(kSamples / name, folder / name);
        }
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        EXPECT_EQ(ZVStop(), base::kOk);
    }

    static QImage Draw(Ck4vConvDoc& document) {
        CPlayerControl player;
        player.AttachEngine(CurrentRoot());
        player.SetObjects(document.GetConversionJob()->GetSecondObjectSet().Handles());
        player.SetCamera(*document.GetStoredViewState());
        return player.RenderToImage({160, 120});
    }

    // A camera that looks at the whole courtyard from above one corner.
    static CameraRecord CourtyardCamera() {
        CameraRecord camera;
        camera.eye = {6, -8, 5};
        camera.target = {0, 0, 0.5f};
        camera.up = {0, 0, 1};
        camera.window[0] = -3;
        camera.window[1] = 3;
        camera.window[2] = 2;
        camera.window[3] = -2;
        camera.nearPlane = 0.1f;
        camera.farPlane = 60;
        return camera;
    }

    std::filesystem::path folder;
};

TEST_F(Projects, SavedProjectReopensAloneWithItsCameraAndSettings) {
    const CameraRecord camera = CourtyardCamera();
    const auto project = folder / "scene.rtr";
    QImage before;
    {
        Ck4vConvDoc document;
        std::string error;
        ASSERT_TRUE(document.OnOpenDocument(folder / "courtyard.3ds", &error)) << error;
        document.SetStoredViewState(camera);
        document.SetBrightness(1.5f);
        document.GetConversionJob()->GetSceneOptionWord() = 4 | 2;
        document.SetViewpoints({{camera, "Über den Hof"}});
        EXPECT_FALSE(document.OnSaveDocument(folder / "courtyard.obj", &error))
            << "only containers and projects are written";
        ASSERT_TRUE(document.OnSaveDocument(project, &error)) << error;
        before = Draw(document);
    }
    for (const char* name : {"courtyard.3ds", "TILES.PNG", "BRICKS.PNG"}) {
        std::filesystem::remove(folder / name);
    }

    Ck4vConvDoc reopened;
    std::string error;
    ASSERT_TRUE(reopened.OnOpenDocument(project, &error)) << error;
    EXPECT_TRUE(reopened.IsProjectOrPending());
    ASSERT_TRUE(reopened.GetStoredViewState());
    EXPECT_EQ(reopened.GetStoredViewState()->eye.x, 6.0f);
    EXPECT_EQ(reopened.GetStoredViewState()->window[2], 2.0f);
    EXPECT_EQ(reopened.GetBrightness(), 1.5f);
    EXPECT_EQ(reopened.GetConversionJob()->GetSceneOptionWord(), 6u);
    ASSERT_EQ(reopened.GetViewpoints().size(), 1u);
    EXPECT_EQ(reopened.GetViewpoints()[0].name, "Über den Hof");
    EXPECT_EQ(reopened.GetConversionJob()->GetObjectSet().size(), 1u);
    const QImage after = Draw(reopened);
    ASSERT_EQ(after.size(), before.size());
    // The same picture, but for a few edge pixels and the texture coding's small errors.
    EXPECT_LT(DifferingShare(after, before, 24), 0.01);
}

TEST_F(Projects, DamagedProjectsAreRefusedByName) {
    const auto truncated = folder / "truncated.rtr";
    {
        Ck4vConvDoc document;
        std::string error;
        ASSERT_TRUE(document.OnOpenDocument(folder / "courtyard.3ds", &error)) << error;
        ASSERT_TRUE(document.OnSaveDocument(folder / "whole.rtr", &error)) << error;
    }
    // The file's first half; and a container that is no project.
    std::ifstream whole(folder / "whole.rtr", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(folder / "text.rtr") << "not a project at all";
    for (const char* name : {"truncated.rtr", "text.rtr", "missing.rtr"}) {
        Ck4vConvDoc document;
        std::string error;
        EXPECT_FALSE(document.OnOpenDocument(folder / name, &error)) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
        EXPECT_EQ(document.GetConversionJob(), nullptr);
    }
}

TEST_F(Projects, DamagedCamerasAreLeftOutAlone) {
    const auto path = folder / "cameras.rtr";
    ProjectContents contents;
    {
        Ck4vConvDoc document;
        std::string error;
        ASSERT_TRUE(document.OnOpenDocument(folder / "courtyard.3ds", &error)) << error;
        ASSERT_TRUE(document.OnSaveDocument(path, &error)) << error;
        ASSERT_TRUE(ReadProjectFile(path, contents, &error)) << error;
    }
    const auto damage = [](auto change) {
        CameraRecord camera = CourtyardCamera();
        change(camera);
        return camera;
    };
    const CameraRecord damaged[] = {
        damage([](CameraRecord& c) { c.window[0] = c.window[1]; }),
        damage([](CameraRecord& c) { c.window[2] = c.window[3]; }),
        damage([](CameraRecord& c) { c.farPlane = c.nearPlane; }),
        damage([](CameraRecord& c) {
            c.up = {0, 0, 0};
        }),
        damage([](CameraRecord& c) { c.eye.y = std::nanf(""); }),
        damage([](CameraRecord& c) { c.target = c.eye; }),
    };
    for (const CameraRecord& camera : damaged) {
        contents.camera = camera;
        contents.viewpoints = {{camera, "damaged"}, {CourtyardCamera(), "whole"}};
        std::string error;
        ASSERT_TRUE(WriteProjectFile(path, contents, &error)) << error;
        ProjectContents read;
        ASSERT_TRUE(ReadProjectFile(path, read, &error)) << error;
        EXPECT_FALSE(read.camera.has_value());
        ASSERT_EQ(read.viewpoints.size(), 1u);
        EXPECT_EQ(read.viewpoints[0].name, "whole");
    }
    // The scene still opens, fitted to its objects.
    Ck4vConvDoc reopened;
    std::string error;
    ASSERT_TRUE(reopened.OnOpenDocument(path, &error)) << error;
    EXPECT_FALSE(reopened.GetStoredViewState().has_value());
}

}  // namespace
}  // namespace converter

#include "persistence/loader.h"
#include "persistence/saver.h"
#include "persistence/storage.h"
#include "platform/base/byte_writer.h"

namespace converter {
namespace {

// A stored layer's bytes as the project format lists them.
std::vector<std::uint8_t> LayerBytes(std::uint32_t size, bool inFront, float left,
                                     const std::string& name) {
    base::ByteWriter out;
    out.U32(size);
    out.U8(inFront ? 1 : 0);
    for (float value : {left, 0.5f, 0.25f, 0.75f, 2.0f, 0.0f, 0.0f, -1.0f, 1.0f, 2.0f, 3.0f, 16.0f,
                        8.0f, 0.0f, 0.0f, 0.125f}) {
        out.F32(value);
    }
    for (std::uint32_t word : {0xFF00FF00u, 1u, 2u, 3u}) {
        out.U32(word);
    }
    for (std::uint8_t flag : {1, 1, 1, 0, 1, 1, 0, 1, 0}) {
        out.U8(flag);
    }
    for (std::uint32_t extra = 90; extra < size; ++extra) {
        out.U8(0xEE);  // a later version's further bytes
    }
    out.U32(static_cast<std::uint32_t>(name.size()));
    out.Bytes(name.data(), name.size());
    return out.Take();
}

TEST_F(Projects, LayersAreStoredAsTheFormatSays) {
    base::ByteWriter chunk;
    chunk.U32(1);  // version
    chunk.U32(3);  // three layers, of which the last is cut short
    chunk.Bytes(LayerBytes(90, false, 0.125f, "LAYER\\BACK.PNG"));
    chunk.Bytes(LayerBytes(94, true, 0.0625f, "front.png"));
    const auto cut = LayerBytes(90, true, 0, "lost.png");
    chunk.Bytes(std::span(cut).first(40));
    const auto path = folder / "layers.rtr";
    {
        persistence::CzoFullSaver file(path, &ProjectTypeGuid());
        ASSERT_NE(file.saver(), nullptr);
        ASSERT_TRUE(file.saver()->AddChunk(0x1001, std::vector<std::uint8_t>{1, 2, 3}));
        ASSERT_TRUE(file.saver()->AddChunk(0x1009, chunk.bytes()));
        ASSERT_TRUE(file.WriteFile());
    }
    ProjectContents contents;
    std::string error;
    ASSERT_TRUE(ReadProjectFile(path, contents, &error)) << error;
    ASSERT_EQ(contents.backLayers.size(), 1u);
    ASSERT_EQ(contents.frontLayers.size(), 1u) << "the cut layer ends the list";
    const ImageLayerRecord& back = contents.backLayers[0];
    EXPECT_EQ(back.path, "LAYER\\BACK.PNG");
    EXPECT_EQ(back.left, 0.125f);
    EXPECT_EQ(back.bottom, 0.75f);
    EXPECT_EQ(back.needleLength, 2.0f);
    EXPECT_EQ(back.needleDirection.z, -1.0f);
    EXPECT_EQ(back.fixedPoint.y, 2.0f);
    EXPECT_EQ(back.needleX, 16.0f);
    EXPECT_EQ(back.needleStep, 0.125f);
    EXPECT_EQ(back.keyColour, 0xFF00FF00u);
    EXPECT_EQ(back.keyTolerance[2], 3u);
    EXPECT_EQ(back.pinned, 1);
    EXPECT_EQ(back.keepSize, 0);
    EXPECT_EQ(back.rightAnchored, 1);
    EXPECT_EQ(back.colourKeyOn, 1);
    EXPECT_EQ(back.visible, 0);
    EXPECT_EQ(contents.frontLayers[0].path, "front.png") << "a longer record is read past";
    EXPECT_EQ(contents.frontLayers[0].left, 0.0625f);

    // Written again, the layers come out as the same bytes (with the record at its own size).
    contents.frontLayers.clear();
    ASSERT_TRUE(WriteProjectFile(path, contents, &error)) << error;
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    persistence::CzoStorageFile storage(fd, true);
    persistence::CzoLoader loader(
        storage, [](const base::Guid&) { return true; }, "layers.rtr");
    ASSERT_TRUE(loader.Load());
    const auto written = loader.ReadChunk(0x1009);
    ASSERT_TRUE(written);
    base::ByteWriter expected;
    expected.U32(1);
    expected.U32(1);
    expected.Bytes(LayerBytes(90, false, 0.125f, "LAYER\\BACK.PNG"));
    EXPECT_EQ(*written, expected.bytes());
}

// Names of layers, viewpoints and pictures that Windows-1252 cannot hold come back whole, and
// two of one length stay apart.
TEST_F(Projects, NamesOutsideWindows1252ComeBackWhole) {
    const std::string names[] = {
        "/home/\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD/tex/\xD0\xB0.png",
        "/home/\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD/tex/\xD0\xB1.png",
        "Gr\xC3\xBCn.png",
    };
    ProjectContents contents;
    contents.scene = {1, 2, 3};
    for (const std::string& name : names) {
        ImageLayerRecord layer;
        layer.path = name;
        contents.backLayers.push_back(std::move(layer));
        contents.viewpoints.push_back({CourtyardCamera(), name});
        contents.pictures.emplace_back(name, std::vector<std::uint8_t>{7});
    }
    const auto path = folder / "names.rtr";
    std::string error;
    ASSERT_TRUE(WriteProjectFile(path, contents, &error)) << error;
    ProjectContents read;
    ASSERT_TRUE(ReadProjectFile(path, read, &error)) << error;
    ASSERT_EQ(read.backLayers.size(), std::size(names));
    ASSERT_EQ(read.viewpoints.size(), std::size(names));
    ASSERT_EQ(read.pictures.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(read.backLayers[i].path, names[i]);
        EXPECT_EQ(read.viewpoints[i].name, names[i]);
        EXPECT_EQ(read.pictures[i].first, names[i]);
    }
}

TEST_F(Projects, LayersReopenWithTheirPicturesAfterTheFilesAreGone) {
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(0xFF2040C0);
    ASSERT_TRUE(picture.save((folder / "layer.png").string().c_str()));
    const auto project = folder / "layered.rtr";
    const auto draw = [](Ck4vConvDoc& document) {
        ImageLayerList* back = nullptr;
        ImageLayerList* front = nullptr;
        document.GetConversionJob()->GetResultLists(&back, &front);
        CPlayerControl player;
        player.AttachEngine(CurrentRoot());
        player.SetObjects(document.GetConversionJob()->GetSecondObjectSet().Handles());
        player.SetCamera(*document.GetStoredViewState());
        player.SetLayers(BuildPlayerLayers(*back, *front));
        return player.RenderToImage({160, 120});
    };
    QImage before;
    {
        Ck4vConvDoc document;
        std::string error;
        ASSERT_TRUE(document.OnOpenDocument(folder / "courtyard.3ds", &error)) << error;
        document.SetStoredViewState(CourtyardCamera());
        ImageLayerList* back = nullptr;
        ImageLayerList* front = nullptr;
        document.GetConversionJob()->GetResultLists(&back, &front);
        front->push_back(MakeImageLayer((folder / "layer.png").string(), picture, {160, 120}));
        ASSERT_NE(front->back(), nullptr);
        // A layer whose picture is gone already: kept by its name, and not drawn.
        front->push_back(std::make_unique<ImageLayerRecord>());
        front->back()->path = (folder / "gone.png").string();
        ASSERT_TRUE(document.OnSaveDocument(project, &error)) << error;
        before = draw(document);
    }
    std::filesystem::remove(folder / "layer.png");
    Ck4vConvDoc reopened;
    std::string error;
    ASSERT_TRUE(reopened.OnOpenDocument(project, &error)) << error;
    const QImage after = draw(reopened);
    EXPECT_EQ(after.pixel(10, 10), 0xFF2040C0u) << "the layer's picture came from the project";
    ImageLayerList* back = nullptr;
    ImageLayerList* front = nullptr;
    reopened.GetConversionJob()->GetResultLists(&back, &front);
    ASSERT_EQ(front->size(), 2u);
    EXPECT_EQ((*front)[1]->path, (folder / "gone.png").string());
    EXPECT_TRUE((*front)[1]->image.isNull());
    EXPECT_LT(DifferingShare(after, before, 24), 0.01);
}

}  // namespace
}  // namespace converter
