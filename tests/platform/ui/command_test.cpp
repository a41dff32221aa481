#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/ui/application.h"
#include "platform/ui/document.h"
#include "platform/ui/mdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"

namespace ui {
namespace {

constexpr std::uint32_t kSketchTemplate = 12900;
constexpr CommandId kViewCommand = 600;
constexpr CommandId kFrameCommand = 601;
constexpr CommandId kUnhandled = 602;
constexpr CommandId kUnavailable = 603;

const std::string kPack = std::string(ZR_SOURCE_DIR) + "/tests/platform/ui/data/pack";

std::vector<std::string> g_log;

class SketchDoc : public Document {
  public:
    SketchDoc() {
        Commands().On(kViewCommand, [] { g_log.push_back("document"); });
        Commands().On(kFrameCommand, [] { g_log.push_back("document"); });
    }
};

class SketchView : public View {
  public:
    SketchView() {
        Commands().On(kViewCommand, [] { g_log.push_back("view"); });
    }
};

class RoutingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::App();
        ASSERT_TRUE(Resources::Get().AddPack(kPack));
        g_log.clear();
        app_ = std::make_unique<Application>();
        ASSERT_TRUE(main_.CreateFrame({0, 0, 800, 600}, "Main"));
        app_->SetMainWindow(&main_);
        main_.Commands().On(kViewCommand, [] { g_log.push_back("frame"); });
        main_.Commands().On(kFrameCommand, [] { g_log.push_back("frame"); });
        main_.Commands().OnUpdate(kUnavailable,
                                  [](CommandUI& ui) { ui.SetCheck(CommandUI::kHideCheck); });
        app_->Commands().On(kViewCommand, [] { g_log.push_back("application"); });
        app_->AddDocTemplate(std::make_unique<DocTemplate>(
            kSketchTemplate, DocTemplateClasses{[] { return std::make_unique<SketchDoc>(); },
                                                [] { return std::make_unique<ChildFrame>(); },
                                                [] { return std::make_unique<SketchView>(); }}));
    }
    void TearDown() override {
        SetMessageBoxScript({});
        main_.Destroy();
        app_.reset();
        Resources::Get().RemovePack(kPack);
    }

    std::unique_ptr<Application> app_;
    MdiFrame main_;
};

TEST_F(RoutingTest, TheViewsHandlerBeatsTheFrames) {
    main_.Send(kCommandMessage, kViewCommand);
    EXPECT_EQ(g_log, (std::vector<std::string>{"frame"}));  // no view yet

    Document* doc = app_->Templates().front()->OpenDocumentFile({});
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(main_.GetActiveView(), nullptr);
    EXPECT_EQ(main_.GetActiveView()->GetDocument(), doc);
    EXPECT_EQ(doc->Title(), "Sketch1");

    g_log.clear();
    main_.Send(kCommandMessage, kViewCommand);
    main_.Send(kCommandMessage, kFrameCommand);  // the view has none: its document is next
    EXPECT_EQ(g_log, (std::vector<std::string>{"view", "document"}));

    // Closing the document's frame takes the view and the document with it.
    main_.ActiveChild()->Destroy();
    EXPECT_TRUE(app_->Templates().front()->Documents().empty());
    g_log.clear();
    main_.Send(kCommandMessage, kViewCommand);
    EXPECT_EQ(g_log, (std::vector<std::string>{"frame"}));
}

TEST_F(RoutingTest, ActiveTemplatesMenuStandsInForTheDefault) {
    auto standard = Resources::Get().LoadMenu(12901);
    main_.SetDefaultMenu(standard);
    EXPECT_EQ(main_.GetMenu(), standard);
    app_->Templates().front()->OpenDocumentFile({});
    ASSERT_TRUE(main_.GetMenu());
    EXPECT_EQ(main_.GetMenu(), app_->Templates().front()->SharedMenu());
    EXPECT_EQ(main_.GetMenu()->Item(1).text, "&Sketch");
    main_.ActiveChild()->Destroy();
    EXPECT_EQ(main_.GetMenu(), standard);

    StatusBar status;
    ASSERT_TRUE(status.CreateStatusBar(main_));
    main_.ShowPrompt(res::cmd::FileOpen);
    EXPECT_EQ(status.PaneText(0), "Open an existing document.");
    main_.ShowPrompt(0);
    EXPECT_EQ(status.PaneText(0), "Ready");
}

