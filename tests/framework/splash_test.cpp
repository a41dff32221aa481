#include <gtest/gtest.h>

#include <QPainter>

#include "framework/splash.h"
#include "framework/test_app.h"
#include "platform/base/clock.h"

namespace framework {
namespace {

namespace fs = std::filesystem;

class SplashFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        fs::create_directories(folder_ / "zenortestRes.DLL" / "images");
        QImage picture(360, 200, QImage::Format_RGB32);
        picture.fill(QColor(30, 60, 110));
        QPainter(&picture).fillRect(0, 150, 360, 50, QColor(10, 20, 40));
        ASSERT_TRUE(picture.save(
            QString::fromStdString((folder_ / "zenortestRes.DLL/images/100_splash.png").string())));
    }
    void WriteTexts(const std::string& acknowledgement) {
        testing::WritePack(folder_ / "zenortest1033.dll",
                           "2403 = V. 3.1\n2405 = -60, 8\n2431 = " + acknowledgement +
                               "\n2432 = 12, 150\n2433 = 12, 172\n2434 = 12, 120\n"
                               "2435 = I have read this notice\n2436 = Do not show it again\n");
    }

    testing_support::TempFolder temp_;
    fs::path folder_ = temp_.path();
    testing::PackCleaner packs_{folder_};
    base::ScopedTestClock clock_{1000};
};

TEST_F(SplashFixture, WithoutANoticeThePictureGoesAfterItsTime) {
    WriteTexts("");
    testing::TestApp app(folder_);
    ASSERT_TRUE(app.InitInstance());
    CZFSplashDisplay* splash = app.Splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_FALSE(splash->AcknowledgementRequired());
    EXPECT_EQ(splash->AcknowledgedBox(), nullptr);
    ASSERT_TRUE(splash->widget()->isVisible());
    EXPECT_EQ(splash->widget()->size(), QSize(360, 200));
    clock_.Advance(3000);
    splash->Finish(nullptr);  // no wait: the time is over
    EXPECT_FALSE(splash->widget()->isVisible());
    app.CloseSplash(nullptr);
    EXPECT_EQ(app.Splash(), nullptr);
}

TEST_F(SplashFixture, ANoticeWaitsForItsAcknowledgementAndIsRemembered) {
    WriteTexts("The sample scenes are for evaluation.");
    {
        testing::TestApp app(folder_);
        ASSERT_TRUE(app.InitInstance());
        CZFSplashDisplay* splash = app.Splash();
        ASSERT_NE(splash, nullptr);
        EXPECT_TRUE(splash->AcknowledgementRequired());
        ASSERT_NE(splash->AcknowledgedBox(), nullptr);
        ASSERT_NE(splash->NoNeedBox(), nullptr);
        // The boxes sit inside the picture, one below the other, without overlapping.
        const QRect a = splash->AcknowledgedBox()->geometry();
        const QRect b = splash->NoNeedBox()->geometry();
        EXPECT_TRUE(QRect(0, 0, 360, 200).contains(a));
        EXPECT_TRUE(QRect(0, 0, 360, 200).contains(b));
        EXPECT_FALSE(a.intersects(b));
        EXPECT_GE(a.height(), splash->AcknowledgedBox()->sizeHint().height());
        splash->AcknowledgedBox()->setChecked(true);
        splash->NoNeedBox()->setChecked(true);
        clock_.Advance(3000);
        splash->Finish(nullptr);
        EXPECT_TRUE(splash->Acknowledged());
        app.CloseSplash(nullptr);
        EXPECT_EQ(app.GetProfileInt("splash ack", "no need to ack", 0), 1);
    }
    testing::TestApp again(folder_);
    ASSERT_TRUE(again.InitInstance());
    ASSERT_NE(again.Splash(), nullptr);
    EXPECT_FALSE(again.Splash()->AcknowledgementRequired());
    EXPECT_EQ(again.Splash()->AcknowledgedBox(), nullptr);
}

TEST_F(SplashFixture, PositionsCountBackFromTheEdges) {
    const QSize client(300, 200);
    EXPECT_EQ(CZFSplashDisplay::Position("10, 20", client, {}), QPoint(10, 20));
    EXPECT_EQ(CZFSplashDisplay::Position("-50,-20", client, {}), QPoint(250, 180));
    EXPECT_EQ(CZFSplashDisplay::Position("", client, {-50, -10}), QPoint(250, 190));
    EXPECT_EQ(CZFSplashDisplay::Position("x", client, {5, 5}), QPoint(5, 5));
}

TEST_F(SplashFixture, NoPictureNoSplash) {
    fs::remove_all(folder_ / "zenortestRes.DLL");
    WriteTexts("");
    testing::TestApp app(folder_);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.Splash(), nullptr);
}

}  // namespace
}  // namespace framework
