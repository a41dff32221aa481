#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <stdexcept>

#include "platform/ui/errors.h"
#include "platform/ui/ui_test_app.h"
#include "platform/ui/window.h"

namespace ui {
namespace {

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override { testing::App(); }
};

// Records what reaches it.
class Probe : public Window {
  public:
    std::vector<std::string> log;
    std::vector<Size> sizes;
    std::vector<int> wheel;
    std::vector<std::uint32_t> timers;
    std::vector<Window*> captureLost;

  protected:
    bool OnCreate() override {
        log.push_back("create");
        return true;
    }
    void OnDestroy() override { log.push_back("destroy " + std::to_string(Id())); }
    void OnSize(Size s) override { sizes.push_back(s); }
    bool OnWheel(const WheelEvent& e) override {
        wheel.push_back(e.delta);
        return true;
    }
    void OnTimer(std::uint32_t id) override { timers.push_back(id); }
    void OnCaptureLost(Window* next) override { captureLost.push_back(next); }
    std::optional<LResult> OnMessage(const Message& m) override {
        log.push_back("msg " + std::to_string(m.id - kUserMessage) + ":" +
                      std::to_string(m.wParam));
        return LResult(m.wParam * 2);
    }
};

TEST_F(WindowTest, PostsKeepTheirOrderAndNeverReachADeadWindow) {
    Probe top, a, b;
    ASSERT_TRUE(top.Create(nullptr, {0, 0, 200, 100}, 1, kStylePopup));
    ASSERT_TRUE(a.Create(&top, {0, 0, 10, 10}, 2));
    ASSERT_TRUE(b.Create(&top, {10, 0, 20, 10}, 3));
    a.log.clear();
    b.log.clear();

    a.Post(kUserMessage + 1, 1);
    b.Post(kUserMessage + 1, 2);
    a.Post(kUserMessage + 1, 3);
    b.Destroy();
    b.Post(kUserMessage + 1, 4);  // to a window that no longer exists
    a.Post(kUserMessage + 1, 5);
    QCoreApplication::processEvents();

    EXPECT_EQ(a.log, (std::vector<std::string>{"msg 1:1", "msg 1:3", "msg 1:5"}));
    EXPECT_EQ(b.log, (std::vector<std::string>{"destroy 3"}));

    // A window created again under the same object does not receive posts made before.
    ASSERT_TRUE(b.Create(&top, {10, 0, 20, 10}, 3));
    WindowRef oldRef = a.Ref();
    a.Destroy();
    PostMessage(oldRef, kUserMessage + 1, 9);
    ASSERT_TRUE(a.Create(&top, {0, 0, 10, 10}, 2));
    a.log.clear();
    DeliverPostedMessages();
    EXPECT_TRUE(a.log.empty());
    EXPECT_EQ(a.Send(kUserMessage + 7, 21), 42);
}

TEST_F(WindowTest, DestroyIsSynchronousParentFirstChildrenLastCreatedFirst) {
    std::vector<std::string> order;
    struct Logged : Window {
        std::vector<std::string>* order;
        void OnDestroy() override { order->push_back("destroy " + std::to_string(Id())); }
        void PostNcDestroy() override { order->push_back("gone " + std::to_string(Id())); }
    };
    Logged top, c1, c2, grandchild;
    for (Logged* w : {&top, &c1, &c2, &grandchild}) {
        w->order = &order;
    }
    ASSERT_TRUE(top.Create(nullptr, {0, 0, 100, 100}, 1, kStylePopup));
    ASSERT_TRUE(c1.Create(&top, {0, 0, 10, 10}, 2));
    ASSERT_TRUE(c2.Create(&top, {0, 0, 10, 10}, 3));
    ASSERT_TRUE(grandchild.Create(&c1, {0, 0, 5, 5}, 4));
    EXPECT_EQ(top.Child(3), &c2);
    top.Destroy();
    EXPECT_EQ(order, (std::vector<std::string>{"destroy 1", "destroy 3", "gone 3", "destroy 2",
                                               "destroy 4", "gone 4", "gone 2", "gone 1"}));
    EXPECT_FALSE(c1.Exists());
    EXPECT_EQ(top.Send(kUserMessage), 0);
}

TEST_F(WindowTest, SizeArrivesAtOnceAlsoWhileHidden) {
    Probe top, child;
    ASSERT_TRUE(top.Create(nullptr, {0, 0, 300, 200}, 1, kStylePopup));
    ASSERT_TRUE(child.Create(&top, {5, 5, 25, 15}, 2, kStyleChild));  // not visible
    EXPECT_EQ(child.sizes, (std::vector<Size>{{20, 10}}));
    child.Move({0, 0, 40, 30});
    EXPECT_EQ(child.sizes.back(), (Size{40, 30}));
    child.Move({7, 7, 47, 37});  // same size: no new event
    EXPECT_EQ(child.sizes.size(), 2u);
    EXPECT_EQ(child.RectInParent(), (Rect{7, 7, 47, 37}));
    EXPECT_EQ(child.ClientRect(), (Rect{0, 0, 40, 30}));
}

TEST_F(WindowTest, WheelStepsAddUpToNotches) {
    Probe top;
    ASSERT_TRUE(top.Create(nullptr, {0, 0, 100, 100}, 1, kStylePopup | kStyleVisible));
    auto turn = [&](int delta) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(top.widget(), &e);
    };
    for (int delta : {40, 40, 30, 50, -240, 360}) {
        turn(delta);
    }
    EXPECT_EQ(top.wheel, (std::vector<int>{120, -240, 360}));
}

