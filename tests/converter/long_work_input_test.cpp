// Files and long work as a user meets them, in the program's real windows with the real mouse
// and keys: Save Picture of a million triangles shows its progress and stops on Cancel without
// a file, and its Height takes what is typed; Save As shows its progress, and its Cancel leaves
// the old file; a converted container opens as a scene when that is asked; a folder conversion
// names each file, says so when a folder holds no object file and tells a cancel as a cancel; the
// file prompts show their patterns as written and match any case; the statistics' tree has titled
// columns wide enough for its names; the statistics of a large file and the opening of a large
// project show their progress, and their Cancel stops them: the statistics show nothing, and a
// cancelled open, also while the project's model is built, makes no scene and is told as a
// cancel. A large scene open under the read shows its last frame meanwhile, and draws anew
// once the read ends.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <set>

#include "../../benchmarks/generated_models.h"
#include "converter/application/app.h"
#include "converter/application/conversion_progress.h"
#include "converter/application/main_frame.h"
#include "converter/application/write_props_dialogs.h"
#include "converter/document/container_export.h"
#include "converter/document/document.h"
#include "converter/view/list_tree_view.h"
#include "converter/view/picture_save.h"
#include "converter/view/statistics_dialog.h"
#include "converter/view/view.h"
#include "engine/core/devices.h"
#include "engine/core/engine_root.h"
#include "engine/geometry/object.h"
#include "engine/render/light_buffer.h"
#include "engine/zv_api.h"
#include "menu_clicks.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_test_app.h"
#include "platform/ui/xdotool.h"
#include "resources/ids.h"
#include "test_home.h"

namespace converter {
namespace {

using ui::testing::MoveTo;
using ui::testing::PumpUntil;

QPoint Centre(QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

QStringList ClickAt(QPoint at) {
    return MoveTo({at.x(), at.y()}) + QStringList{"sleep", "0.2", "click", "1", "sleep", "0.1"};
}

// Real input that runs while the program is busy in a loop of its own (a modal prompt, a
// progress window): xdotool runs its commands one after the other and is left to run.
class LaterInput {
  public:
    // Each list is one xdotool command line ("type" takes the rest of its line).
    void Run(const std::vector<QStringList>& commands) {
        QString script;
        for (const QStringList& command : commands) {
            script += "xdotool";
            for (QString word : command) {
                script += " '" + word.replace("'", "'\\''") + "'";
            }
            script += "; ";
        }
        auto& process = processes_.emplace_back(std::make_unique<QProcess>());
        process->start("sh", {"-c", script});
    }
    void Run(const QStringList& command) { Run(std::vector<QStringList>{command}); }
    ~LaterInput() {
        for (auto& process : processes_) {
            process->waitForFinished(10000);
        }
    }

  private:
    std::list<std::unique_ptr<QProcess>> processes_;
};

// Clicks the progress window's Cancel with the real mouse and waits for the click, while the
// work waits at its step as a larger job would give the user time to click; `clicked` is set
// when the click comes.
void ClickCancel(QWidget& window, LaterInput& input, bool& clicked) {
    auto* button = window.findChild<QAbstractButton*>();
    QObject::connect(button, &QAbstractButton::clicked, [&clicked] { clicked = true; });
    input.Run(ClickAt(Centre(button)));
    PumpUntil([&clicked] { return clicked; }, 5000);
}

// Calls the action with the first widget that `find` gives, looking every 100 ms inside
// whatever loop runs. A polling action (for windows of work that goes on meanwhile, which must
// not be held up) is called on each look until it answers true.
class WhenShown {
  public:
    WhenShown(std::function<QWidget*()> find, std::function<void(QWidget&)> action)
        : WhenShown(std::move(find), std::function<bool(QWidget&)>([action](QWidget& widget) {
                        action(widget);
                        return true;
                    })) {}
    // A look every `intervalMs`; 0 looks whenever the loop runs, so that the poll sees each
    // step of a piece of work.
    WhenShown(std::function<QWidget*()> find, std::function<bool(QWidget&)> poll,
              int intervalMs = 100)
        : find_(std::move(find)), poll_(std::move(poll)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (ran_ || busy_) {
                return;
            }
            if (QWidget* widget = find_()) {
                busy_ = true;
                ran_ = poll_(*widget);
                busy_ = false;
                if (ran_) {
                    timer_.stop();
                }
            }
        });
        timer_.start(intervalMs);
    }
    bool Ran() const { return ran_; }

  private:
    std::function<QWidget*()> find_;
    std::function<bool(QWidget&)> poll_;
    QTimer timer_;
    bool ran_ = false;
    bool busy_ = false;
};

QWidget* ModalFileDialog() {
    return qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
}

// The progress window, once it shows.
QWidget* ProgressWindow() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->findChild<QProgressBar*>() != nullptr &&
            top->findChild<QAbstractButton*>() != nullptr) {
            return top;
        }
    }
    return nullptr;
}

// Whether the window shows painted in the screen's picture: the picture, cut to the window,
// holds more than a few colours and is not mostly black.
bool PaintedIn(const QImage& screen, const QWidget& window) {
    const QRect area = window.frameGeometry() & screen.rect();
    if (area.isEmpty()) {
        return false;
    }
    QSet<QRgb> colours;
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb colour = screen.pixel(x, y);
            colours.insert(colour);
            dark += qGray(colour) < 16 ? 1 : 0;
        }
    }
    return colours.size() > 4 && dark * 2 < area.width() * area.height();
}

QImage ScreenNow(const char* name) {
    return QImage(QString::fromStdString(ui::testing::Screenshot(name).string()));
}

// Whether the bar shows filled past `fraction` of its length in the screen's picture: along a row
// near its top, clear of its text, the colour there is the colour at its start, not at its end.
bool BarFilledIn(const QImage& screen, const QProgressBar& bar, double fraction) {
    const QRect area(bar.mapToGlobal(QPoint(0, 0)), bar.size());
    const int y = area.top() + 3;
    const auto at = [&](double fraction) {
        return screen.pixel(area.left() + static_cast<int>(fraction * area.width()), y);
    };
    return screen.rect().contains(area) && at(0.04) == at(fraction) && at(0.04) != at(0.99);
}

// Watches the progress window of work started meanwhile: the largest step its bar showed, and
// whether it showed painted. With `cancel`, Cancel is clicked once the bar has passed
// `cancelPast`; the work waits at that step until the click has come, as a larger file would give
// the user time. A watch past a step looks at every step, and sees whether the screen showed the
// bar filled past half, where it stands when the file is unpacked; so does a watch without
// `cancel`, which must not miss a window that shows briefly.
class ProgressWatch {
  public:
    ProgressWatch(bool cancel, const char* screenshot, int cancelPast = 0)
        : cancel_(cancel),
          cancelPast_(cancelPast),
          screenshot_(screenshot),
          watch_(ProgressWindow,
                 std::function<bool(QWidget&)>([this](QWidget& window) { return Poll(window); }),
                 cancelPast > 0 || !cancel ? 0 : 100) {}
    bool Ran() const { return watch_.Ran(); }