TEST_F(RoutingTest, UpdatePassGreysUnhandledAndHidesUnavailable) {
    app_->Templates().front()->OpenDocumentFile({});
    std::shared_ptr<Menu> menu = Resources::Get().LoadMenu(12901);
    ASSERT_TRUE(menu);
    Menu* tools = menu->SubMenu(1);
    ASSERT_NE(tools, nullptr);
    UpdateMenu(*tools, main_);
    EXPECT_FALSE(tools->Item(tools->Find(kViewCommand)).disabled);
    EXPECT_TRUE(tools->Item(tools->Find(kUnhandled)).disabled);
    EXPECT_TRUE(tools->Item(tools->Find(kUnavailable)).hidden);

    // The recent files take the place of their placeholder.
    app_->RecentFiles().Add("/tmp/a.skt");
    app_->RecentFiles().Add("/tmp/b.skt");
    Menu* file = menu->SubMenu(0);
    UpdateMenu(*file, main_);
    const int first = file->Find(res::cmd::FileRecentFirst);
    ASSERT_GE(first, 0);
    EXPECT_EQ(file->Item(first).text, "&1 b.skt");
    EXPECT_EQ(file->Item(first + 1).text, "&2 a.skt");
    EXPECT_EQ(file->Item(first + 1).id, res::cmd::FileRecentFirst + 1);
    UpdateMenu(*file, main_);  // again: no duplicates
    EXPECT_EQ(file->Item(first + 2).kind, MenuItem::Kind::Separator);
}

// The lock panes follow the keyboard from the start, without waiting for a command; the test
// keyboard has every lock off.
TEST_F(RoutingTest, LockPanesAreUpToDateWithoutACommand) {
    StatusBar status;
    ASSERT_TRUE(status.CreateStatusBar(main_));
    status.SetIndicators(
        {kIdSeparator, res::str::IndicatorCaps, res::str::IndicatorNum, res::str::IndicatorScroll});
    main_.Show();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    for (int pane = 1; pane < status.PaneCount(); ++pane) {
        EXPECT_FALSE(status.IsPaneEnabled(pane)) << status.PaneText(pane);
    }
}

TEST_F(RoutingTest, ModifiedDocumentAsksBeforeClosing) {
    Document* doc = app_->Templates().front()->OpenDocumentFile({});
    doc->SetModified();
    std::vector<std::string> asked;
    SetMessageBoxScript([&](const MessageBoxRequest& r) {
        asked.push_back(r.text);
        return kIdCancel;
    });
    ChildFrame* frame = main_.ActiveChild();
    EXPECT_FALSE(doc->CanCloseFrame(*frame));
    EXPECT_EQ(asked, (std::vector<std::string>{"Save the changes to Sketch1?"}));
    SetMessageBoxScript([](const MessageBoxRequest&) { return kIdNo; });
    EXPECT_TRUE(doc->CanCloseFrame(*frame));
}

TEST_F(RoutingTest, FilesComeFromTheCommandLineAndFromDrops) {
    QTemporaryDir dir;
    const std::string dropped = dir.filePath("dropped.SKT").toStdString();
    const std::string given = dir.filePath("given.skt").toStdString();
    for (const std::string& f : {dropped, given}) {
        QFile file(QString::fromStdString(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(app_->ProcessCommandLine({"--verbose", given}));
    main_.OnDropFiles({dropped});

    std::vector<std::string> titles;
    for (Document* d : app_->Templates().front()->Documents()) {
        titles.push_back(d->Title());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"given.skt", "dropped.SKT"}));
    EXPECT_EQ(app_->RecentFiles().Files().front(), std::filesystem::path(dropped));
    // Opening a file that is open already brings its document forward.
    EXPECT_EQ(app_->OpenDocumentFile(given), app_->Templates().front()->Documents().front());
    EXPECT_EQ(app_->Templates().front()->Documents().size(), 2u);

    // A file that cannot be opened is reported and leaves nothing behind.
    std::vector<std::string> shown;
    SetMessageBoxScript([&](const MessageBoxRequest& r) {
        shown.push_back(r.text);
        return kIdOk;
    });
    EXPECT_EQ(app_->OpenDocumentFile(dir.filePath("missing.skt").toStdString()), nullptr);
    EXPECT_EQ(app_->Templates().front()->Documents().size(), 2u);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("missing.skt could not be opened"), std::string::npos);
}

