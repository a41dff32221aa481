#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "framework/dialog_impl.h"
#include "framework/file_dialogs.h"
#include "framework/test_app.h"
#include "platform/ui/control_by_id.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"

namespace framework {
namespace {

namespace fs = std::filesystem;

TEST(FileDialogs, ThePromptAnswersThePathOrCancel) {
    ui::testing::App();
    std::vector<ui::FileDialogRequest> asked;
    std::optional<fs::path> answer = fs::path("/data/wood.png");
    ui::SetFileDialogScript([&](const ui::FileDialogRequest& request) {
        asked.push_back(request);
        return answer;
    });
    CZFTextureFileDialog dialog(true, "png", "wood.png", "Images|*.png;*.jpg||");
    dialog.SetTitle("Texture");
    EXPECT_EQ(dialog.DoModal(), ui::kIdOk);
    EXPECT_EQ(dialog.GetPathName(), "/data/wood.png");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].open);
    EXPECT_EQ(asked[0].title, "Texture");
    EXPECT_EQ(asked[0].filter, "Images|*.png;*.jpg||");
    answer.reset();
    CZFFileDialog plain(false, "e3d", {}, "Objects|*.e3d||");
    EXPECT_EQ(plain.DoModal(), ui::kIdCancel);
    EXPECT_TRUE(plain.GetPathName().empty());
    EXPECT_FALSE(asked[1].open);

    // The image prompt lists every format it reads, all of them first.
    answer = fs::path("/data/wood.png");
    CZFImageFileDialog images(true, "png", {}, {});
    EXPECT_EQ(images.DoModalWithFilter(true), ui::kIdOk);
    const std::string& filter = asked.back().filter;
    EXPECT_EQ(filter.rfind("All images|", 0), 0u) << filter;
    const std::size_t allEnd = filter.find('|', 11);
    for (const char* pattern : {"*.png", "*.jpg", "*.bmp"}) {
        EXPECT_LT(filter.find(pattern), allEnd) << pattern;
        EXPECT_NE(filter.find(pattern, allEnd), std::string::npos) << pattern;
    }
    ASSERT_GE(filter.size(), 6u);
    EXPECT_EQ(filter.substr(filter.size() - 6), "|*.*||") << filter;

    answer = fs::path("/data");
    EXPECT_EQ(BrowseForFolder(nullptr, "Folder"), fs::path("/data"));
    ui::SetFileDialogScript({});
}

TEST(FileDialogs, ThePreviewShowsTheImageUnderTheCursor) {
    ui::testing::App();
    testing_support::TempFolder temp;
    QImage wide(320, 80, QImage::Format_RGB32);
    wide.fill(QColor(200, 40, 40));
    const fs::path file = temp.path() / "wide.png";
    ASSERT_TRUE(wide.save(QString::fromStdString(file.string())));
    const fs::path notImage = temp.path() / "notes.png";
    std::FILE* f = std::fopen(notImage.c_str(), "w");
    std::fputs("not a picture", f);
    std::fclose(f);

    CZFImageFileDialog dialog(true, "png", {}, "Images|*.png||");
    dialog.Preview(file);
    EXPECT_EQ(dialog.PreviewImage().size(), QSize(320, 80));
    EXPECT_EQ(dialog.PreviewCaption(), "320 x 80");
    auto* picture = dialog.PreviewWidget()->findChild<QLabel*>();
    ASSERT_NE(picture, nullptr);
    // Scaled into the panel with its proportions kept.
    EXPECT_EQ(picture->pixmap().width(), picture->width());
    EXPECT_EQ(picture->pixmap().height(), picture->width() / 4);
    dialog.Preview(notImage);
    EXPECT_TRUE(dialog.PreviewImage().isNull());
    EXPECT_EQ(dialog.PreviewCaption(), "");
    delete dialog.PreviewWidget();
}

// The extra controls of a snapshot prompt: a width and a switch.
class SaveOptions : public CZFDialogImpl {
  public:
    static constexpr std::uint32_t kWidth = 1110;
    static constexpr std::uint32_t kUseFilter = 1114;
    SaveOptions() : CZFDialogImpl(1004) {
        AddLongEdit(kWidth, width);
        AddCheckBox(kUseFilter, useFilter);
    }
    std::int32_t width = 320;
    bool useFilter = false;
    int initialised = 0;

  protected:
    bool OnInitDialog() override {
        ++initialised;
        return CZFDialogImpl::OnInitDialog();
    }
};

TEST(FileDialogs, ExtraControlsAFilterEntryAndAFolderComeWithThePrompt) {
    ui::testing::App();
    testing_support::TempFolder temp;
    const std::string pack = std::string(ZR_SOURCE_DIR) + "/tests/framework/data/pack";
    ASSERT_TRUE(ui::Resources::Get().AddPack(pack));
    for (const char* name : {"a.png", "b.jpg"}) {
        std::FILE* f = std::fopen((temp.path() / name).c_str(), "w");
        std::fputs("x", f);
        std::fclose(f);
    }
    SaveOptions options;
    CZFFileDialog dialog(true, "jpg", {}, "PNG files|*.png|JPEG files|*.jpg||");
    dialog.SetFilterIndex(1);
    dialog.SetInitialFolder(temp.path());
    dialog.SetExtraControls(&options);
    QString shownFilter;
    QString shownFolder;
    bool widthShown = false;
    QTimer::singleShot(0, [&] {
        auto* prompt = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(prompt, nullptr);
        shownFilter = prompt->selectedNameFilter();
        shownFolder = prompt->directory().absolutePath();
        auto* width = ui::testing::ControlById<QLineEdit>(*prompt, SaveOptions::kWidth);
        if (width == nullptr) {
            QMetaObject::invokeMethod(prompt, "reject");
            return;
        }
        widthShown = width->isVisibleTo(prompt) && width->text() == "320";
        width->setText("640");
        prompt->selectFile("b.jpg");
        QMetaObject::invokeMethod(prompt, "accept");
    });
    EXPECT_EQ(dialog.DoModal(), ui::kIdOk);
    EXPECT_TRUE(shownFilter.startsWith("JPEG files")) << shownFilter.toStdString();
    EXPECT_EQ(fs::path(shownFolder.toStdString()), temp.path());
    EXPECT_TRUE(widthShown);
    EXPECT_EQ(options.initialised, 1);
    EXPECT_EQ(options.width, 640) << "the panel's values are stored when a file is chosen";
    EXPECT_FALSE(options.Exists()) << "and the panel goes with the prompt";
    EXPECT_EQ(dialog.GetPathName().filename(), "b.jpg");

    // The panorama prompt's image entries end with the panorama files.
    std::string images;
    std::string panoramas;
    CZFImageFileDialog(true, "png", {}, {}).AppendOpenFilters(images);
    CZFPanoramaFileDialog(true, "pan", {}, {}).AppendOpenFilters(panoramas);
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(panoramas, images.substr(0, images.size() - 1) + ";*.PAN|");
    ui::Resources::Get().RemovePack(pack);
}

}  // namespace
}  // namespace framework