    int largestStep = 0;
    bool painted = false;
    bool barShown = false;  // filled past half on the screen
    bool cancelClicked = false;

  private:
    bool Poll(QWidget& window) {
        auto* bar = window.findChild<QProgressBar*>();
        largestStep = std::max(largestStep, bar->value());
        if (largestStep <= cancelPast_) {
            return false;
        }
        if (!painted) {
            // A window just shown is painted once the display has mapped it: the work waits
            // for that a while, as a user looks before clicking.
            PumpUntil(
                [&] {
                    const QImage screen = ScreenNow(screenshot_);
                    painted = PaintedIn(screen, window);
                    barShown = BarFilledIn(screen, *bar, 0.52);
                    return painted || !cancel_;
                },
                3000);
        }
        if (!cancel_) {
            return true;
        }
        ClickCancel(window, input_, cancelClicked);
        return true;
    }

    bool cancel_;
    int cancelPast_;
    const char* screenshot_;
    LaterInput input_;
    WhenShown watch_;
};

// Rippled grids of about `millions` million triangles, as a 3DS file of the test's own.
std::filesystem::path LargeModel(const std::filesystem::path& folder, int millions) {
    const std::filesystem::path model = folder / "large_grid.3ds";
    const std::vector<std::uint8_t> bytes = bench::RippledGrid3ds(8 * millions, 250);
    std::ofstream(model, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return model;
}

QLineEdit* FileNameEdit(QWidget& prompt) {
    return prompt.findChild<QLineEdit*>("fileNameEdit");
}

QLineEdit* PanelEdit(QWidget& prompt, std::uint32_t id) {
    for (QLineEdit* edit : prompt.findChildren<QLineEdit*>()) {
        if (edit->property("id").toUInt() == id) {
            return edit;
        }
    }
    return nullptr;
}

QAbstractButton* PanelButton(QWidget& prompt, std::uint32_t id) {
    for (QAbstractButton* button : prompt.findChildren<QAbstractButton*>()) {
        if (button->property("id").toUInt() == id) {
            return button;
        }
    }
    return nullptr;
}

// Clicks into a field, selects all it holds and types the text.
std::vector<QStringList> TypeInto(QWidget* field, const QString& text) {
    return {ClickAt(Centre(field)) + QStringList{"key", "ctrl+a"},
            {"type", "--delay", "40", text},
            {"sleep", "0.2"}};
}

std::vector<QStringList> operator+(std::vector<QStringList> first,
                                   const std::vector<QStringList>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class LongWork : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_TRUE(home.folder.isValid());
        ui::SetMessageBoxScript([this](const ui::MessageBoxRequest& request) {
            if (request.helpId == res::str::ConvAskMaterialFile) {
                return static_cast<int>(ui::kIdNo);
            }
            messages.push_back(request);
            return static_cast<int>(ui::kIdOk);
        });
        ASSERT_TRUE(app.InitInstance({}));
        started = true;
    }
    void TearDown() override {
        ui::SetFileDialogScript(nullptr);
        if (started) {
            ui::SetMessageBoxScript(
                [](const ui::MessageBoxRequest&) { return static_cast<int>(ui::kIdNo); });
            app.CloseAllDocuments();
            EXPECT_EQ(app.ExitInstance(), 0);
        }
    }

    Ck4vConvChildView* Open(const std::filesystem::path& file) {
        if (app.OpenDocumentFile(file) == nullptr) {
            return nullptr;
        }
        app.MainFrame()->Move({0, 0, 1000, 760});
        app.MainFrame()->Show();
        PumpUntil([] { return false; }, 500);
        return dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
    }

    std::size_t OpenScenes() const {
        std::size_t count = 0;
        for (const auto& docTemplate : app.Templates()) {
            count += docTemplate->Documents().size();
        }
        return count;
    }

    TestHome home;
    CK4VConverterApp app;
    bool started = false;
    std::vector<ui::MessageBoxRequest> messages;
};

// Cancel clicked, and Escape pressed in the main window, which keeps the keys while the
// progress window shows without taking them.
TEST_F(LongWork, SavePictureShowsProgressAndCancelWritesNoFile) {
    // About a million triangles: eight rippled grids of 250 x 250 quads.
    const std::filesystem::path scene = bench::GridFile3ds(8, 250);
    Ck4vConvChildView* view = Open(scene);
    ASSERT_NE(view, nullptr);
    // Without oversampling, so that the picture is drawn at the size typed.
    app.Profile().SetInt("Save Bitmap", "Oversample", 0);
    QWidget& frame = *app.MainFrame()->widget();

    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        const std::filesystem::path target =
            home.Path() / (escape ? "large_escape.jpg" : "large.jpg");
        LaterInput input;
        WhenShown prompt(ModalFileDialog, [&](QWidget& dialog) {
            QLineEdit* width = PanelEdit(dialog, CSavePictureDlg::kIdWidth);
            QLineEdit* name = FileNameEdit(dialog);
            ASSERT_NE(width, nullptr);
            ASSERT_NE(name, nullptr);
            input.Run(TypeInto(width, "8000") + TypeInto(name, QString::fromStdString(target)) +
                      std::vector<QStringList>{{"key", "Return"}});
        });
        int largestStep = 0;
        bool cancelled = false;
        WhenShown progress(ProgressWindow, std::function<bool(QWidget&)>([&](QWidget& window) {
                               // Cancel once the bar has moved, as a user who watched it would.
                               largestStep = window.findChild<QProgressBar*>()->value();
                               if (largestStep <= 0) {
                                   return false;
                               }
                               ui::testing::Screenshot("zenor_save_picture_progress.png");
                               if (escape) {
                                   const QPoint corner =
                                       frame.mapToGlobal(QPoint(frame.width() - 60, 200));
                                   input.Run(MoveTo({corner.x(), corner.y()}) +
                                             QStringList{"sleep", "0.2", "key", "Escape"});
                               } else {
                                   input.Run(ClickAt(Centre(window.findChild<QAbstractButton*>())));
                               }
                               cancelled = true;
                               return true;
                           }));
        view->PostCommand(res::cmd::ConvSavePicture);
        PumpUntil([&] { return cancelled && ProgressWindow() == nullptr; }, 120000);
        EXPECT_TRUE(prompt.Ran());
        ASSERT_TRUE(progress.Ran()) << "the progress window showed";
        EXPECT_GT(largestStep, 0) << "the bar moved";
        EXPECT_EQ(ProgressWindow(), nullptr) << "the work ended";
        PumpUntil([] { return false; }, 500);
        EXPECT_FALSE(std::filesystem::exists(target)) << "a cancelled picture writes no file";
        for (const auto& message : messages) {
            ADD_FAILURE() << "a cancel is no failure: " << message.text;
        }
        messages.clear();
        EXPECT_TRUE(frame.isEnabled()) << "the main window takes input again";
    }
}

