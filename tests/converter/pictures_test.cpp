// Image filters and saved pictures of the scene's view, in the started program (offscreen):
// filters are added (each taking the smallest free id), listed in the menu by position, run
// over the view from the menu and deleted; the view is saved as a picture file of any size,
// rendered at that size, and a save that fails keeps the old file as it was.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <filesystem>
#include <fstream>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/document/conversion_job.h"
#include "converter/document/document.h"
#include "converter/document/image_layer.h"
#include "converter/tools/click_tools.h"
#include "converter/view/filter_dialogs.h"
#include "converter/view/picture_save.h"
#include "converter/view/view.h"
#include "engine/resources/background_blob.h"
#include "engine_client/handles.h"
#include "framework/file_dialogs.h"
#include "picture_difference.h"
#include "platform/base/file.h"
#include "platform/base/profile.h"
#include "platform/image/bitmap.h"
#include "platform/ui/control_by_id.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"
#include "scene_view_fixture.h"
#include "test_home.h"

namespace converter {
namespace {

using ui::testing::ControlById;

const std::filesystem::path kFilter = ZR_TEST_FILTER;
constexpr char kSection[] = "Photoshop Filter Plugins";

class Pictures : public SceneViewTest {
  protected:
    void SetUp() override {
        SceneViewTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_NE(view->Filters(), nullptr);
    }
    // The prompts answer this file.
    void Choose(const std::filesystem::path& path) {
        ui::SetFileDialogScript([path](const ui::FileDialogRequest&) {
            return std::optional<std::filesystem::path>(path);
        });
    }
    ui::Menu* FilterPopup() {
        int pos = -1;
        return app.MainFrame()->GetMenu()->FindOwner(res::cmd::ConvFilterAdd, &pos);
    }
    // Messages are recorded and answered OK.
    void RecordMessages() {
        ui::SetMessageBoxScript([this](const ui::MessageBoxRequest& request) {
            messages.push_back(request.text);
            return static_cast<int>(ui::kIdOk);
        });
    }
    // The save prompt: its panel gets the width typed (and the filter chosen), then the file.
    void SaveAs(const std::filesystem::path& path, const QString& width, bool useFilter = false) {
        ui::SetFileDialogScript([this, path, width, useFilter](const ui::FileDialogRequest& r) {
            promptTitle = r.title;
            QFileDialog prompt;
            if (r.customise) {
                r.customise(prompt);
            }
            auto* edit = ControlById<QLineEdit>(prompt, CSavePictureDlg::kIdWidth);
            auto* filter = ControlById<QAbstractButton>(prompt, CSavePictureDlg::kIdUseFilter);
            if (edit == nullptr || filter == nullptr) {
                ADD_FAILURE() << "the prompt holds no picture size";
                return std::optional<std::filesystem::path>();
            }
            edit->setText(width);
            Q_EMIT edit->textEdited(width);
            if (useFilter) {
                filter->setChecked(true);
            }
            static_cast<QDialog&>(prompt).done(QDialog::Accepted);
            return std::optional<std::filesystem::path>(path);
        });
    }
    std::string promptTitle;
    std::vector<std::string> messages;
};

TEST_F(Pictures, AFilterIsAddedAppliedFromTheMenuAndDeleted) {
    Choose(kFilter);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvFilterAdd));
    }
    FilterPluginList& filters = *view->Filters();
    ASSERT_EQ(filters.Count(), 5u);
    EXPECT_EQ(app.Profile().GetString(kSection, "DLLPath4", ""), kFilter.string());
    ui::Menu* popup = FilterPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Item(4).id, res::cmd::ConvFilterFirst + 4);
    EXPECT_EQ(popup->Item(5).kind, ui::MenuItem::Kind::Separator);

    // Run from the menu, the filter's picture is shown instead of the scene: red inverted.
    player->Move({0, 0, 300, 200});
    const QImage scene = player->RenderToImage({300, 200}).convertToFormat(QImage::Format_RGB32);
    const auto applyAgainOffered = [&] {
        ui::CommandUI item(res::cmd::ConvFilterApplyAgain);
        view->UpdateCommand(item);
        return item.enabled;
    };
    EXPECT_FALSE(applyAgainOffered()) << "none chosen yet";
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvFilterFirst + 1));
    EXPECT_EQ(filters.Selected(), 1);
    EXPECT_TRUE(applyAgainOffered());
    ASSERT_TRUE(view->ShowsFilteredPicture());
    QImage shown(300, 200, QImage::Format_RGB32);
    {
        QPainter painter(&shown);
        ASSERT_TRUE(view->OnPaintFrame(painter));
    }
    for (const QPoint at : {QPoint(150, 100), QPoint(10, 10), QPoint(290, 190)}) {
        EXPECT_NEAR(qRed(shown.pixel(at)), 255 - qRed(scene.pixel(at)), 2) << at.x();
        EXPECT_NEAR(qGreen(shown.pixel(at)), qGreen(scene.pixel(at)), 2) << at.x();
    }
    // Any move of the mouse drops it.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20),
                     player->widget()->mapToGlobal(QPointF(20, 20)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(player->widget(), &move);
    EXPECT_FALSE(view->ShowsFilteredPicture());

    // Deleting id 2 frees it for the next filter; the menu numbers by position.
    ui::Dialog::SetModalScript([](ui::Dialog& dialog) {
        auto* list = qobject_cast<QListWidget*>(dialog.ItemWidget(CDelPluginDlg::kIdFilters));
        QWidget* remove = dialog.ItemWidget(CDelPluginDlg::kIdDelete);
        EXPECT_FALSE(remove->isEnabled()) << "nothing selected yet";
        list->setCurrentRow(2);
        EXPECT_TRUE(remove->isEnabled());
        qobject_cast<QAbstractButton*>(remove)->click();
        EXPECT_EQ(list->count(), 4);
        return static_cast<int>(ui::kIdOk);
    });
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvFilterDelete));
    EXPECT_EQ(filters.Selected(), -1);
    EXPECT_FALSE(applyAgainOffered());
    filters.Select(4);  // as a profile of a longer list may hold it
    EXPECT_FALSE(applyAgainOffered()) << "beyond the four left";
    EXPECT_EQ(app.Profile().GetString(kSection, "DLLPath2"), std::nullopt);
    EXPECT_EQ(popup->Item(4).kind, ui::MenuItem::Kind::Separator);
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvFilterAdd));
    ASSERT_EQ(filters.Count(), 5u);
    EXPECT_EQ(filters.Entries().back().id, 2u);
    EXPECT_EQ(app.Profile().GetString(kSection, "DLLPath2", ""), kFilter.string());

    // The list is read again at the next start.
    FilterPluginList again(app.Profile());
    again.Load();
    ASSERT_EQ(again.Count(), 5u);
    EXPECT_EQ(again.Entries()[2].id, 2u);
    EXPECT_EQ(again.Entries()[2].name, filters.Entries()[0].name);

    // A list read before another one added a filter does not take over that filter's id.
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvFilterAdd));
    EXPECT_EQ(filters.Entries().back().id, 5u);
    std::string error;
    ASSERT_TRUE(again.Add(kFilter, &error)) << error;
    EXPECT_EQ(again.Entries().back().id, 6u);
    EXPECT_EQ(app.Profile().GetString(kSection, "DLLPath5", ""), kFilter.string());
    EXPECT_EQ(app.Profile().GetString(kSection, "DLLPath6", ""), kFilter.string());
}

