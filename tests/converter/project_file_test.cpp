// Renderer projects: a saved project reopens with the same scene, camera and settings after its
// source files are gone, and draws the same picture; damaged projects are refused by name.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "converter/document/document.h"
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

    std::filesystem::path folder;
};

TEST_F(Projects, SavedProjectReopensAloneWithItsCameraAndSettings) {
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

}  // namespace
}  // namespace converter