TEST_F(LongWork, SaveAsShowsProgressAndCancelKeepsTheOldFile) {
    const std::filesystem::path scene = bench::GridFile3ds(8, 250);
    Ck4vConvChildView* view = Open(scene);
    ASSERT_NE(view, nullptr);
    // Saves the scene under the name typed into the prompt; `cancel` clicks Cancel once the bar
    // has moved. Whether the progress window showed with a moving bar.
    const auto saveAs = [&](const std::filesystem::path& target, bool replacing, bool cancel) {
        LaterInput input;
        WhenShown prompt(ModalFileDialog, [&](QWidget& dialog) {
            auto keys = TypeInto(FileNameEdit(dialog), QString::fromStdString(target)) +
                        std::vector<QStringList>{{"key", "Return"}, {"sleep", "0.5"}};
            if (replacing) {
                keys.push_back({"key", "alt+y"});  // the prompt asks before it replaces
            }
            input.Run(keys);
        });
        int largestStep = 0;
        bool cancelClicked = false;
        WhenShown progress(
            ProgressWindow, std::function<bool(QWidget&)>([&](QWidget& window) {
                largestStep = std::max(largestStep, window.findChild<QProgressBar*>()->value());
                if (!cancel || largestStep <= 0) {
                    return false;
                }
                ui::testing::Screenshot("zenor_save_as_progress.png");
                ClickCancel(window, input, cancelClicked);
                return true;
            }),
            0);  // at every pass of the loop: a fast save moves its bar in a few passes
        const std::size_t told = messages.size();
        view->PostCommand(res::cmd::FileSaveAs);
        PumpUntil(
            [&] {
                return prompt.Ran() && QApplication::activeModalWidget() == nullptr &&
                       ProgressWindow() == nullptr && (!cancel || messages.size() > told);
            },
            60000);
        EXPECT_TRUE(prompt.Ran());
        EXPECT_EQ(cancel, cancelClicked);
        return largestStep > 0;
    };

    const std::filesystem::path container = home.Path() / "large.e3d";
    EXPECT_TRUE(saveAs(container, false, false)) << "saving shows its progress";
    EXPECT_TRUE(std::filesystem::exists(container));
    for (const auto& message : messages) {
        ADD_FAILURE() << "unexpected message: " << message.text;
    }
    messages.clear();

    // Cancelled over an earlier project, which stays as it was.
    const std::filesystem::path project = home.Path() / "large.rtr";
    std::ofstream(project) << "earlier";
    EXPECT_TRUE(saveAs(project, true, true)) << "saving shows its progress";
    std::ifstream kept(project);
    std::string held((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(held == "earlier") << "a cancelled save leaves the old file";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.Path())) {
        files += entry.is_regular_file() && entry.path().stem() == "large" ? 1 : 0;
    }
    EXPECT_EQ(files, 2) << "nothing is left beside the old file";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("cancelled"), std::string::npos) << messages[0].text;
    EXPECT_EQ(messages[0].flags & ui::kMbIconMask, ui::kMbIconInformation) << messages[0].text;
    EXPECT_TRUE(app.MainFrame()->widget()->isEnabled()) << "the main window takes input again";
}

// Marks the first parts of the scene as shadow planes, each through its first face, as the
// shadow plane tool does with a click.
void MarkShadowPlanes(const CLoadedObjectSet& objects, std::uint32_t wanted) {
    std::uint32_t marked = 0;
    for (std::size_t i = 0; i < objects.size() && marked < wanted; ++i) {
        Model_* model = nullptr;
        std::uint32_t parts = 0;
        ASSERT_EQ(ZVGetObjectModel(objects.At(i), &model), base::kOk);
        ZVGetModelPartCount(model, &parts);
        for (std::uint32_t part = 0; part < parts && marked < wanted; ++part) {
            math::Plane plane;
            if (ZVGetModelPartPlane(model, part, 0, &plane) == base::kOk) {
                const float values[4] = {plane.a, plane.b, plane.c, plane.d};
                ZVAddObjectShadow(objects.At(i), part, 0, values, 0);
                ++marked;
            }
        }
        ZVReleaseModel(&model);
    }
    ASSERT_EQ(marked, wanted);
}

// Eight rippled grids, a third of a million triangles: a scene whose soft shadows take a few
// seconds to bake.
std::filesystem::path WriteBakeScene(const std::filesystem::path& folder) {
    const std::filesystem::path scene = folder / "bake_grids.3ds";
    const std::vector<std::uint8_t> bytes = bench::RippledGrid3ds(8, 150);
    std::ofstream(scene, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return scene;
}

bool AnyLightBuffer(const CLoadedObjectSet& objects) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        for (std::size_t part = 0; part < objects.At(i)->lightBufs.size(); ++part) {
            if (PartLightBufferTexture(*objects.At(i), static_cast<std::uint32_t>(part))) {
                return true;
            }
        }
    }
    return false;
}

// Whether the screenshot shows a painted window where the widget lies: text and a bar, not
// one colour.
bool PaintedInScreenshot(const std::filesystem::path& screenshot, QWidget& widget) {
    const QImage screen(QString::fromStdString(screenshot.string()));
    const QRect area = QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()) & screen.rect();
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            colours.insert(screen.pixel(x, y));
        }
    }
    return colours.size() > 8;
}