// The filter menu is shared by every open scene: a filter added in one scene's view is listed,
// and can be applied, as soon as another scene becomes active; a filter that was loaded stays
// loaded through the switches.
TEST_F(Pictures, AFilterAddedInOneSceneShowsInTheOthersMenuAtOnce) {
    Choose(kFilter);
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvFilterAdd));
    PSFilter_* loaded = view->Filters()->Filter(0);
    ASSERT_NE(loaded, nullptr);
    const std::filesystem::path copy = home.Path() / "second.3ds";
    std::filesystem::copy_file(kSampleScene, copy);
    ASSERT_NE(app.OpenDocumentFile(copy), nullptr);
    auto* second = dynamic_cast<Ck4vConvChildView*>(app.MainFrame()->GetActiveView());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, view);
    ASSERT_TRUE(second->ExecuteCommand(res::cmd::ConvFilterAdd));
    ASSERT_EQ(second->Filters()->Count(), 2u);
    EXPECT_EQ(second->Filters()->Entries()[1].id, 1u);

    app.MainFrame()->ActivateChild(*view->GetParentFrame());
    ASSERT_EQ(view->Filters()->Count(), 2u) << "the other scene's filter is listed";
    EXPECT_EQ(view->Filters()->Entries()[1].id, 1u);
    EXPECT_EQ(view->Filters()->Filter(0), loaded) << "and the loaded one is kept";
    ui::Menu* popup = FilterPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Item(1).id, res::cmd::ConvFilterFirst + 1);
    EXPECT_EQ(popup->Item(2).kind, ui::MenuItem::Kind::Separator);
    player->Move({0, 0, 300, 200});
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvFilterFirst + 1));
    EXPECT_TRUE(view->ShowsFilteredPicture());
}

