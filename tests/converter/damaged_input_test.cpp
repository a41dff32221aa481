// Damaged and unreadable input as a user's world brings it, met by the whole program: every
// failed open says why, a container that opens in part names what it refused, a damaged
// material database is reported at start and left as it is, and a save onto a full disk says
// so and keeps the earlier file.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/document/container_export.h"
#include "converter/document/document.h"
#include "converter/document/reading_progress.h"
#include "converter/view/view.h"
#include "database/p3d/container_reader.h"
#include "database/p3d/container_writer.h"
#include "platform/base/file.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"
#include "test_home.h"

namespace converter {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Write(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

Bytes Read(const std::filesystem::path& path) {
    return base::ReadFileBytes(path).value_or(Bytes{});
}

class DamagedInput : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_TRUE(home.folder.isValid());
        home.CopySampleScene();
    }
    void TearDown() override {
        ui::SetFileDialogScript(nullptr);
        ui::SetMessageBoxScript(nullptr);
    }

    // The messages that starting with `args` shows, each answered OK; whether it started.
    std::vector<std::string> Start(CK4VConverterApp& app, const std::vector<std::string>& args,
                                   bool* started = nullptr) {
        std::vector<std::string> shown;
        ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
            if (request.helpId == res::str::ConvAskMaterialFile) {
                return static_cast<int>(ui::kIdNo);
            }
            shown.push_back(request.text);
            return static_cast<int>(ui::kIdOk);
        });
        const bool ok = app.InitInstance(args);
        if (started != nullptr) {
            *started = ok;
        }
        ui::SetMessageBoxScript(nullptr);
        return shown;
    }

    // Closes the scene, saying No to saving it, and ends the program.
    static void CloseWithoutSaving(CK4VConverterApp& app) {
        ui::SetMessageBoxScript(
            [](const ui::MessageBoxRequest&) { return static_cast<int>(ui::kIdNo); });
        app.CloseAllDocuments();
        ui::SetMessageBoxScript(nullptr);
        EXPECT_EQ(app.ExitInstance(), 0);
    }

    // The sample scene as a container beside it.
    std::filesystem::path SampleContainer() {
        const std::filesystem::path target = home.Path() / "courtyard.e3d";
        CK4VConverterApp app;
        EXPECT_TRUE(app.InitInstance({}));
        std::vector<std::string> failures;
        EXPECT_TRUE(ConvertSingleObject(home.Path() / "courtyard.3ds", target, failures, {}));
        EXPECT_EQ(app.ExitInstance(), 0);
        return target;
    }

    std::filesystem::path DatabasePath() const {
        return home.ProgramFolder("XDG_DATA_HOME") / "Materials.mdb";
    }

    TestHome home;
};

TEST_F(DamagedInput, AFailedOpenSaysWhy) {
    const Bytes png = Read(home.Path() / "TILES.PNG");
    Bytes x = Read("/usr/share/assimp/models/X/test_cube_binary.x");
    ASSERT_FALSE(x.empty()) << "assimp-testmodels is not installed";
    x.at(950) = 0xFF;  // the vertex count
    x.at(953) = 0xFF;
    struct Case {
        const char* name;
        std::optional<Bytes> content;  // nothing: no such file
        const char* why;
    };
    const Case cases[] = {
        {"missing.3ds", std::nullopt, "no such file"},
        {"empty.3ds", Bytes{}, "the file is empty"},
        {"picture.3ds", png, "it is not a format this program reads"},
        {"picture.rtr", png, "it is not a renderer project"},
        {"picture.e3d", png, "not an object container"},
        {"cube.x", x, "the X file is damaged"},
        // The reader's own reason follows.
        {"cut.3ds", Bytes{'M', 'M', 6, 0, 0, 0}, "the 3DS file cannot be read: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = home.Path() / c.name;
        if (c.content) {
            Write(path, *c.content);
        }
        CK4VConverterApp app;
        bool started = true;
        const auto shown = Start(app, {path.string()}, &started);
        EXPECT_FALSE(started) << "a bad file at start ends the program";
        EXPECT_EQ(app.ExitInstance(), 0);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find(path.string()), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find(c.why), std::string::npos) << shown[0];
        EXPECT_EQ(shown[0].find("object file"), std::string::npos) << shown[0];
    }
}