TEST_F(LongWork, ALongBakeOfSoftShadowsShowsProgressAndStopsOnCancel) {
    // Three shadow planes to bake.
    const std::filesystem::path scene = WriteBakeScene(home.Path());
    Ck4vConvChildView* view = Open(scene);
    ASSERT_NE(view, nullptr);
    CPlayerControl* player = view->Player();
    ASSERT_NE(player, nullptr);
    const CLoadedObjectSet& objects = view->GetDocument()->GetConversionJob()->GetObjectSet();
    MarkShadowPlanes(objects, 3);
    QWidget& frame = *app.MainFrame()->widget();

    // Watches the bake's progress window: whether a menu or dialog was still open, how far the
    // bar went, whether the window was painted; with `cancel` it clicks Cancel once the bar has
    // moved.
    struct Watch {
        bool shown = false;
        bool startedFromOpenDialog = false;
        int largestStep = 0;
        bool painted = false;
        bool cancelClicked = false;
    };
    LaterInput input;
    const auto watchBake = [&](Watch& watch, bool cancel) {
        return std::make_unique<WhenShown>(
            ProgressWindow,
            std::function<bool(QWidget&)>([&watch, &input, cancel](QWidget& window) {
                if (!watch.shown) {
                    watch.shown = true;
                    watch.startedFromOpenDialog = QApplication::activeModalWidget() != nullptr ||
                                                  QApplication::activePopupWidget() != nullptr;
                }
                watch.largestStep =
                    std::max(watch.largestStep, window.findChild<QProgressBar*>()->value());
                if (watch.largestStep <= 0) {
                    return false;
                }
                if (!watch.painted) {
                    watch.painted = PaintedInScreenshot(
                        ui::testing::Screenshot("zenor_bake_progress.png"), window);
                }
                if (!cancel) {
                    return false;
                }
                ClickCancel(window, input, watch.cancelClicked);
                return true;
            }));
    };
    const auto bakeEnded = [&] { return !player->Baking() && ProgressWindow() == nullptr; };

    // Scene > Shadows: the planar shadows at once, then the bake with its progress; Cancel
    // leaves the planar shadows, without a light buffer, and the status line says so.
    Watch switched;
    auto watchSwitch = watchBake(switched, true);
    ASSERT_TRUE(testing::ChooseFromMenu(frame, "&Scene", "&Shadows"));
    PumpUntil([&] { return switched.cancelClicked && bakeEnded(); }, 120000);
    ASSERT_TRUE(switched.shown) << "the bake showed its progress";
    EXPECT_FALSE(switched.startedFromOpenDialog) << "the menu was closed";
    EXPECT_GT(switched.largestStep, 0) << "the bar moved";
    EXPECT_TRUE(switched.painted) << "the progress window was painted";
    ASSERT_TRUE(switched.cancelClicked);
    EXPECT_TRUE(bakeEnded()) << "Cancel stopped the bake";
    EXPECT_TRUE(player->ShadowsOn());
    EXPECT_FALSE(player->SoftShadowsBaked());
    EXPECT_FALSE(AnyLightBuffer(objects)) << "nothing half made is left";
    EXPECT_NE(app.MainFrame()->GetStatusBar()->PaneText(0).find("cancelled"), std::string::npos)
        << app.MainFrame()->GetStatusBar()->PaneText(0);
    for (const auto& message : messages) {
        ADD_FAILURE() << "a cancel is no failure: " << message.text;
    }
    EXPECT_TRUE(frame.isEnabled()) << "the main window takes input again";
    // The cancelled bake is not started again by the next frame.
    player->Redraw();
    PumpUntil([] { return false; }, 1000);
    EXPECT_EQ(ProgressWindow(), nullptr);

    // OK in the light-buffer options: the dialog closes, and the bake runs to its end.
    WhenShown options(
        [] {
            QWidget* modal = QApplication::activeModalWidget();
            return modal != nullptr && modal->isVisible() ? modal : nullptr;
        },
        [&](QWidget&) {
            input.Run(std::vector<QStringList>{{"sleep", "0.3"}, {"key", "Return"}});
        });
    Watch confirmed;
    auto watchOptions = watchBake(confirmed, false);
    ASSERT_TRUE(testing::ChooseFromMenu(frame, "&Scene", "Light-Buffer &Options"));
    PumpUntil([&] { return options.Ran() && confirmed.shown && bakeEnded(); }, 120000);
    ASSERT_TRUE(options.Ran());
    ASSERT_TRUE(confirmed.shown) << "the bake showed its progress";
    EXPECT_FALSE(confirmed.startedFromOpenDialog) << "the options dialog was closed";
    EXPECT_GT(confirmed.largestStep, 0);
    EXPECT_TRUE(confirmed.painted);
    EXPECT_TRUE(player->SoftShadowsBaked());
    EXPECT_TRUE(AnyLightBuffer(objects));
    for (const auto& message : messages) {
        ADD_FAILURE() << "unexpected message: " << message.text;
    }
    EXPECT_TRUE(frame.isEnabled());
}

TEST_F(LongWork, ClosingTheSceneOrTheMainWindowDuringABakeWaitsForTheWork) {
    // A window manager draws the main window's close box.
    QProcess windowManager;
    windowManager.start("openbox", {"--sm-disable"});
    ASSERT_TRUE(windowManager.waitForStarted(5000));
    PumpUntil([] { return false; }, 1500);
    const std::filesystem::path scene = WriteBakeScene(home.Path());
    Ck4vConvChildView* view = Open(scene);
    ASSERT_NE(view, nullptr);
    // Below the top of the screen, so that the title bar with its close box shows.
    app.MainFrame()->Move({100, 100, 1000, 760});
    PumpUntil([] { return false; }, 1500);
    CPlayerControl* player = view->Player();
    // Six planes: a bake long enough for the clicks.
    MarkShadowPlanes(view->GetDocument()->GetConversionJob()->GetObjectSet(), 6);
    QWidget& frame = *app.MainFrame()->widget();

    // Once the bar moves: the scene's close box (the scene fills the main window), then the
    // main window's own, then Cancel, which the clicks must not have hidden.
    LaterInput input;
    bool cancelClicked = false;
    bool sceneOpenAfterCloses = false;
    WhenShown bake(ProgressWindow, std::function<bool(QWidget&)>([&](QWidget& window) {
                       if (window.findChild<QProgressBar*>()->value() <= 0) {
                           return false;
                       }
                       const QRect outer = frame.frameGeometry();
                       const QPoint sceneCloseBox =
                           frame.mapToGlobal(QPoint(frame.width() - 15, 65));
                       const QPoint mainCloseBox(outer.right() - 11,
                                                 (outer.top() + frame.geometry().top()) / 2);
                       input.Run({ClickAt(sceneCloseBox), ClickAt(mainCloseBox), {"sleep", "0.5"}});
                       PumpUntil([] { return false; }, 2000);
                       sceneOpenAfterCloses = OpenScenes() == 1 && ProgressWindow() == &window;
                       ClickCancel(window, input, cancelClicked);
                       return true;
                   }));
    ASSERT_TRUE(testing::ChooseFromMenu(frame, "&Scene", "&Shadows"));
    PumpUntil([&] { return bake.Ran() && ProgressWindow() == nullptr; }, 120000);
    ASSERT_TRUE(bake.Ran()) << "the bake showed its progress";
    EXPECT_TRUE(sceneOpenAfterCloses) << "the closes waited for the bake";
    EXPECT_TRUE(cancelClicked);
    PumpUntil([] { return false; }, 1000);
    ASSERT_EQ(OpenScenes(), 1u) << "the scene is still open";
    EXPECT_FALSE(ui::QuitRequested());
    EXPECT_FALSE(player->Baking());
    EXPECT_FALSE(player->SoftShadowsBaked()) << "the bake was cancelled";
    EXPECT_TRUE(frame.isEnabled());
    windowManager.terminate();
    windowManager.waitForFinished(5000);
}