// The filtered picture is of the view's old size: once the view is resized, the scene shows
// again rather than the picture stretched over it.
TEST_F(Pictures, ResizingTheViewDropsTheFilteredPicture) {
    Choose(kFilter);
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvFilterAdd));
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvFilterFirst));
    ASSERT_TRUE(view->ShowsFilteredPicture());
    const ui::Size before = player->ViewportSize();
    QWidget* frame = app.MainFrame()->widget();
    frame->resize(frame->width() - 120, frame->height() - 80);
    ui::testing::PumpUntil([&] { return player->ViewportSize() != before; }, 1000);
    ASSERT_NE(player->ViewportSize(), before) << "the view took its new size";
    EXPECT_FALSE(view->ShowsFilteredPicture());
}

TEST_F(Pictures, AFullListAndAFileWithoutAFilterAreRefused) {
    RecordMessages();
    const std::filesystem::path notAFilter = home.Path() / "notes.so";
    std::ofstream(notAFilter) << "no filter here";
    Choose(notAFilter);
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvFilterAdd));
    EXPECT_EQ(view->Filters()->Count(), 0u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("notes.so"), std::string::npos);

    for (int id = 0; id < 100; ++id) {
        app.Profile().SetString(kSection, "DLLPath" + std::to_string(id), kFilter.string());
    }
    FilterPluginList full(app.Profile());
    full.Load();
    EXPECT_EQ(full.Count(), 100u);
    std::string error;
    EXPECT_FALSE(full.Add(kFilter, &error));
    EXPECT_NE(error.find("100"), std::string::npos);
    EXPECT_EQ(app.Profile().GetString(kSection, "DLLPath100"), std::nullopt);
}

TEST_F(Pictures, TheViewIsSavedAtTheChosenSizeNotStretched) {
    player->Move({0, 0, 300, 200});
    const std::filesystem::path target = home.Path() / "courtyard.jpg";
    SaveAs(target, "3000");
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvSavePicture));
    EXPECT_EQ(promptTitle, ui::LoadString(res::str::ConvSavePictureTitle));
    QImageReader reader(QString::fromStdString(target.string()));
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage saved = reader.read();
    ASSERT_EQ(saved.size(), QSize(3000, 2000));
    // Drawn at that size: it matches the scene drawn at 3000 x 2000, detail for detail.
    const QImage large = player->RenderToImage({3000, 2000}).convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(DifferingShare(saved.convertToFormat(QImage::Format_RGB32), large, 40), 0.02);
    EXPECT_EQ(app.Profile().GetInt("Save Bitmap", "Width", 0), 3000);
    EXPECT_EQ(app.Profile().GetInt("Save Bitmap", "Original Width", 0), 300);
}