// A file that cannot be opened leaves the open scene's window as it was: maximised.
TEST_F(DamagedInput, AFailedOpenLeavesTheOpenSceneAsItWas) {
    CK4VConverterApp app;
    bool started = false;
    EXPECT_TRUE(Start(app, {(home.Path() / "courtyard.3ds").string()}, &started).empty());
    ASSERT_TRUE(started);
    app.MainFrame()->Show();
    ui::ChildFrame* scene = app.MainFrame()->ActiveChild();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->IsMaximized());

    const std::filesystem::path empty = home.Path() / "empty.3ds";
    Write(empty, {});
    std::vector<std::string> shown;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
        shown.push_back(request.text);
        return static_cast<int>(ui::kIdOk);
    });
    EXPECT_EQ(app.OpenDocumentFile(empty), nullptr);
    ui::SetMessageBoxScript(nullptr);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(app.MainFrame()->ActiveChild(), scene);
    EXPECT_TRUE(scene->IsMaximized());
    CloseWithoutSaving(app);
}

TEST_F(DamagedInput, AReadThatTakesLongKeepsTheWindowPaintingAndCanBeCancelled) {
    ReadingProgress progress(home.Path() / "slow.x");
    int ticks = 0;
    QTimer painter;
    QObject::connect(&painter, &QTimer::timeout, [&] { ++ticks; });
    painter.start(20);
    // Cancel is pressed once the dialog has come up.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget);
                dialog && dialog->isVisible()) {
                EXPECT_NE(dialog->labelText().toStdString().find("slow.x"), std::string::npos);
                dialog->cancel();
            }
        }
    });
    user.start(100);
    const auto forever = []() -> Bytes {
        for (;;) {
            ::pause();
        }
    };
    std::string error;
    mesh::ChildFailure failure = mesh::ChildFailure::None;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(mesh::RunInChildProcess(forever, {0, 20000}, progress.Hook(), &error, &failure));
    EXPECT_EQ(failure, mesh::ChildFailure::Cancelled) << error;
    EXPECT_TRUE(progress.Shown());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_GE(ticks, 4) << "the event loop ran about every 50 ms while the child worked";
}

// The container's records again, with one record of a type replaced by a damaged copy and
// one damaged model record added.
Bytes WithDamagedRecords(const Bytes& sound, database::p3d::RecordType damagedType) {
    using database::p3d::RecordType;
    const base::Guid accepted[] = {ContainerTypeGuid()};
    auto parsed = database::p3d::ParseContainer(sound, accepted);
    EXPECT_TRUE(parsed);
    if (!parsed) {
        return {};
    }
    database::p3d::ContainerWriter writer(parsed->header);
    bool damaged = false;
    for (const database::p3d::Record& record : parsed->records) {
        if (record.type == static_cast<std::uint32_t>(damagedType) && !damaged) {
            damaged = true;
            const Bytes cut(record.data.begin(), record.data.begin() + 6);
            writer.AddRecord(damagedType, cut);
        } else {
            writer.AddRecord(static_cast<RecordType>(record.type), record.data);
        }
    }
    EXPECT_TRUE(damaged);
    writer.AddRecord(RecordType::Model, Bytes{1, 2, 3});
    return writer.Finish().value_or(Bytes{});
}

TEST_F(DamagedInput, AContainerWithDamagedRecordsNamesThemAndShowsTheRest) {
    const Bytes sound = Read(SampleContainer());
    ASSERT_FALSE(sound.empty());

    // A damaged material set or texture: the scene opens with its objects, and the user hears
    // of both refused records.
    using database::p3d::RecordType;
    const struct {
        RecordType damaged;
        const char* named;
    } partly[] = {
        {RecordType::MaterialSet, "material set 1 is damaged"},
        {RecordType::Texture, "texture record 1 is damaged"},
    };
    for (const auto& c : partly) {
        SCOPED_TRACE(c.named);
        const std::filesystem::path path = home.Path() / "partly.e3d";
        Write(path, WithDamagedRecords(sound, c.damaged));
        CK4VConverterApp app;
        bool started = false;
        const auto shown = Start(app, {path.string()}, &started);
        ASSERT_TRUE(started);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find(path.string()), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find(c.named), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find("model record 2 is damaged"), std::string::npos) << shown[0];
        auto* view = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->GetDocument()->GetConversionJob()->GetObjectSet().empty());
        CloseWithoutSaving(app);
    }

    // Its only model damaged, nothing is left to show: the open fails and says why.
    const std::filesystem::path empty = home.Path() / "empty.e3d";
    Write(empty, WithDamagedRecords(sound, RecordType::Model));
    CK4VConverterApp app;
    bool started = true;
    const auto shown = Start(app, {empty.string()}, &started);
    EXPECT_FALSE(started);
    EXPECT_EQ(app.ExitInstance(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("model record 1 is damaged"), std::string::npos) << shown[0];
}

