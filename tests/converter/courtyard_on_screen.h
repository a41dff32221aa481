#pragma once
// The program with the courtyard sample open in a frame on the screen, for tests driven with
// the real mouse: its view, the view's player control, and a point on the brick block.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <filesystem>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/view/view.h"
#include "platform/ui/ui_test_app.h"
#include "sample_block.h"
#include "test_home.h"

namespace converter::testing {

struct CourtyardOnScreen {
    // Starts the program and shows the scene; false, with a failure, when it could not.
    bool Open() {
        ::ui::testing::App();
        EXPECT_EQ(QGuiApplication::platformName(), "xcb");
        if (!app.InitInstance({})) {
            ADD_FAILURE() << "the program did not start";
            return false;
        }
        started = true;
        const auto sample = std::filesystem::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds";
        if (app.OpenDocumentFile(sample) == nullptr) {
            ADD_FAILURE() << "the sample did not open";
            return false;
        }
        app.MainFrame()->Move({0, 0, 900, 700});
        app.MainFrame()->Show();
        view = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
        player = view != nullptr ? view->Player() : nullptr;
        if (player == nullptr) {
            ADD_FAILURE() << "no view with a player control";
            return false;
        }
        ::ui::testing::PumpUntil([] { return false; }, 800);
        return true;
    }
    ~CourtyardOnScreen() {
        if (started) {
            app.CloseAllDocuments();
            EXPECT_EQ(app.ExitInstance(), 0);
        }
    }
    // A point of the player's client area on the brick block.
    ui::Point BlockPoint() const { return SampleBlock(*player).point; }

    TestHome home;
    CK4VConverterApp app;
    bool started = false;
    Ck4vConvChildView* view = nullptr;
    CPlayerControl* player = nullptr;
};

}  // namespace converter::testing