// A mirror leaves pixels that the screen shows opaque but whose coverage is less than whole: the
// filter runs over the frame as the screen shows it, the mirror's content included, on the view
// and in a saved picture alike.
TEST_F(Pictures, AFilteredViewAndItsSavedPictureInvertAMirrorAsTheScreenShowsIt) {
    player->Move({0, 0, 300, 200});
    const ui::Point floorPoint{150, 200 * 9 / 16};
    PickRecord floor = player->Pick(floorPoint);
    ASSERT_TRUE(floor.valid);
    ZVReleaseMaterial(&floor.material);
    CToolAddReflection mirror(player, &document->GetConversionJob()->GetObjectSet(), 0.4f);
    ASSERT_TRUE(mirror.Execute(floorPoint, floor));
    const QImage covered = player->RenderToImage({300, 200});
    ASSERT_LT(qAlpha(covered.pixel(floorPoint.x, floorPoint.y)), 255) << "no mirror coverage";
    const QImage scene = covered.convertToFormat(QImage::Format_RGB32);
    // Red inverted, green kept, at every pixel.
    const auto inverted = [&scene](const QImage& picture) {
        QImage expected = scene.copy();
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb c = expected.pixel(x, y);
                expected.setPixel(x, y, qRgb(255 - qRed(c), qGreen(c), qBlue(c)));
            }
        }
        return DifferingShare(picture.convertToFormat(QImage::Format_RGB32), expected, 3);
    };
    Choose(kFilter);
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvFilterAdd));
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvFilterFirst));
    QImage shown(300, 200, QImage::Format_RGB32);
    {
        QPainter painter(&shown);
        ASSERT_TRUE(view->OnPaintFrame(painter));
    }
    EXPECT_LT(inverted(shown), 0.005);
    const std::filesystem::path target = home.Path() / "filtered.png";
    SaveAs(target, "300", true);
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvSavePicture));
    const QImage saved(QString::fromStdString(target.string()));
    ASSERT_EQ(saved.size(), QSize(300, 200));
    EXPECT_LT(inverted(saved), 0.005);
}

TEST_F(Pictures, SizesStayWithinOneTo65536) {
    SavePictureSettings settings;
    settings.aspect = 0.5;
    ui::Dialog::SetModalScript({});
    struct Case {
        const char* typed;
        std::uint32_t width;
        std::uint32_t height;
        bool refused;
    };
    for (const Case c : {Case{"800", 800, 400, false}, Case{"70000", 65536, 32768, true},
                         Case{"0", 1, 1, false}}) {
        messages.clear();
        RecordMessages();
        SaveAs(home.Path() / "sized.jpg", c.typed);
        CSavePictureDlg panel(settings);
        framework::CZFFileDialog prompt(false, "jpg", {}, PictureFileFilter(), view);
        prompt.SetExtraControls(&panel);
        EXPECT_EQ(prompt.DoModal(), ui::kIdOk) << c.typed;
        EXPECT_EQ(settings.width, c.width) << c.typed;
        EXPECT_EQ(settings.height, c.height) << c.typed;
        EXPECT_EQ(messages.size(), c.refused ? 1u : 0u) << c.typed;
    }
    // A remembered width of 0 in the profile gives a picture of one pixel, not a division by 0.
    base::Profile profile;
    profile.SetInt("Save Bitmap", "Original Width", 1);
    profile.SetInt("Save Bitmap", "Original Height", 1);
    profile.SetInt("Save Bitmap", "Width", 0);
    profile.SetInt("Save Bitmap", "Height", 99999);
    const SavePictureSettings loaded = LoadSavePictureSettings(profile, {0, 0}, false);
    EXPECT_EQ(loaded.width, 1u);
    EXPECT_EQ(loaded.height, 65536u);
    EXPECT_EQ(loaded.aspect, 1.0);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZR_UNDER_ADDRESS_SANITIZER
#endif
#endif

// While it lives, the process gets no more than `room` bytes of address space beyond what it
// holds, so that a large picture's pixels cannot be had.
class AddressSpaceLimit {
  public:
    explicit AddressSpaceLimit(std::uint64_t room) {
        getrlimit(RLIMIT_AS, &before_);
        std::uint64_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit limited = before_;
        limited.rlim_cur = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) + room;
        setrlimit(RLIMIT_AS, &limited);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &before_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

  private:
    rlimit before_{};
};

TEST_F(Pictures, APictureWithoutMemoryForItIsRefusedWithAMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(ZR_UNDER_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit leaves";
#endif
    player->Move({0, 0, 300, 200});
    app.Profile().SetInt("Save Bitmap", "Oversample", 0);
    RecordMessages();
    const std::filesystem::path target = home.Path() / "huge.jpg";
    SaveAs(target, "65536");
    {
        const AddressSpaceLimit limit(std::uint64_t{1} << 30);  // 65536 x 43691 takes 11 GiB
        ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvSavePicture));
    }
    EXPECT_FALSE(std::filesystem::exists(target));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(target.string()), std::string::npos);
    EXPECT_NE(messages[0].find("65536 x 43691"), std::string::npos) << messages[0];
}

