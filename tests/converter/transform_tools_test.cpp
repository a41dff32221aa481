// The texture transform tools in the started program (offscreen), driven with mouse and key
// events on the control's window: each drags the texture of the tiled floor, a drag kept at the
// release changes the floor's material, and Escape in the middle of a drag gives every tile of
// the floor back exactly as it was. Projective placements are left alone.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <cmath>
#include <filesystem>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/document/document.h"
#include "converter/tools/material_transform_tools.h"
#include "converter/view/view.h"
#include "engine/zv_api.h"
#include "persistence/shared_geometry.h"
#include "picture_difference.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"
#include "scene_view_fixture.h"
#include "test_home.h"

namespace converter {
namespace {

void PressEscape(CPlayerControl* player) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(player->widget(), &e);
}

class TransformTools : public SceneViewTest {
  protected:
    void SetUp() override {
        SceneViewTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        player->Move({0, 0, 320, 240});
        FindFloor();
    }
    // A point of the view over the tiled floor, away from its edges.
    void FindFloor() {
        for (int y = 230; y > 120 && floor == nullptr; y -= 10) {
            PickRecord pick = player->Pick({160, y});
            MaterialDesc desc;
            if (pick.valid && pick.material != nullptr &&
                ZVGetMaterialDesc(pick.material, &desc) == base::kOk &&
                desc.baseTextureName.value_or("").find("TILES") != std::string::npos) {
                floor = pick.material;
                onFloor = {160, y - 20};
            }
            ZVReleaseMaterial(&pick.material);
        }
        ASSERT_NE(floor, nullptr) << "the sample's floor is tiled";
    }
    MaterialDesc FloorDesc() const {
        MaterialDesc desc;
        EXPECT_EQ(ZVGetMaterialDesc(floor, &desc), base::kOk);
        return desc;
    }
    QImage Picture() { return player->RenderToImage({320, 240}); }
    static float ScreenHeight() {
        return static_cast<float>(QGuiApplication::primaryScreen()->geometry().height());
    }