TEST_F(LongWork, SavePictureHeightTakesWhatIsTyped) {
    Ck4vConvChildView* view = Open(home.CopySampleScene());
    ASSERT_NE(view, nullptr);
    LaterInput input;
    QString widthShown, heightShown;
    bool widthGreyed = false, heightGreyed = false;
    WhenShown prompt(ModalFileDialog, [&](QWidget& dialog) {
        QLineEdit* width = PanelEdit(dialog, CSavePictureDlg::kIdWidth);
        QLineEdit* height = PanelEdit(dialog, CSavePictureDlg::kIdHeight);
        QAbstractButton* viewSize = PanelButton(dialog, CSavePictureDlg::kIdViewSize);
        ASSERT_TRUE(width != nullptr && height != nullptr && viewSize != nullptr);
        input.Run(TypeInto(height, "500"));
        PumpUntil([&] { return height->text() == "500"; }, 8000);
        widthShown = width->text();
        heightShown = height->text();
        // Backspace takes a digit away.
        input.Run(QStringList{"key", "BackSpace", "sleep", "0.3"});
        PumpUntil([&] { return height->text() == "50"; }, 5000);
        EXPECT_EQ(height->text(), "50");
        input.Run(ClickAt(viewSize->mapToGlobal(QPoint(8, viewSize->height() / 2))));
        PumpUntil([&] { return viewSize->isChecked(); }, 5000);
        ui::testing::Screenshot("zenor_save_picture_view_size.png");
        widthGreyed = !width->isEnabled();
        heightGreyed = !height->isEnabled();
        input.Run(ClickAt(Centre(FileNameEdit(dialog))) + QStringList{"key", "Escape"});
    });
    view->PostCommand(res::cmd::ConvSavePicture);
    PumpUntil([&] { return prompt.Ran() && QApplication::activeModalWidget() == nullptr; }, 30000);
    ASSERT_TRUE(prompt.Ran());
    EXPECT_EQ(heightShown, "500") << "Height takes what is typed";
    const ui::Size client = view->Player()->ClientRect().GetSize();
    const int expectedWidth = static_cast<int>(500.0 * client.width / client.height + 0.5);
    EXPECT_NEAR(widthShown.toInt(), expectedWidth, 1) << "the width follows in the view's shape";
    EXPECT_TRUE(widthGreyed);
    EXPECT_TRUE(heightGreyed) << "with the view's size both sides are greyed";
}

TEST_F(LongWork, SavePictureFieldsKeepWhatIsTypedAndEscapeCancelsThePrompt) {
    Ck4vConvChildView* view = Open(home.CopySampleScene());
    ASSERT_NE(view, nullptr);
    LaterInput input;
    QString typedShown, leftShown;
    QPointer<QWidget> shownPrompt;
    WhenShown prompt(ModalFileDialog, [&](QWidget& dialog) {
        shownPrompt = &dialog;
        QLineEdit* width = PanelEdit(dialog, CSavePictureDlg::kIdWidth);
        QLineEdit* height = PanelEdit(dialog, CSavePictureDlg::kIdHeight);
        ASSERT_TRUE(width != nullptr && height != nullptr);
        // A 0 on its way to 05 stays 0 while it is typed, and shows the smallest side when
        // the field is left.
        input.Run(TypeInto(height, "0"));
        PumpUntil([&] { return height->text() != "1" && height->text().size() == 1; }, 5000);
        PumpUntil([] { return false; }, 600);
        typedShown = height->text();
        input.Run(QStringList{"key", "Tab", "sleep", "0.3"});
        PumpUntil([&] { return !height->hasFocus(); }, 5000);
        PumpUntil([] { return false; }, 300);
        leftShown = height->text();
        // Escape from inside the panel answers the prompt as Cancel.
        input.Run(ClickAt(Centre(width)) + QStringList{"key", "Escape", "sleep", "0.3"});
        PumpUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 5000);
    });
    view->PostCommand(res::cmd::ConvSavePicture);
    PumpUntil([&] { return prompt.Ran(); }, 30000);
    ASSERT_TRUE(prompt.Ran());
    const bool promptGone = QApplication::activeModalWidget() == nullptr;
    if (!promptGone && shownPrompt != nullptr) {
        LaterInput close;
        close.Run(ClickAt(Centre(FileNameEdit(*shownPrompt))) + QStringList{"key", "Escape"});
        PumpUntil([] { return QApplication::activeModalWidget() == nullptr; }, 10000);
    }
    EXPECT_EQ(typedShown, "0") << "a field being typed into is not rewritten under the keys";
    EXPECT_EQ(leftShown, "1") << "a left field shows the side it makes";
    EXPECT_TRUE(promptGone) << "Escape in the panel closes the prompt";
    EXPECT_TRUE(messages.empty());
}

TEST_F(LongWork, AConvertedContainerOpensAsASceneWhenAsked) {
    const std::filesystem::path source = home.CopySampleScene();
    Ck4vConvChildView* view = Open(source);
    ASSERT_NE(view, nullptr);
    const std::size_t before = OpenScenes();
    // The option, ticked in its own dialog.
    LaterInput input;
    WhenShown options(
        [] {
            auto* modal = QApplication::activeModalWidget();
            return modal != nullptr && modal->findChild<QCheckBox*>() != nullptr &&
                           qobject_cast<QFileDialog*>(modal) == nullptr
                       ? modal
                       : nullptr;
        },
        [&](QWidget& dialog) {
            QAbstractButton* open = PanelButton(dialog, CdlgConvSingleObjectOptions::kIdOpenPlayer);
            ASSERT_NE(open, nullptr);
            if (!open->isChecked()) {
                input.Run(ClickAt(open->mapToGlobal(QPoint(8, open->height() / 2))));
                PumpUntil([&] { return open->isChecked(); }, 5000);
            }
            input.Run(QStringList{"key", "Return"});
        });
    app.MainFrame()->PostCommand(res::cmd::ConvWritePropsSingleObject);
    PumpUntil([&] { return options.Ran() && QApplication::activeModalWidget() == nullptr; }, 20000);
    ASSERT_TRUE(app.GetConversionSettings().GetOpenPlayerFlag());

    ui::SetFileDialogScript(
        [&](const ui::FileDialogRequest&) -> std::optional<std::filesystem::path> {
            return source;
        });
    app.MainFrame()->PostCommand(res::cmd::ConvConvertObjectBeside);
    const std::filesystem::path container = MakeE3DFileName(source);
    PumpUntil([&] { return OpenScenes() > before; }, 60000);
    EXPECT_TRUE(std::filesystem::exists(container));
    ASSERT_EQ(OpenScenes(), before + 1) << "the container opens as a scene of its own";
    auto* shown = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetDocument()->PathName(), container);
    for (const auto& message : messages) {
        ADD_FAILURE() << "unexpected message: " << message.text;
    }
}