// The picture shows the pinned layer but not the marker of its needle; the view and the
// document keep both.
TEST_F(Pictures, APictureLeavesOutOnlyThePinnedLayersMarker) {
    player->Move({0, 0, 300, 200});
    app.Profile().SetInt("Save Bitmap", "Oversample", 0);
    const zoruvis::zvhTextureWrapper backdrop{image::Bitmap(8, 8, 0xFF8090A0), nullptr};
    BackgroundSettings background;
    background.kind = 2;
    background.images.push_back(backdrop.Get());
    document->SetBackgroundSettings(&background);
    view->UpdateBackground();
    ImageLayerList* back = nullptr;
    ImageLayerList* front = nullptr;
    document->GetConversionJob()->GetResultLists(&back, &front);
    QImage red(60, 40, QImage::Format_ARGB32);
    red.fill(0xFFC02020);
    back->push_back(MakeImageLayer("layer.png", red, {300, 200}));
    ImageLayerRecord* layer = back->back().get();
    ASSERT_NE(layer, nullptr);
    view->SetCurrentLayer(layer);
    view->StartLayerFixNeedleTool(layer);
    const ui::Point onScene{150, 120};
    SendMouse(player, QEvent::MouseButtonPress, onScene, Qt::LeftButton);
    SendMouse(player, QEvent::MouseButtonRelease, onScene, Qt::NoButton);
    ASSERT_EQ(view->CurrentLayer(), layer) << "pinned";
    const std::size_t drawnLayers = player->Layers().size();
    const QImage marked = player->RenderToImage({300, 200}).convertToFormat(QImage::Format_RGB32);
    view->SetCurrentLayer(nullptr);
    const QImage unmarked = player->RenderToImage({300, 200}).convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(DifferingShare(marked, unmarked, 30), 0.0) << "the marker shows in the view";
    view->SetCurrentLayer(layer);
    ASSERT_EQ(player->Layers().size(), drawnLayers);
    ASSERT_NE(document->GetBackgroundSettings(), nullptr);

    const std::filesystem::path target = home.Path() / "pinned.png";
    SaveAs(target, "300");
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvSavePicture));
    const QImage saved = QImage(QString::fromStdString(target.string()));
    EXPECT_EQ(DifferingShare(saved.convertToFormat(QImage::Format_RGB32), unmarked, 6), 0.0);
    EXPECT_EQ(view->CurrentLayer(), layer);
    EXPECT_EQ(player->Layers().size(), drawnLayers) << "the marker is shown again";
    ASSERT_NE(document->GetBackgroundSettings(), nullptr);
    EXPECT_EQ(document->GetBackgroundSettings()->images.size(), 1u) << "the background's picture";
}

