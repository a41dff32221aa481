// The 3D viewer as a real window on the X server: what the screen shows of it.

// The engine's headers come before Qt's, whose keywords are macros.
#include "engine_client/viewer.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "engine/geometry/mirror_planes.h"
#include "engine/render/render_params.h"
#include "platform/image/qimage_bridge.h"
#include "platform/math/matrix.h"
#include "platform/ui/ui_test_app.h"
#include "scene_fixture.h"

namespace {

using zoruvis::zoru3DViewerImpl;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

bool Reddish(image::Argb c) {
    return Red(c) > Green(c) + 30 && Red(c) > Blue(c) + 30;
}

// A square floor mirror of side 6 in the plane z = 0.
zoruvis::zvhModelWrapper FloorMirror() {
    zoruvis::zvhMaterialWrapper glass(0.3f, 0.3f, 0.3f, 0.5f);
    GeometryArrays floor;
    AddQuad(floor, 0, 0, 0, glass.Get());
    Model_* model = new Model_();
    model->BuildFromArrays(std::move(floor), {});
    PlaneSettings settings = GetPlaneSettings(model->parts()[0]);
    settings.mirror = 1;
    settings.mirrorPlane = {0, 0, 1, 0};
    EXPECT_EQ(ZVSetModelPartMirror(model, 0, 0, &settings), base::kOk);
    zoruvis::zvhModelWrapper wrapper;
    wrapper.Attach(model, false);
    return wrapper;
}

class ViewerWindow : public EngineTest {
  protected:
    void SetUp() override {
        ui::testing::App();
        EngineTest::SetUp();
        // As the application's behaviour asks: viewers without background settings draw the
        // default gradient.
        zoruvis::SetDefaultBackgroundRule([] { return true; });
        viewer = zoruvis::Create3DViewer(nullptr, {0, 0, kWidth, kHeight}, 0,
                                         ui::kStylePopup | ui::kStyleVisible);
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(ui::testing::PumpUntil([this] { return viewer->widget()->isVisible(); }));
    }
    void TearDown() override {
        if (viewer != nullptr) {
            viewer->Release();
        }
        zoruvis::SetDefaultBackgroundRule(nullptr);
        EngineTest::TearDown();
    }

    // The window's pixels as the X server shows them, after a frame has been drawn.
    image::Bitmap Shown() {
        EXPECT_TRUE(viewer->RenderFrame());
        ui::testing::PumpUntil([] { return false; }, 200);
        QScreen* screen = QGuiApplication::primaryScreen();
        return image::FromQImage(screen->grabWindow(viewer->widget()->winId()).toImage());
    }

    zoru3DViewerImpl* viewer = nullptr;
};

// A red box over a floor mirror on the default gradient: with mirrors on the screen shows the
// box a second time, upside down below it, where the mirror is.
TEST_F(ViewerWindow, AMirrorOnTheDefaultGradientShowsItsReflection) {
    zoruvis::zvhModelWrapper box = ColouredCube(0.9f, 0.1f, 0.1f);
    zoruvis::zvhModelWrapper floor = FloorMirror();
    const math::Mat4 floorPlace = math::Scaling({3, 3, 1});
    const math::Mat4 boxPlace = math::Scaling({0.6f, 0.6f, 0.6f}) * math::Translation({0, 0, 1});
    zoruvis::zvhObjectWrapper floorObject(floor.Get(), &floorPlace);
    zoruvis::zvhObjectWrapper boxObject(box.Get(), &boxPlace);
    Object_* objects[] = {floorObject.Get(), boxObject.Get()};
    viewer->AddObjects(objects, 2, nullptr);
    ASSERT_TRUE(viewer->RenderFrame());
    const math::Vec3 target{0, 0, 0.5f}, up{0, 0, 1};
    viewer->SetCamera({0, -9, 4}, &target, &up, false);
    viewer->FitViewToScene();  // from that side

    viewer->SetMode(render_mode::kNormal);
    const image::Bitmap plain = Shown();
    viewer->SetMode(render_mode::kMirrors);
    const image::Bitmap mirrored = Shown();
    DumpPicture(plain, "viewer_window_gradient");
    DumpPicture(mirrored, "viewer_window_mirror_gradient");
    ASSERT_EQ(mirrored.width, kWidth);
    ASSERT_EQ(mirrored.height, kHeight);

    // Seen from above, the floor shows the gradient's ground through its glass; as a mirror it
    // shows the sky, and the frame around the floor stays as it was.
    const image::Argb floorPlain = plain.at(kWidth / 5, kHeight * 3 / 4);
    const image::Argb floorMirrored = mirrored.at(kWidth / 5, kHeight * 3 / 4);
    EXPECT_GT(Green(floorPlain), Blue(floorPlain)) << std::hex << floorPlain;
    EXPECT_GT(Blue(floorMirrored), Green(floorMirrored)) << std::hex << floorMirrored;
    EXPECT_EQ(plain.at(2, 2), mirrored.at(2, 2));
    // The box's red: once in the plain frame, and once more, lower down, with the mirror.
    int lowestPlain = 0;
    int redPlain = 0;
    int redMirrored = 0;
    int lowestMirrored = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (Reddish(plain.at(x, y))) {
                ++redPlain;
                lowestPlain = y;
            }
            if (Reddish(mirrored.at(x, y))) {
                ++redMirrored;
                lowestMirrored = y;
            }
        }
    }
    EXPECT_GT(redPlain, 200);
    EXPECT_GT(redMirrored, redPlain + 100);
    EXPECT_GT(lowestMirrored, lowestPlain + 10);
}

}  // namespace