// A cancel on the way leaves no container and says it was cancelled; one at the last step comes
// too late, and the container written is told.
TEST_F(LongWork, ACancelAtTheLastStepOfAConversionComesTooLate) {
    const std::filesystem::path source = home.CopySampleScene();
    Ck4vConvChildView* view = Open(source);
    ASSERT_NE(view, nullptr);
    ui::SetFileDialogScript(
        [&](const ui::FileDialogRequest&) -> std::optional<std::filesystem::path> {
            return source;
        });
    const std::filesystem::path container = MakeE3DFileName(source);
    // A file converted from the main window, and the open scene converted from its view, each
    // into a container beside the source.
    const struct {
        const char* what;
        ui::Window* window;
        std::uint32_t command;
    } conversions[] = {
        {"a file", app.MainFrame(), res::cmd::ConvConvertObjectBeside},
        {"the scene", view, res::cmd::ConvSceneToContainerBeside},
    };
    for (const bool late : {false, true}) {
        for (const auto& conversion : conversions) {
            SCOPED_TRACE(std::string(conversion.what) +
                         (late ? ", at the last step" : ", on the way"));
            std::filesystem::remove(container);
            messages.clear();
            LaterInput input;
            bool cancelClicked = false;
            // The write waits at the step (its last, with the bar full, or one on the way) until
            // the click on Cancel has come.
            WhenShown lastStep(
                ProgressWindow, std::function<bool(QWidget&)>([&](QWidget& window) {
                    auto* bar = window.findChild<QProgressBar*>();
                    if (bar->maximum() == 0 ||
                        (late ? bar->value() < bar->maximum()
                              : bar->value() <= 0 || bar->value() >= bar->maximum())) {
                        return false;
                    }
                    ClickCancel(window, input, cancelClicked);
                    return true;
                }),
                0);
            conversion.window->PostCommand(conversion.command);
            PumpUntil([&] { return !messages.empty() && ProgressWindow() == nullptr; }, 60000);
            ASSERT_TRUE(lastStep.Ran()) << "the bar reached the step";
            EXPECT_TRUE(cancelClicked);
            if (!late) {
                EXPECT_FALSE(std::filesystem::exists(container)) << "a cancel writes no container";
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_NE(messages[0].text.find("was cancelled"), std::string::npos)
                    << messages[0].text;
                EXPECT_EQ(messages[0].flags & ui::kMbIconMask, ui::kMbIconInformation);
                continue;
            }
            CLoadedObjectSet written;
            std::string error;
            EXPECT_TRUE(ReadObjectContainer(container, written, &error)) << "whole: " << error;
            ASSERT_EQ(messages.size(), 1u);
            const std::string& told = messages[0].text;
            EXPECT_NE(told.find("was converted into"), std::string::npos) << told;
            EXPECT_EQ(told.find("not written"), std::string::npos) << told;
            EXPECT_EQ(messages[0].flags & ui::kMbIconMask, ui::kMbIconInformation) << told;
        }
    }
}

TEST_F(LongWork, FolderConversionSaysWhatItDid) {
    // An empty folder holds no object file.
    const std::filesystem::path empty = home.Path() / "empty";
    std::filesystem::create_directories(empty);
    std::filesystem::path folder = empty;
    ui::SetFileDialogScript(
        [&](const ui::FileDialogRequest&) -> std::optional<std::filesystem::path> {
            return folder;
        });
    app.MainFrame()->PostCommand(res::cmd::ConvConvertFolderInPlace);
    PumpUntil([&] { return !messages.empty(); }, 20000);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("holds no object file"), std::string::npos) << messages[0].text;
    EXPECT_EQ(messages[0].flags & ui::kMbIconMask, ui::kMbIconInformation);
    messages.clear();

    // A folder of many files: each is named while it is converted, and a cancel says how many
    // were converted.
    folder = home.Path() / "many";
    std::filesystem::create_directories(folder);
    const std::filesystem::path samples = std::filesystem::path(ZR_SOURCE_DIR) / "samples";
    for (const char* texture : {"TILES.PNG", "BRICKS.PNG"}) {
        std::filesystem::copy_file(samples / texture, folder / texture);
    }
    constexpr int kFiles = 40;
    for (int i = 0; i < kFiles; ++i) {
        std::filesystem::copy_file(samples / "courtyard.3ds",
                                   folder / ("scene" + std::to_string(100 + i) + ".3ds"));
    }
    LaterInput input;
    std::vector<std::string> shownTexts;
    WhenShown progress(ProgressWindow, std::function<bool(QWidget&)>([&](QWidget& window) {
                           const std::string text =
                               window.findChild<QLabel*>()->text().toStdString();
                           if (shownTexts.empty() || shownTexts.back() != text) {
                               shownTexts.push_back(text);
                           }
                           if (shownTexts.size() < 4) {
                               return false;
                           }
                           ui::testing::Screenshot("zenor_folder_conversion_progress.png");
                           input.Run(ClickAt(Centre(window.findChild<QAbstractButton*>())));
                           return true;
                       }));
    app.MainFrame()->PostCommand(res::cmd::ConvConvertFolderInPlace);
    PumpUntil([&] { return !messages.empty(); }, 120000);
    ASSERT_TRUE(progress.Ran());
    ASSERT_GE(shownTexts.size(), 4u);
    EXPECT_NE(shownTexts[1].find("scene1"), std::string::npos) << shownTexts[1];
    EXPECT_NE(shownTexts[1].find(".3ds"), std::string::npos) << "the file being converted";
    EXPECT_NE(shownTexts[1].find(".e3d"), std::string::npos) << "and its container";
    ASSERT_EQ(messages.size(), 1u);
    const std::string& told = messages[0].text;
    EXPECT_NE(told.find("cancelled"), std::string::npos) << told;
    EXPECT_EQ(told.find("could not be opened"), std::string::npos) << told;
    EXPECT_EQ(messages[0].flags & ui::kMbIconMask, ui::kMbIconInformation) << told;
    int written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        written += entry.path().extension() == ".e3d" ? 1 : 0;
    }
    EXPECT_GT(written, 0);
    EXPECT_LT(written, kFiles);
    EXPECT_NE(told.find(std::to_string(written) + " of its " + std::to_string(kFiles)),
              std::string::npos)
        << told;
}

