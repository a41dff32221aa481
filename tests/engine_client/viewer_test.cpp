#include "engine_client/viewer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QWheelEvent>
#include <QWidget>
#include <filesystem>

#include "engine/loaders/animation.h"
#include "engine/render/light_buffer.h"
#include "platform/base/clock.h"
#include "platform/base/file.h"
#include "platform/image/codec.h"
#include "platform/image/qimage_bridge.h"
#include "platform/math/matrix.h"
#include "platform/ui/ui_test_app.h"
#include "scene_fixture.h"

namespace {

using zoruvis::zoru3DViewerImpl;

constexpr int kWidth = 160;
constexpr int kHeight = 120;

class Viewer : public EngineTest {
  protected:
    void SetUp() override {
        ui::testing::App();
        EngineTest::SetUp();
        viewer = zoruvis::Create3DViewer(nullptr, {0, 0, kWidth, kHeight}, 0,
                                         ui::kStylePopup | ui::kStyleVisible);
        ASSERT_NE(viewer, nullptr);
        model = ColouredCube(0.9f, 0.1f, 0.1f);
    }
    void TearDown() override {
        if (viewer != nullptr) {
            viewer->Release();
        }
        model.Release();
        EngineTest::TearDown();
    }

    // An off-centre, flattened cube in an empty scene.
    void AddOffCentreCube() {
        const math::Mat4 placement = math::Scaling({1, 0.6f, 0.4f}) * math::Translation({3, 2, 1});
        zoruvis::zvhObjectWrapper object(model.Get(), &placement);
        Object_* raw = object.Get();
        viewer->AddObjects(&raw, 1, nullptr);
    }

    math::Vec3 Eye() const {
        math::Vec3 eye;
        viewer->GetCameraVectors(&eye, nullptr, nullptr);
        return eye;
    }