TEST_F(RoutingTest, AFileNamedFromItsFolderIsKeptByItsWholePath) {
    QTemporaryDir dir;
    QFile file(dir.filePath("given.skt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path().toStdString());
    Document* doc = app_->OpenDocumentFile("./given.skt");
    std::filesystem::current_path(before);
    ASSERT_NE(doc, nullptr);
    const std::filesystem::path whole =
        std::filesystem::path(dir.path().toStdString()) / "given.skt";
    EXPECT_EQ(doc->PathName(), whole);
    EXPECT_EQ(app_->RecentFiles().Files().front(), whole);
}

TEST_F(RoutingTest, CascadedWindowsKeepAUsefulSize) {
    main_.Show();
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(app_->Templates().front()->OpenDocumentFile({}), nullptr);
    }
    main_.Send(kCommandMessage, res::cmd::WindowCascade);
    const QSize area = main_.MdiArea()->viewport()->size();
    const QList<QMdiSubWindow*> subs = main_.MdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 3);
    for (QMdiSubWindow* sub : subs) {
        EXPECT_GE(sub->width(), area.width() / 2);
        EXPECT_GE(sub->height(), area.height() / 2);
    }
    EXPECT_LT(subs[0]->y(), subs[1]->y()) << "each one's title bar shows";
}

TEST_F(RoutingTest, TemplatesMatchFilesIgnoringCase) {
    const DocTemplate& t = *app_->Templates().front();
    EXPECT_EQ(t.DocString(DocTemplate::kFilterName), "Sketches");
    for (const char* name : {"house.skt", "HOUSE.SKT", "a.Sketch"}) {
        EXPECT_TRUE(t.MatchesFile(name)) << name;
    }
    for (const char* name : {"house.sk", "skt", "house.skt.bak"}) {
        EXPECT_FALSE(t.MatchesFile(name)) << name;
    }
    EXPECT_EQ(app_->OpenFilter(), "Sketches|*.skt;*.sketch|All files|*||");
}

TEST(Resources, PacksOverrideTheBuiltInTexts) {
    testing::App();
    Resources& r = Resources::Get();
    EXPECT_EQ(r.Text(res::str::AppTitle), "Zenor Renderer");
    EXPECT_EQ(PromptText(res::cmd::FileOpen), "Open an existing document.");
    EXPECT_EQ(TipText(res::cmd::FileOpen), "Open");
    ASSERT_TRUE(r.AddPack(kPack));
    EXPECT_EQ(r.Text(res::str::AppTitle), "Zenor Test Bench");
    EXPECT_EQ(r.Text(res::cmd::FileNew), "Create a new document.\nNew");  // still built in
    auto accel = r.Accelerators(12901);
    ASSERT_TRUE(accel);
    ASSERT_EQ(accel->size(), 2u);
    EXPECT_EQ((*accel)[1].command, kViewCommand);
    EXPECT_EQ((*accel)[1].keys, QKeySequence("Ctrl+Shift+T"));
    r.RemovePack(kPack);
    EXPECT_EQ(r.Text(res::str::AppTitle), "Zenor Renderer");
    EXPECT_FALSE(r.String(4711).has_value());
    EXPECT_FALSE(r.Image(res::img::BarClose, {32, 32}).isNull());
    EXPECT_FALSE(r.Icon(res::img::AppIcon).pixmap(32, 32).isNull());

    std::string error;
    EXPECT_FALSE(r.AddPack(std::string(ZR_SOURCE_DIR) + "/tests/platform/ui/data/badpack", &error));
    EXPECT_NE(error.find("broken.txt:2: unterminated quote"), std::string::npos) << error;
    EXPECT_FALSE(r.AddPack("/nonexistent/pack", &error));
}

TEST(RecentFiles, NewestFirstWithoutDuplicatesUpToCapacity) {
    RecentFileList list(3);
    for (const char* f : {"a", "b", "c", "a", "d"}) {
        list.Add(f);
    }
    EXPECT_EQ(list.Files(), (std::vector<std::filesystem::path>{"d", "a", "c"}));
    std::map<std::string, std::string> stored;
    list.Save([&](const std::string& k, const std::string& v) { stored[k] = v; });
    RecentFileList back(3);
    back.Load([&](const std::string& k) -> std::optional<std::string> { return stored[k]; });
    EXPECT_EQ(back.Files(), list.Files());
}

}  // namespace
}  // namespace ui