TEST_F(WindowTest, OneCaptureOwnerAndTimersById) {
    Probe top, a, b;
    ASSERT_TRUE(top.Create(nullptr, {0, 0, 100, 100}, 1, kStylePopup | kStyleVisible));
    ASSERT_TRUE(a.Create(&top, {0, 0, 10, 10}, 2));
    ASSERT_TRUE(b.Create(&top, {10, 0, 20, 10}, 3));
    a.SetCapture();
    b.SetCapture();
    EXPECT_EQ(Window::GetCapture(), &b);
    EXPECT_EQ(a.captureLost, (std::vector<Window*>{&b}));
    b.ReleaseCapture();
    EXPECT_EQ(b.captureLost, (std::vector<Window*>{nullptr}));
    EXPECT_EQ(Window::GetCapture(), nullptr);

    a.SetTimer(7, 1);
    a.SetTimer(7, 1);  // restarts, does not add a second timer
    b.SetTimer(8, 1);
    b.Destroy();  // its timer goes with it
    testing::PumpUntil([&] { return a.timers.size() >= 3; });
    a.KillTimer(7);
    EXPECT_GE(a.timers.size(), 3u);
    for (auto id : a.timers) {
        EXPECT_EQ(id, 7u);
    }
    EXPECT_TRUE(b.timers.empty());
}

TEST_F(WindowTest, ExceptionsStopAtTheEventLoop) {
    struct Thrower : Window {
        void OnMouseDown(const MouseEvent&) override { throw std::runtime_error("boom"); }
    };
    std::string reported;
    auto old = SetErrorReporter(
        [&](std::string_view, std::string_view what) { reported = std::string(what); });
    Thrower w;
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 50, 50}, 1, kStylePopup | kStyleVisible));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.widget(), &press);
    SetErrorReporter(std::move(old));
    EXPECT_EQ(reported, "boom");
}

TEST_F(WindowTest, KeysArePreTranslatedOutsideInAndRepeatedReleasesDropped) {
    struct Keys : Window {
        std::vector<std::string>* log;
        bool swallowTab = false;
        bool PreTranslateKey(const KeyEvent& e, bool down) override {
            log->push_back("pre " + std::to_string(Id()));
            return swallowTab && down && e.key == Key::Tab;
        }
        bool OnKeyDown(const KeyEvent& e) override {
            log->push_back("down " + std::to_string(Id()) + " x" + std::to_string(e.repeatCount));
            return true;
        }
        bool OnKeyUp(const KeyEvent&) override {
            log->push_back("up " + std::to_string(Id()));
            return true;
        }
    };
    std::vector<std::string> log;
    Keys outer, inner;
    outer.log = inner.log = &log;
    outer.swallowTab = true;
    ASSERT_TRUE(outer.Create(nullptr, {0, 0, 100, 100}, 1, kStylePopup | kStyleVisible));
    ASSERT_TRUE(inner.Create(&outer, {0, 0, 50, 50}, 2));
    auto key = [&](QEvent::Type type, int qtKey, bool repeat) {
        QKeyEvent e(type, qtKey, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(inner.widget(), &e);
    };
    key(QEvent::KeyPress, Qt::Key_A, false);
    key(QEvent::KeyRelease, Qt::Key_A, true);  // the release of an auto-repeat: dropped
    key(QEvent::KeyPress, Qt::Key_A, true);
    key(QEvent::KeyRelease, Qt::Key_A, false);
    key(QEvent::KeyPress, Qt::Key_Tab, false);  // the outer window takes it first
    EXPECT_EQ(
        log, (std::vector<std::string>{"pre 2", "pre 1", "down 2 x1", "pre 2", "pre 1", "down 2 x1",
                                       "pre 2", "pre 1", "up 2", "pre 2", "pre 1"}));
}

TEST_F(WindowTest, AnAttachedWidgetKeepsWorkingAndReportsToItsWindow) {
    struct Watcher : Window {
        std::vector<Key> keys;
        bool OnKeyDown(const KeyEvent& e) override {
            keys.push_back(e.key);
            return false;  // the edit still types the character
        }
    };
    Probe host;
    ASSERT_TRUE(host.Create(nullptr, {0, 0, 200, 100}, 1, kStylePopup | kStyleVisible));
    auto* edit = new QLineEdit(host.widget());
    Watcher watcher;
    ASSERT_TRUE(watcher.Attach(edit, 1001));
    EXPECT_EQ(host.Child(1001), &watcher);
    EXPECT_FALSE(Watcher().Attach(edit, 1002));  // one window object per widget
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(edit, &press);
    EXPECT_EQ(watcher.keys, (std::vector<Key>{LetterKey('A')}));
    EXPECT_EQ(watcher.Text(), "a");
    watcher.SetText("barn");
    EXPECT_EQ(edit->text(), "barn");
    // Letting go leaves the widget to its parent.
    watcher.Destroy();
    EXPECT_EQ(host.Child(1001), nullptr);
    EXPECT_EQ(edit->text(), "barn");
    EXPECT_EQ(Window::FromWidget(edit), &host);
}

TEST_F(WindowTest, RegisteredMessagesAreStableByName) {
    const MessageId a = RegisterMessage("ZF_WM_TEST_A");
    EXPECT_GE(a, kFirstRegisteredMessage);
    EXPECT_EQ(RegisterMessage("ZF_WM_TEST_A"), a);
    EXPECT_NE(RegisterMessage("ZF_WM_TEST_B"), a);
    EXPECT_EQ(RegisterMessage(""), 0u);
}

}  // namespace
}  // namespace ui