TEST_F(LongWork, FilePromptsShowPatternsAsWrittenAndMatchAnyCase) {
    const std::filesystem::path folder = home.Path() / "projects";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "UPPER.RTR") << "x";
    std::ofstream(folder / "lower.rtr") << "x";
    std::ofstream(folder / "other.txt") << "x";
    LaterInput input;
    QStringList filters;
    QStringList listed;
    WhenShown prompt(ModalFileDialog, [&](QWidget& widget) {
        auto& dialog = static_cast<QFileDialog&>(widget);
        filters = dialog.nameFilters();
        // The project entry, then the folder typed into the name field.
        for (const QString& filter : filters) {
            if (filter.contains("rtr")) {
                dialog.selectNameFilter(filter);
            }
        }
        dialog.setDirectory(QString::fromStdString(folder.string()));
        auto* list = dialog.findChild<QListView*>("listView");
        PumpUntil(
            [&] {
                listed.clear();
                for (int row = 0;
                     list != nullptr && row < list->model()->rowCount(list->rootIndex()); ++row) {
                    listed << list->model()->index(row, 0, list->rootIndex()).data().toString();
                }
                return dialog.directory().absolutePath().toStdString() == folder.string() &&
                       listed.size() >= 2;
            },
            15000);
        ui::testing::Screenshot("zenor_project_prompt.png");
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            if (button->text().contains("Cancel")) {
                input.Run(ClickAt(Centre(button)));
            }
        }
    });
    app.MainFrame()->PostCommand(res::cmd::FileOpen);
    PumpUntil([&] { return prompt.Ran() && QApplication::activeModalWidget() == nullptr; }, 30000);
    ASSERT_TRUE(prompt.Ran());
    bool projectFilterShown = false;
    for (const QString& filter : filters) {
        EXPECT_FALSE(filter.contains('[')) << filter.toStdString();
        projectFilterShown |= filter.contains("(*.rtr)");
    }
    EXPECT_TRUE(projectFilterShown) << filters.join(" / ").toStdString();
    EXPECT_TRUE(listed.contains("UPPER.RTR")) << listed.join(" ").toStdString();
    EXPECT_TRUE(listed.contains("lower.rtr")) << listed.join(" ").toStdString();
    EXPECT_FALSE(listed.contains("other.txt"));
}

TEST_F(LongWork, StatisticsColumnsAreTitledAndShowWholeNames) {
    const std::filesystem::path source = home.CopySampleScene();
    Ck4vConvChildView* view = Open(source);
    ASSERT_NE(view, nullptr);
    const std::filesystem::path container = home.Path() / "statistics.e3d";
    std::vector<std::string> failures;
    ASSERT_TRUE(ConvertSingleObject(source, container, failures, {}));
    ui::SetFileDialogScript(
        [&](const ui::FileDialogRequest&) -> std::optional<std::filesystem::path> {
            return container;
        });
    LaterInput input;
    QStringList titles;
    int firstColumn = 0;
    int widestName = 0;
    WhenShown statistics(
        [] {
            auto* modal = QApplication::activeModalWidget();
            return modal != nullptr && modal->findChild<QTreeWidget*>() != nullptr ? modal
                                                                                   : nullptr;
        },
        [&](QWidget& dialog) {
            PumpUntil([] { return false; }, 300);
            auto* tree = dialog.findChild<QTreeWidget*>();
            for (QHeaderView* header : dialog.findChildren<QHeaderView*>()) {
                if (header->isVisible() && header->parentWidget() != tree) {
                    for (int i = 0; i < header->count(); ++i) {
                        titles << header->model()->headerData(i, Qt::Horizontal).toString();
                    }
                    firstColumn = header->sectionSize(0);
                }
            }
            tree->expandAll();
            PumpUntil([] { return false; }, 300);
            // The widest name as drawn: where its text ends in the first column.
            for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
                const QRect row = tree->visualItemRect(*it);
                const int text = tree->fontMetrics().horizontalAdvance((*it)->text(0));
                widestName = std::max(widestName, row.left() + text);
            }
            ui::testing::Screenshot("zenor_statistics_dialog.png");
            QAbstractButton* close = PanelButton(dialog, ui::kIdOk);
            ASSERT_NE(close, nullptr);
            input.Run(ClickAt(Centre(close)));
        });
    view->PostCommand(res::cmd::ConvSceneInformation);
    PumpUntil([&] { return statistics.Ran() && QApplication::activeModalWidget() == nullptr; },
              30000);
    ASSERT_TRUE(statistics.Ran());
    ASSERT_EQ(titles.size(), 2);
    EXPECT_FALSE(titles[0].trimmed().isEmpty());
    EXPECT_FALSE(titles[1].trimmed().isEmpty());
    EXPECT_GT(widestName, 0);
    EXPECT_GE(firstColumn, widestName) << "the first column holds the longest name";
}

TEST_F(LongWork, StatisticsOfALargeFileShowProgressAndCancelShowsNothing) {
    Ck4vConvChildView* view = Open(home.CopySampleScene());
    ASSERT_NE(view, nullptr);
    const std::filesystem::path container = home.Path() / "large.e3d";
    std::vector<std::string> failures;
    ASSERT_TRUE(ConvertSingleObject(LargeModel(home.Path(), 2), container, failures, {}));
    ui::SetFileDialogScript(
        [&](const ui::FileDialogRequest&) -> std::optional<std::filesystem::path> {
            return container;
        });
    // Asks for the file's statistics; whether the statistics dialog came (closed at once).
    const auto statistics = [&](ProgressWatch& progress) {
        LaterInput input;
        WhenShown dialog(
            [] {
                auto* modal = QApplication::activeModalWidget();
                return modal != nullptr && modal->findChild<QTreeWidget*>() != nullptr ? modal
                                                                                       : nullptr;
            },
            [&](QWidget& shown) { input.Run(ClickAt(Centre(PanelButton(shown, ui::kIdOk)))); });
        view->PostCommand(res::cmd::ConvSceneInformation);
        PumpUntil(
            [&] {
                return progress.Ran() && ProgressWindow() == nullptr &&
                       QApplication::activeModalWidget() == nullptr &&
                       (progress.cancelClicked || dialog.Ran());
            },
            60000);
        PumpUntil([] { return false; }, 300);
        return dialog.Ran();
    };

    ProgressWatch cancelled(true, "zenor_statistics_progress.png");
    EXPECT_FALSE(statistics(cancelled)) << "a cancelled read shows no statistics";
    ASSERT_TRUE(cancelled.Ran()) << "the progress window showed";
    EXPECT_GT(cancelled.largestStep, 0) << "the bar moved";
    EXPECT_TRUE(cancelled.painted) << "the progress window is painted";
    EXPECT_TRUE(cancelled.cancelClicked);
    for (const auto& message : messages) {
        ADD_FAILURE() << "a cancel is no failure: " << message.text;
    }
    EXPECT_TRUE(app.MainFrame()->widget()->isEnabled()) << "the main window takes input again";

    ProgressWatch finished(false, "zenor_statistics_progress_done.png");
    EXPECT_TRUE(statistics(finished)) << "read to its end, the statistics show";
    EXPECT_GT(finished.largestStep, 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(LongWork, OpeningALargeProjectShowsProgressAndCancelLeavesNoScene) {
    Ck4vConvChildView* view = Open(LargeModel(home.Path(), 3));
    ASSERT_NE(view, nullptr);
    const std::filesystem::path project = home.Path() / "large.rtr";
    std::string error;
    ASSERT_TRUE(view->GetDocument()->OnSaveDocument(project, &error)) << error;
    ui::SetFileDialogScript(
        [&](const ui::FileDialogRequest&) -> std::optional<std::filesystem::path> {
            return project;
        });
    const auto open = [&](ProgressWatch& progress, std::size_t scenes) {
        app.MainFrame()->PostCommand(res::cmd::FileOpen);
        PumpUntil(
            [&] {
                return progress.Ran() && ProgressWindow() == nullptr &&
                       (progress.cancelClicked ? !messages.empty() : OpenScenes() == scenes);
            },
            120000);
        PumpUntil([] { return false; }, 500);
    };

    // Called off while the file is unpacked (the first half of the bar), and while its model is
    // built (the second half, which goes on moving and painted).
    const struct {
        const char* screenshot;
        int cancelPast;
    } cancels[] = {{"zenor_open_progress.png", 0}, {"zenor_open_progress_build.png", 550}};
    for (const auto& [screenshot, cancelPast] : cancels) {
        SCOPED_TRACE(screenshot);
        ProgressWatch cancelled(true, screenshot, cancelPast);
        open(cancelled, 2);
        ASSERT_TRUE(cancelled.Ran()) << "the progress window showed";
        EXPECT_GT(cancelled.largestStep, cancelPast) << "the bar moved";
        EXPECT_TRUE(cancelled.painted) << "the progress window is painted";
        if (cancelPast > 0) {
            EXPECT_LT(cancelled.largestStep, 950) << "the bar moved while the model was built";
            EXPECT_TRUE(cancelled.barShown) << "the window showed the bar past half";
        }
        EXPECT_TRUE(cancelled.cancelClicked);
        EXPECT_EQ(OpenScenes(), 1u) << "a cancelled open leaves no scene";
        EXPECT_EQ(app.MainFrame()->GetActiveView(), view) << "the scene open before is shown";
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].text.find("cancelled"), std::string::npos) << messages[0].text;
        EXPECT_EQ(messages[0].flags & ui::kMbIconMask, ui::kMbIconInformation) << messages[0].text;
        messages.clear();
    }

    ProgressWatch finished(false, "zenor_open_progress_done.png");
    open(finished, 2);
    ASSERT_EQ(OpenScenes(), 2u) << "read to its end, the project opens";
    EXPECT_GT(finished.largestStep, 0);
    auto* shown = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetDocument()->PathName(), project);
    EXPECT_TRUE(messages.empty());
}