    Material_* floor = nullptr;  // held by the floor's part
    ui::Point onFloor;
};

// The placement of the texture on the part: the inverse of the texture matrix.
persistence::Placement2D PlacementOf(const MaterialDesc& desc) {
    const math::Mat4 matrix =
        desc.hasBaseTransform ? desc.baseTransform.matrix : math::Mat4::Identity();
    return persistence::Matrix2DDecompose(math::Inverse(matrix).value_or(math::Mat4{}));
}

TEST_F(TransformTools, EachToolDragsTheFloorsTextureAndEscapeRestoresEveryTile) {
    const QImage before = Picture();
    const MaterialDesc original = FloorDesc();
    const persistence::Placement2D start = PlacementOf(original);
    const int rise = 40;  // pixels up the screen
    struct Case {
        ui::CommandId command;
        const char* name;
    };
    for (const Case c : {Case{res::cmd::ConvToolScaleTexture, "scale"},
                         Case{res::cmd::ConvToolRotateTexture, "rotate"},
                         Case{res::cmd::ConvToolMoveTexture, "move"}}) {
        // Escape in the middle of a drag: the floor as it was, pixel for pixel.
        ASSERT_TRUE(view->ExecuteCommand(c.command));
        ASSERT_NE(view->ActiveTool(), nullptr) << c.name;
        SendMouse(player, QEvent::MouseButtonPress, onFloor, Qt::LeftButton);
        EXPECT_TRUE(player->HasCapture()) << c.name << " keeps the mouse while it drags";
        SendMouse(player, QEvent::MouseMove, {onFloor.x + 25, onFloor.y - rise}, Qt::LeftButton);
        EXPECT_GT(DifferingShare(Picture(), before, 30), 0.01) << c.name << " drags";
        // Each move starts again from the press: back there, the placement is the first one.
        SendMouse(player, QEvent::MouseMove, onFloor, Qt::LeftButton);
        const math::Mat4 startMatrix =
            original.hasBaseTransform ? original.baseTransform.matrix : math::Mat4::Identity();
        const MaterialDesc atStart = FloorDesc();
        for (int r = 0; r < 4; ++r) {
            for (int col = 0; col < 4; ++col) {
                EXPECT_NEAR(atStart.baseTransform.matrix.m[r][col], startMatrix.m[r][col], 1e-3)
                    << c.name << " " << r << col;
            }
        }
        SendMouse(player, QEvent::MouseMove, {onFloor.x + 25, onFloor.y - rise}, Qt::LeftButton);
        PressEscape(player);
        EXPECT_EQ(view->ActiveTool(), nullptr) << c.name;
        EXPECT_FALSE(player->HasCapture()) << c.name << " gives the mouse back at once";
        SendMouse(player, QEvent::MouseButtonRelease, {onFloor.x + 25, onFloor.y - rise},
                  Qt::NoButton);
        EXPECT_EQ(DifferingShare(Picture(), before, 0), 0.0) << c.name << " restored";
        EXPECT_EQ(FloorDesc().hasBaseTransform, original.hasBaseTransform) << c.name;

        // Released, the drag is kept and the tool ends.
        ASSERT_TRUE(view->ExecuteCommand(c.command));
        SendMouse(player, QEvent::MouseButtonPress, onFloor, Qt::LeftButton);
        SendMouse(player, QEvent::MouseMove, {onFloor.x + 25, onFloor.y - rise}, Qt::LeftButton);
        SendMouse(player, QEvent::MouseButtonRelease, {onFloor.x + 25, onFloor.y - rise},
                  Qt::NoButton);
        EXPECT_EQ(view->ActiveTool(), nullptr) << c.name;
        const persistence::Placement2D kept = PlacementOf(FloorDesc());
        const float turns = static_cast<float>(rise) / ScreenHeight();
        if (c.command == res::cmd::ConvToolScaleTexture) {
            EXPECT_NEAR(kept.scale.x, start.scale.x * std::exp(-4.0f * turns), 1e-4);
            EXPECT_NEAR(kept.angle, start.angle, 1e-5);
        } else if (c.command == res::cmd::ConvToolRotateTexture) {
            EXPECT_NEAR(kept.angle, start.angle - 6.2831853f * turns, 1e-4);
            EXPECT_NEAR(kept.scale.x, start.scale.x, 1e-4);
        } else {
            EXPECT_GT(math::Length(kept.origin - start.origin), 0.01f) << "slid";
            EXPECT_NEAR(kept.scale.x, start.scale.x, 1e-4);
        }
        // Back to the state at the start for the next tool.
        ASSERT_EQ(ZVSetMaterialDesc(&original, floor), base::kOk);
    }
}

// A drag the tool is told to drop leaves the floor as it was, and the tool takes a new one.
TEST_F(TransformTools, ADroppedDragGivesTheMaterialBack) {
    const MaterialDesc original = FloorDesc();
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvToolRotateTexture));
    auto* tool = dynamic_cast<CToolMaterialTransform*>(view->ActiveTool());
    ASSERT_NE(tool, nullptr);
    SendMouse(player, QEvent::MouseButtonPress, onFloor, Qt::LeftButton);
    SendMouse(player, QEvent::MouseMove, {onFloor.x, onFloor.y - 60}, Qt::LeftButton);
    ASSERT_TRUE(FloorDesc().hasBaseTransform);
    EXPECT_TRUE(tool->Reset());
    EXPECT_FALSE(tool->IsDragging());
    EXPECT_FALSE(player->HasCapture());
    EXPECT_EQ(FloorDesc().hasBaseTransform, original.hasBaseTransform);
    const MaterialDesc restored = FloorDesc();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(restored.baseTransform.matrix.m[r][c], original.baseTransform.matrix.m[r][c]);
        }
    }
    SendMouse(player, QEvent::MouseButtonRelease, {onFloor.x, onFloor.y - 60}, Qt::NoButton);
    ASSERT_EQ(view->ActiveTool(), tool);
    SendMouse(player, QEvent::MouseButtonPress, onFloor, Qt::LeftButton);
    EXPECT_TRUE(tool->IsDragging());
    PressEscape(player);
}