TEST_F(DamagedInput, ADamagedMaterialDatabaseIsReportedAndLeftAsItIs) {
    {
        CK4VConverterApp first;
        ASSERT_TRUE(first.InitInstance({}));
        EXPECT_EQ(first.ExitInstance(), 0);
    }
    const Bytes pristine = Read(DatabasePath());
    ASSERT_GT(pristine.size(), 8192u);
    struct Case {
        const char* what;
        std::function<Bytes(Bytes)> damage;
    };
    const Case cases[] = {
        {"truncated",
         [](Bytes bytes) {
             bytes.resize(bytes.size() / 2);
             return bytes;
         }},
        {"garbage in its middle",
         [](Bytes bytes) {
             // Every page but the first, from its header on.
             for (std::size_t page = 4096; page + 4096 <= bytes.size(); page += 4096) {
                 std::memset(bytes.data() + page, 0xA5, 64);
             }
             return bytes;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes damaged = c.damage(pristine);
        Write(DatabasePath(), damaged);
        CK4VConverterApp app;
        bool started = false;
        const auto shown = Start(app, {}, &started);
        EXPECT_TRUE(started) << "the program goes on without it";
        EXPECT_EQ(app.GetMaterialDatabase(), nullptr);
        EXPECT_EQ(app.ExitInstance(), 0);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find(DatabasePath().string()), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find("damaged"), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find("left as it is"), std::string::npos) << shown[0];
        EXPECT_EQ(Read(DatabasePath()), damaged) << "neither replaced nor changed";
    }

    // A damaged library among the extra databases is named too, and left alone.
    Write(DatabasePath(), pristine);
    const std::filesystem::path extra =
        home.ProgramFolder("XDG_DATA_HOME") / ui::LoadString(res::str::ConvExtraDatabaseFolder);
    std::filesystem::create_directories(extra);
    const Bytes cut(pristine.begin(), pristine.begin() + pristine.size() / 2);
    Write(extra / "cut.mdb", cut);
    CK4VConverterApp app;
    const auto shown = Start(app, {});
    EXPECT_NE(app.GetMaterialDatabase(), nullptr);
    EXPECT_EQ(app.ExitInstance(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find((extra / "cut.mdb").string()), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("left as it is"), std::string::npos) << shown[0];
    EXPECT_EQ(Read(extra / "cut.mdb"), cut);
}

// A small tmpfs of the test's own, unmounted when the test ends.
class SmallDisk {
  public:
    SmallDisk(const std::filesystem::path& at, std::size_t bytes) : at_(at) {
        std::filesystem::create_directories(at);
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ =
            ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        why_ = mounted_ ? "" : std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(at_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

  private:
    std::filesystem::path at_;
    bool mounted_ = false;
    std::string why_;
};

TEST_F(DamagedInput, SaveAsOntoAFullDiskSaysSoAndKeepsTheEarlierFile) {
    CK4VConverterApp app;
    bool started = false;
    Start(app, {(home.Path() / "courtyard.3ds").string()}, &started);
    ASSERT_TRUE(started);
    auto* view = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    Ck4vConvDoc* document = view->GetDocument();

    // How large the project is, saved where there is room.
    const std::filesystem::path roomy = home.Path() / "roomy.rtr";
    std::string error;
    ASSERT_TRUE(document->OnSaveDocument(roomy, &error)) << error;
    const std::size_t projectSize = std::filesystem::file_size(roomy);

    // One page: the earlier file fills it.
    const std::filesystem::path disk = home.Path() / "disk";
    constexpr std::size_t kDiskSize = 4096;
    ASSERT_GT(projectSize, 0u);
    const SmallDisk small(disk, kDiskSize);
    if (!small.mounted()) {
        app.CloseAllDocuments();
        app.ExitInstance();
        GTEST_SKIP() << "no tmpfs can be mounted here: " << small.why();
    }
    // A project and a container, each written through its own writer.
    for (const char* name : {"scene.rtr", "scene.e3d"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path target = disk / name;
        const Bytes earlier(1000, 0x5A);
        Write(target, earlier);

        ui::SetFileDialogScript([&](const ui::FileDialogRequest&) { return target; });
        std::vector<std::string> shown;
        ui::SetMessageBoxScript([&](const ui::MessageBoxRequest& request) {
            shown.push_back(request.text);
            return static_cast<int>(ui::kIdOk);
        });
        EXPECT_TRUE(view->ExecuteCommand(res::cmd::FileSaveAs));
        ui::SetFileDialogScript(nullptr);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find(target.string()), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find("no space is left"), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find(ui::LoadString(res::str::SaveKeptEarlier)), std::string::npos)
            << shown[0];
        EXPECT_EQ(Read(target), earlier) << "byte for byte";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk), {}), 1)
            << "no temporary left behind";
        EXPECT_NE(document->PathName(), target);
        std::filesystem::remove(target);
    }

    CloseWithoutSaving(app);
}

}  // namespace
}  // namespace converter