// The view-size box gives back the view's size and holds the width; the filter box, offered
// only with a filter chosen, turns oversampling off.
TEST_F(Pictures, ThePanelsBoxesGiveTheViewsSizeAndTheFilter) {
    for (const bool filterAvailable : {true, false}) {
        SavePictureSettings settings;
        settings.width = 800;
        settings.height = 600;
        settings.rememberedWidth = 300;
        settings.rememberedHeight = 200;
        settings.aspect = 200.0 / 300.0;
        settings.oversampling = 2;
        settings.filterAvailable = filterAvailable;
        ui::SetFileDialogScript([&](const ui::FileDialogRequest& r) {
            QFileDialog prompt;
            if (r.customise) {
                r.customise(prompt);
            }
            auto* width = ControlById<QLineEdit>(prompt, CSavePictureDlg::kIdWidth);
            auto* height = ControlById<QLineEdit>(prompt, CSavePictureDlg::kIdHeight);
            auto* viewSize = ControlById<QAbstractButton>(prompt, CSavePictureDlg::kIdViewSize);
            auto* useFilter = ControlById<QAbstractButton>(prompt, CSavePictureDlg::kIdUseFilter);
            auto* oversampling = ControlById<QComboBox>(prompt, CSavePictureDlg::kIdOversampling);
            if (!width || !height || !viewSize || !useFilter || !oversampling) {
                ADD_FAILURE() << "the prompt lacks a control of the panel";
                return std::optional<std::filesystem::path>();
            }
            EXPECT_EQ(oversampling->count(), 4);
            EXPECT_EQ(oversampling->currentIndex(), 2);
            EXPECT_EQ(useFilter->isEnabled(), filterAvailable);
            viewSize->setChecked(true);
            EXPECT_FALSE(width->isEnabled());
            EXPECT_EQ(width->text(), "300");
            EXPECT_EQ(height->text(), "200");
            viewSize->setChecked(false);
            EXPECT_TRUE(width->isEnabled());
            if (filterAvailable) {
                useFilter->setChecked(true);
                EXPECT_FALSE(oversampling->isEnabled());
                EXPECT_EQ(oversampling->currentIndex(), 0);
                useFilter->setChecked(false);
                EXPECT_TRUE(oversampling->isEnabled());
            }
            static_cast<QDialog&>(prompt).done(QDialog::Accepted);
            return std::optional<std::filesystem::path>(home.Path() / "panel.jpg");
        });
        CSavePictureDlg panel(settings);
        framework::CZFFileDialog prompt(false, "jpg", {}, PictureFileFilter(), view);
        prompt.SetExtraControls(&panel);
        ASSERT_EQ(prompt.DoModal(), ui::kIdOk);
        EXPECT_EQ(settings.width, 300u) << filterAvailable;
        EXPECT_EQ(settings.height, 200u) << filterAvailable;
        EXPECT_EQ(settings.oversampling, filterAvailable ? 0 : 2);
        EXPECT_FALSE(settings.useFilter);
    }
}

TEST_F(Pictures, AFailedSaveKeepsTheOldFileByteForByte) {
    player->Move({0, 0, 300, 200});
    const std::filesystem::path old = home.Path() / "old.jpg";
    const std::vector<std::uint8_t> oldBytes = {'o', 'l', 'd', ' ', 'p', 'i', 'c'};
    const std::filesystem::path unknown = home.Path() / "old.xyz";
    // A filter that was added and then went missing.
    const std::filesystem::path goneFilter = home.Path() / "gone.so";
    std::filesystem::copy_file(kFilter, goneFilter);
    Choose(goneFilter);
    ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvFilterAdd));
    view->Filters()->Select(0);
    FilterPluginList& filters = *view->Filters();
    filters.Load();  // forgets the loaded filter
    filters.Select(0);
    std::filesystem::remove(goneFilter);

    struct Case {
        const char* what;
        std::filesystem::path target;
        bool useFilter;
        bool failWrite;
    };
    for (const Case& c : {Case{"no encoder", unknown, false, false},
                          Case{"the filter does not load", old, true, false},
                          Case{"the disk refuses", old, false, true}}) {
        ASSERT_TRUE(base::WriteFileAtomically(c.target, oldBytes));
        messages.clear();
        RecordMessages();
        SaveAs(c.target, "600", c.useFilter);
        {
            base::ScopedAtomicWriteFault fault([&](base::AtomicWriteStep step) {
                return c.failWrite && step == base::AtomicWriteStep::Rename;
            });
            ASSERT_TRUE(view->ExecuteCommand(res::cmd::ConvSavePicture));
        }
        EXPECT_EQ(base::ReadFileBytes(c.target), oldBytes) << c.what;
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_NE(messages[0].find(c.target.string()), std::string::npos) << c.what;
    }
}

}  // namespace
}  // namespace converter