TEST_F(TransformTools, TheMovedTextureFollowsTheMouseOnTheFace) {
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvToolMoveTexture));
    PickRecord pick = player->Pick(onFloor);
    ZVReleaseMaterial(&pick.material);
    math::Vec3 corners[3];
    math::Vec2 uvs[3];
    ASSERT_EQ(ZVGetObjectFace(pick.displayedObject, pick.part, pick.face, &corners[0], &corners[1],
                              &corners[2], &uvs[0], &uvs[1], &uvs[2], nullptr),
              base::kOk);
    const auto frame = FaceTextureFrame(corners, uvs);
    ASSERT_TRUE(frame);
    const MaterialDesc before = FloorDesc();
    const math::Mat4 oldMatrix =
        before.hasBaseTransform ? before.baseTransform.matrix : math::Mat4::Identity();

    const ui::Point to{onFloor.x + 30, onFloor.y - 10};
    SendMouse(player, QEvent::MouseButtonPress, onFloor, Qt::LeftButton);
    SendMouse(player, QEvent::MouseMove, to, Qt::LeftButton);
    SendMouse(player, QEvent::MouseButtonRelease, to, Qt::NoButton);
    PickRecord there = player->Pick(to);
    ZVReleaseMaterial(&there.material);
    ASSERT_TRUE(there.valid);
    // The spot of the texture that lay under the press lies under the mouse now.
    const math::Vec3 startUv = TransformPointAffine(pick.hitPoint, *frame);
    const math::Vec3 nowUv = TransformPointAffine(there.hitPoint, *frame);
    const math::Vec2 grabbed = math::TransformCoord(math::Vec2{startUv.x, startUv.y}, oldMatrix);
    const math::Vec2 underMouse =
        math::TransformCoord(math::Vec2{nowUv.x, nowUv.y}, FloorDesc().baseTransform.matrix);
    EXPECT_NEAR(underMouse.x, grabbed.x, 1e-3);
    EXPECT_NEAR(underMouse.y, grabbed.y, 1e-3);
}

TEST_F(TransformTools, AProjectivePlacementIsLeftAlone) {
    MaterialDesc projective = FloorDesc();
    projective.hasBaseTransform = true;
    projective.baseTransform.matrix.m[1][3] = 0.25f;
    ASSERT_EQ(ZVSetMaterialDesc(&projective, floor), base::kOk);
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvToolScaleTexture));
    SendMouse(player, QEvent::MouseMove, onFloor, Qt::NoButton);
    EXPECT_EQ(player->ToolMode(), kToolModeTransform) << "the refusing cursor";
    SendMouse(player, QEvent::MouseButtonPress, onFloor, Qt::LeftButton);
    auto* tool = dynamic_cast<CToolMaterialTransform*>(view->ActiveTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->IsDragging());
    SendMouse(player, QEvent::MouseButtonRelease, onFloor, Qt::NoButton);
    EXPECT_EQ(FloorDesc().baseTransform.matrix.m[1][3], 0.25f);
}

TEST(TexturePlacement, NoChangeKeepsTheMatrixAndADegenerateFaceHasNoFrame) {
    // A texture matrix is the inverse of the texture's placement on the part.
    const math::Mat4 matrix =
        *math::Inverse(persistence::Matrix2DFromParts(0.3f, 0.1f, -0.2f, 2.0f, 0.5f));
    const math::Mat4 same = ComposeTexTransform(matrix, {});
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(same.m[r][c], matrix.m[r][c], 1e-5);
        }
    }
    const math::Vec3 line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const math::Vec2 uvs[3] = {{0, 0}, {1, 0}, {0, 1}};
    EXPECT_FALSE(FaceTextureFrame(line, uvs));
}

}  // namespace
}  // namespace converter