    void Drag(ui::Point from, ui::Point to, int steps) {
        viewer->OnLButtonDown(from);
        for (int i = 1; i <= steps; ++i) {
            viewer->OnMouseMoveAt(
                {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        }
    }

    zoru3DViewerImpl* viewer = nullptr;
    zoruvis::zvhModelWrapper model;
};

TEST_F(Viewer, ShowsAFittedModelCentredAndOrbitsWithADrag) {
    AddOffCentreCube();
    ASSERT_TRUE(viewer->RenderFrame());
    const image::Bitmap before = viewer->LastFrame();
    DumpPicture(before, "viewer_fitted");
    ASSERT_EQ(before.width, kWidth);
    ASSERT_EQ(before.height, kHeight);
    float cx = 0, cy = 0;
    int drawn = 0;
    ASSERT_TRUE(DrawnCentre(before, &cx, &cy, &drawn));
    EXPECT_NEAR(cx, kWidth / 2.0f, 4);
    EXPECT_NEAR(cy, kHeight / 2.0f, 4);
    EXPECT_GT(drawn, kWidth * kHeight / 8);
    EXPECT_GT(Red(before.at(kWidth / 2, kHeight / 2)), 60);
    EXPECT_LT(Green(before.at(kWidth / 2, kHeight / 2)), 40);
    EXPECT_EQ(before.at(1, 1), kDefaultBackground);

    // The fit keeps the whole cube inside the frame.
    for (int x = 0; x < kWidth; ++x) {
        EXPECT_EQ(before.at(x, 0), kDefaultBackground) << x;
        EXPECT_EQ(before.at(x, kHeight - 1), kDefaultBackground) << x;
    }

    // The window paints the frame it draws.
    const image::Bitmap painted = image::FromQImage(viewer->widget()->grab().toImage());
    DumpPicture(painted, "viewer_window");
    ASSERT_EQ(painted.width, kWidth);
    EXPECT_GT(Red(painted.at(kWidth / 2, kHeight / 2)), 60);
    EXPECT_EQ(painted.at(1, 1), kDefaultBackground);

    const math::Vec3 centre{3, 2, 1};
    const float distance = math::Length(Eye() - centre);
    Drag({80, 60}, {140, 40}, 12);
    viewer->OnLButtonUp({140, 40});
    EXPECT_NEAR(math::Length(Eye() - centre), distance, 1e-3f * distance);
    ASSERT_TRUE(viewer->RenderFrame());
    const image::Bitmap after = viewer->LastFrame();
    DumpPicture(after, "viewer_orbited");
    int changed = 0;
    for (std::size_t i = 0; i < after.pixels.size(); ++i) {
        changed += after.pixels[i] != before.pixels[i] ? 1 : 0;
    }
    EXPECT_GT(changed, 200);
}

TEST_F(Viewer, AWheelNotchCoversATenthOfTheWayToThePointUnderTheCursor) {
    AddOffCentreCube();
    ASSERT_TRUE(viewer->RenderFrame());
    zoruvis::ViewerPickHit hit;
    ASSERT_TRUE(viewer->PickAt({kWidth / 2, kHeight / 2}, &hit));
    ASSERT_TRUE(hit.hit);
    const math::Vec3 eye = Eye();
    viewer->OnMouseWheel(0, 120, {kWidth / 2, kHeight / 2});
    const math::Vec3 moved = Eye();
    EXPECT_NEAR(math::Length(moved - hit.point), 0.9f * math::Length(eye - hit.point), 1e-3f);

    // Over empty space the wheel heads for the centre of the scene.
    const math::Vec3 centre{3, 2, 1};
    viewer->OnMouseWheel(0, -120, {1, 1});
    EXPECT_NEAR(math::Length(Eye() - centre), 1.1f * math::Length(moved - centre), 1e-3f);

    // A message handler that takes the wheel stops the zoom.
    struct TakeWheel : zoruvis::Z3DVMessageHandler {
        bool HandleViewerMessage(const zoruvis::ViewerMessage& m, ui::LResult* result) override {
            *result = 0;
            return m.id == zoruvis::kViewerMouseWheel;
        }
    } handler;
    viewer->SetMessageHandler(&handler);
    const math::Vec3 held = Eye();
    QWheelEvent wheel(QPointF(80, 60), QPointF(80, 60), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewer->widget(), &wheel);
    EXPECT_EQ(Eye(), held);
    viewer->SetMessageHandler(nullptr);
    QCoreApplication::sendEvent(viewer->widget(), &wheel);
    EXPECT_NE(Eye(), held);
}

TEST_F(Viewer, AQuickDragSpinsAndALateReleaseDoesNot) {
    base::ScopedTestClock clock(10000);
    AddOffCentreCube();
    Drag({80, 60}, {110, 60}, 6);
    clock.Advance(120);
    viewer->OnLButtonUp({110, 60});
    float x = 0, y = 0;
    bool flag = false;
    viewer->GetSpinSpeeds(&x, &y, &flag);
    EXPECT_LT(x, 0.0f);  // dragged to the right
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(viewer->TimerUsers(), 1u);
    EXPECT_TRUE(viewer->TimerRunning());

    // The spin turns the camera with each frame, by the time since the last.
    ASSERT_TRUE(viewer->RenderFrame());
    const math::Vec3 eye = Eye();
    clock.Advance(100);
    ASSERT_TRUE(viewer->RenderFrame());
    EXPECT_NE(Eye(), eye);

    // A click that the host takes hands back the spin that the press stopped.
    struct TakeClicks : zoruvis::Z3DVMouseEventSink {
        bool OnMouseMove(ui::Point, const zoruvis::ViewerPickHit&) override { return false; }
        bool OnMouseEvent(ui::Point, const zoruvis::ViewerPickHit&) override { return false; }
        bool OnLeftButtonDown(ui::Point, const zoruvis::ViewerPickHit&) override { return false; }
        bool OnLeftButtonUp(ui::Point, const zoruvis::ViewerPickHit&, bool*) override {
            return true;
        }
        bool OnRightButtonDown(ui::Point, const zoruvis::ViewerPickHit&) override { return false; }
        bool OnRightButtonUp(ui::Point, const zoruvis::ViewerPickHit&, bool*) override {
            return false;
        }
        bool OnMiddleButtonDown(ui::Point, const zoruvis::ViewerPickHit&) override { return false; }
        bool OnMiddleButtonUp(ui::Point, const zoruvis::ViewerPickHit&) override { return false; }
    } sink;
    viewer->SetMouseSink(&sink);
    float spinX = 0, spinY = 0;
    viewer->GetSpinSpeeds(&spinX, &spinY, &flag);
    viewer->OnLButtonDown({80, 60});
    viewer->OnMouseMoveAt({81, 60});
    viewer->GetSpinSpeeds(&x, &y, &flag);
    EXPECT_EQ(x, 0.0f);  // held still
    viewer->OnLButtonUp({81, 60});
    viewer->GetSpinSpeeds(&x, &y, &flag);
    EXPECT_EQ(x, spinX);
    EXPECT_EQ(viewer->TimerUsers(), 1u);
    viewer->SetMouseSink(nullptr);

    // A new drag stops the spin; released after half a second it starts none.
    Drag({80, 60}, {110, 60}, 6);
    clock.Advance(600);
    viewer->OnLButtonUp({110, 60});
    viewer->GetSpinSpeeds(&x, &y, &flag);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(viewer->TimerUsers(), 0u);

    // A motion inside the drag threshold is no drag: no orbit and no throw.
    const math::Vec3 still = Eye();
    viewer->OnLButtonDown({80, 60});
    viewer->OnMouseMoveAt({81, 60});
    clock.Advance(50);
    viewer->OnLButtonUp({81, 60});
    EXPECT_EQ(Eye(), still);
    viewer->GetSpinSpeeds(&x, &y, &flag);
    EXPECT_EQ(x, 0.0f);
}

TEST_F(Viewer, AnAnimatedObjectKeepsTheRedrawTimerUntilItIsRemoved) {
    AnimationStruct_TYP* animation = CreateAnimation();
    model.Get()->SetAnimation(animation, false);
    ReleaseAnimationRef(animation);
    AddOffCentreCube();
    EXPECT_EQ(viewer->TimerUsers(), 1u);
    EXPECT_TRUE(viewer->TimerRunning());
    viewer->RemoveAllObjects();
    EXPECT_EQ(viewer->TimerUsers(), 0u);
    EXPECT_FALSE(viewer->TimerRunning());
}

TEST_F(Viewer, ObjectsAddedToAHiddenViewerAreFittedOnItsFirstFrame) {
    viewer->Hide();
    AddOffCentreCube();
    viewer->Show();
    ASSERT_TRUE(viewer->RenderFrame());
    float cx = 0, cy = 0;
    ASSERT_TRUE(DrawnCentre(viewer->LastFrame(), &cx, &cy));
    EXPECT_NEAR(cx, kWidth / 2.0f, 4);
    EXPECT_NEAR(cy, kHeight / 2.0f, 4);
}

TEST_F(Viewer, AZeroSizeWindowNeverDisablesTheViewer) {
    AddOffCentreCube();
    viewer->Resize({0, 0});
    viewer->RenderFrame();
    viewer->Resize({kWidth, kHeight});
    ASSERT_TRUE(viewer->RenderFrame());
    float cx = 0, cy = 0;
    EXPECT_TRUE(DrawnCentre(viewer->LastFrame(), &cx, &cy));
}

TEST_F(Viewer, AnEmptySceneFitsToTheDefaultCamera) {
    viewer->FitViewToScene();
    viewer->RenderFrame();
    viewer->FitViewToScene();
    math::Vec3 eye, target;
    viewer->GetCameraVectors(&eye, &target, nullptr);
    EXPECT_EQ(eye, (math::Vec3{0, -5, 1.5f}));
    EXPECT_NEAR(math::Length(target - eye), 1.0f, 1e-5f);
    EXPECT_NEAR(math::Dot(math::Normalize(target - eye), math::Normalize(-eye)), 1.0f, 1e-5f);
}

TEST_F(Viewer, SnapshotsRenderTheSceneAtTheirOwnSize) {
    AddOffCentreCube();
    image::Bitmap snapshot(kWidth / 2, kHeight / 2);
    ASSERT_TRUE(viewer->RenderToBitmap(nullptr, &snapshot, 4));
    EXPECT_EQ(snapshot.width, kWidth / 2);
    float cx = 0, cy = 0;
    ASSERT_TRUE(DrawnCentre(snapshot, &cx, &cy));
    EXPECT_NEAR(cx, kWidth / 4.0f, 3);

    const auto folder = std::filesystem::temp_directory_path() / "zr_viewer_snapshot";
    std::filesystem::create_directories(folder);
    const auto path = folder / "snapshot.png";
    ASSERT_TRUE(viewer->SaveImage(nullptr, path.string(), 64, 48, "image/png", 1));
    const auto decoded = image::DecodeFile(path);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->bitmap.width, 64);
    EXPECT_FALSE(viewer->SaveImage(nullptr, (folder / "x.gif").string(), 64, 48, "image/gif", 1));
    EXPECT_FALSE(viewer->SaveImage(nullptr, (folder / "x").string(), 64, 48, "image/none", 1));
    std::filesystem::remove_all(folder);

    // A viewer that cannot draw reports it.
    viewer->SetEnabled(false);
    EXPECT_FALSE(viewer->RenderToBitmap(nullptr, &snapshot, 1));
}

// A collection over a vector of wrappers.
class Collection : public zoruvis::Z3DVObjectCollection {
  public:
    std::vector<zoruvis::zvhObjectWrapper> objects;
    std::uint32_t Count() const override { return static_cast<std::uint32_t>(objects.size()); }
    Object_* Item(std::uint32_t index) const override { return objects[index].Get(); }
    void Add(Object_* object) override {
        zoruvis::zvhObjectWrapper wrapper;
        wrapper.Attach(object, false);  // the reference handed over
        objects.push_back(std::move(wrapper));
    }
};

TEST_F(Viewer, CollectionsComeInAndGoOutWithTheirFaceCounts) {
    Collection in;
    for (float x : {-2.0f, 2.0f}) {
        const math::Mat4 at = math::Translation({x, 0, 0});
        in.objects.emplace_back(model.Get(), &at);
    }
    viewer->AddObjectCollection(in, nullptr);
    Collection out;
    viewer->GetObjects(out);
    ASSERT_EQ(out.objects.size(), 2u);
    EXPECT_EQ(out.objects[1].Get(), in.objects[1].Get());
    std::uint64_t counter = 5;
    viewer->AccumulateModelCounts(&counter);
    EXPECT_EQ(counter, 5u + 2 * 2 * 12);  // twice the twelve faces of each cube
}

TEST_F(Viewer, BackgroundSettingsReplaceTheClearColourUntilSwitchedOff) {
    AddOffCentreCube();
    ASSERT_TRUE(viewer->RenderFrame());
    EXPECT_EQ(viewer->LastFrame().at(0, 0), kDefaultBackground);

    BackgroundSettings gradient;
    gradient.kind = 1;
    gradient.colour1 = gradient.colour2 = {1, 1, 0, 1};
    gradient.colour3 = gradient.colour4 = {1, 1, 0, 1};
    viewer->SetBackgroundSettings(true, &gradient);
    ASSERT_TRUE(viewer->RenderFrame());
    const image::Argb corner = viewer->LastFrame().at(0, 0);
    EXPECT_GT(Red(corner), 200);
    EXPECT_GT(Green(corner), 200);
    EXPECT_LT(Blue(corner), 60);

    viewer->SetBackgroundSettings(false, nullptr);
    ASSERT_TRUE(viewer->RenderFrame());
    EXPECT_EQ(viewer->LastFrame().at(0, 0), kDefaultBackground);
    // Switched on again, the settings kept so far return.
    viewer->SetBackgroundSettings(true, nullptr);
    ASSERT_TRUE(viewer->RenderFrame());
    EXPECT_EQ(viewer->LastFrame().at(0, 0), corner);
}

// Switched on, the scene's floor gets a baked soft shadow under the box that stands over it, and
// loses it again when switched off.
TEST_F(Viewer, LightBuffersLayASoftShadowOnTheFloor) {
    zoruvis::zvhMaterialWrapper white(1, 1, 1, 1);
    GeometryArrays plane;
    AddQuad(plane, 0, 0, 0, white.Get());
    plane.parts[0].kind = 0x5000;  // a floor
    Model_* floorModel = new Model_();
    ASSERT_EQ(floorModel->BuildFromArrays(std::move(plane), {}), base::kOk);
    zoruvis::zvhModelWrapper floorHolder;
    floorHolder.Attach(floorModel, false);
    const math::Mat4 floorAt = math::Scaling({3, 3, 1});
    zoruvis::zvhObjectWrapper floor(floorModel, &floorAt);
    const math::Mat4 boxAt = math::Scaling({0.5f, 0.5f, 0.5f}) * math::Translation({0, 0, 1.5f});
    zoruvis::zvhObjectWrapper box(model.Get(), &boxAt);
    Object_* objects[] = {floor.Get(), box.Get()};
    viewer->AddObjects(objects, 2, nullptr);

    auto darkFloorPixels = [this]() {
        EXPECT_TRUE(viewer->RenderFrame());
        const image::Bitmap& frame = viewer->LastFrame();
        int dark = 0;
        for (const image::Argb c : frame.pixels) {
            // Grey, not the red box nor the blue ground.
            const bool grey = std::abs(Red(c) - Blue(c)) < 12 && std::abs(Red(c) - Green(c)) < 12;
            dark += grey && Red(c) < 200 ? 1 : 0;
        }
        return dark;
    };
    const int plain = darkFloorPixels();
    DumpPicture(viewer->LastFrame(), "viewer_no_light_buffers");
    viewer->SetLightBuffersEnabled(true);
    EXPECT_NE(PartLightBufferTexture(*floor.Get(), 0), nullptr);
    const int shadowed = darkFloorPixels();
    DumpPicture(viewer->LastFrame(), "viewer_light_buffers");
    EXPECT_GT(shadowed, plain + 40);
    viewer->SetLightBuffersEnabled(false);
    EXPECT_EQ(PartLightBufferTexture(*floor.Get(), 0), nullptr);
    EXPECT_LT(darkFloorPixels(), plain + 20);
}

}  // namespace
