#pragma once
// The started program (offscreen) with the sample scene open in its view, for the tests of the
// view's commands and tools; and the mouse as the user moves it on the control's window.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <filesystem>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/view/view.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/ui_test_app.h"
#include "test_home.h"

namespace converter {

inline const std::filesystem::path kSampleScene =
    std::filesystem::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds";

class SceneViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_TRUE(home.folder.isValid());
        ASSERT_TRUE(app.InitInstance({}));
        ASSERT_NE(app.OpenDocumentFile(kSampleScene), nullptr);
        view = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
        ASSERT_NE(view, nullptr);
        player = view->Player();
        ASSERT_NE(player, nullptr);
        document = view->GetDocument();
    }
    void TearDown() override {
        ui::Dialog::SetModalScript({});
        ui::SetFileDialogScript({});
        ui::SetMessageBoxScript(nullptr);
        if (view != nullptr) {
            app.CloseAllDocuments();
        }
        EXPECT_EQ(app.ExitInstance(), 0);
    }

    TestHome home;
    CK4VConverterApp app;
    Ck4vConvChildView* view = nullptr;
    CPlayerControl* player = nullptr;
    Ck4vConvDoc* document = nullptr;
};

inline void SendMouse(CPlayerControl* player, QEvent::Type type, ui::Point at,
                      Qt::MouseButtons held) {
    const QPointF local(at.x, at.y);
    QMouseEvent e(type, local, player->widget()->mapToGlobal(local), Qt::LeftButton, held,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(player->widget(), &e);
}

}  // namespace converter