// The frames the device has drawn so far, in every window.
std::uint64_t DeviceDraws() {
    return CurrentRoot()->devices().mainGfxDevice()->GetStatistics().draws;
}

// Whether the screen shows the scene's picture in the left part of the view, clear of a window
// centred over it: many colours, not the colour of an empty view.
bool SceneShownIn(const QImage& screen, const QWidget& view) {
    const QRect area =
        QRect(view.mapToGlobal(QPoint(0, 0)), QSize(view.width() / 4, view.height())) &
        screen.rect();
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            colours.insert(screen.pixel(x, y));
        }
    }
    return colours.size() > 8;
}

TEST_F(LongWork, ASceneOpenUnderTheReadOfAProjectShowsItsLastFrameMeanwhile) {
    Ck4vConvChildView* view = Open(LargeModel(home.Path(), 3));
    ASSERT_NE(view, nullptr);
    QWidget& scene = *view->Player()->widget();
    const std::filesystem::path project = home.Path() / "large.rtr";
    std::string error;
    ASSERT_TRUE(view->GetDocument()->OnSaveDocument(project, &error)) << error;
    PumpUntil([] { return false; }, 1000);
    ui::SetFileDialogScript(
        [&](const ui::FileDialogRequest&) -> std::optional<std::filesystem::path> {
            return project;
        });

    // Once the reading window shows: the scene is asked to draw, the read is let wait a while
    // with the windows painting, and then it is cancelled by its button.
    LaterInput input;
    std::uint64_t drawsAtShow = 0;
    std::uint64_t drawsHeld = 0;
    bool shown = false;
    bool cancelClicked = false;
    WhenShown reading(ProgressWindow, std::function<bool(QWidget&)>([&](QWidget& window) {
                          drawsAtShow = DeviceDraws();
                          view->Player()->Redraw();
                          PumpUntil([] { return false; }, 1500);
                          drawsHeld = DeviceDraws();
                          shown = SceneShownIn(ScreenNow("zenor_scene_under_read.png"), scene);
                          ClickCancel(window, input, cancelClicked);
                          return true;
                      }),
                      0);
    app.MainFrame()->PostCommand(res::cmd::FileOpen);
    PumpUntil([&] { return reading.Ran() && ProgressWindow() == nullptr && !messages.empty(); },
              60000);
    ASSERT_TRUE(reading.Ran()) << "the reading window showed";
    ASSERT_TRUE(cancelClicked);
    EXPECT_EQ(drawsHeld, drawsAtShow) << "the scene drew no new frame during the read";
    EXPECT_TRUE(shown) << "the scene's window showed its picture";
    PumpUntil([&] { return DeviceDraws() > drawsHeld; }, 5000);
    EXPECT_GT(DeviceDraws(), drawsHeld) << "after the read the scene drew what was asked";
    EXPECT_EQ(OpenScenes(), 1u);
    EXPECT_TRUE(app.MainFrame()->widget()->isEnabled());
}

// Under a window manager, which answers a resize only later, the progress window shows at its
// first show as large as its two lines need, painted.
TEST_F(LongWork, TheProgressWindowShowsWholeAtItsFirstShowUnderAWindowManager) {
    QProcess windowManager;
    windowManager.start("openbox", {"--sm-disable"});
    ASSERT_TRUE(windowManager.waitForStarted(5000));
    PumpUntil([] { return false; }, 1500);
    ASSERT_NE(Open(home.CopySampleScene()), nullptr);
    app.MainFrame()->Move({100, 100, 1000, 760});
    PumpUntil([] { return false; }, 1000);
    for (const char* screenshot :
         {"zenor_progress_first_show_1.png", "zenor_progress_first_show_2.png",
          "zenor_progress_first_show_3.png"}) {
        SCOPED_TRACE(screenshot);
        CConvProgDialog progress;
        ASSERT_TRUE(
            progress.Start(app.MainFrame(), home.Path() / "grid.3ds", home.Path() / "grid.e3d"));
        QWidget* window = ProgressWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_GE(window->height(), window->sizeHint().height()) << "both lines show whole";
        EXPECT_TRUE(PaintedIn(ScreenNow(screenshot), *window));
        progress.Finish();
        PumpUntil([] { return false; }, 300);
    }
    windowManager.terminate();
    windowManager.waitForFinished(3000);
}

}  // namespace
}  // namespace converter
