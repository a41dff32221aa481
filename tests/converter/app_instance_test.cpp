// The application started in full (offscreen): the first start makes the material database
// with id 4660 in the user's data folder, a second start keeps it, a scene opens from the
// command line with its name in the title, printing gives a page with the scene on it, and
// textures made from files take the write protection of their side files.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <filesystem>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/document/document.h"
#include "converter/view/view.h"
#include "database/database.h"
#include "engine/zv_api.h"
#include "platform/image/codec.h"

namespace converter {
namespace {

const std::filesystem::path kSample =
    std::filesystem::path(ZR_SOURCE_DIR) / "samples" / "courtyard.3ds";

QApplication& App() {
    static int argc = 1;
    static char name[] = "converter-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class AppInstance : public ::testing::Test {
  protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(home.isValid());
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            qputenv(variable, (home.path() + "/" + variable).toUtf8());
        }
    }
    std::filesystem::path DatabasePath() const {
        return std::filesystem::path(home.path().toStdString()) / "XDG_DATA_HOME" / "zenor" /
               "Materials.mdb";
    }
    QTemporaryDir home;
};

TEST_F(AppInstance, FirstStartMakesTheMaterialDatabaseAndASecondKeepsIt) {
    std::filesystem::file_time_type made;
    {
        CK4VConverterApp app;
        ASSERT_TRUE(app.InitInstance({}));
        ASSERT_TRUE(std::filesystem::exists(DatabasePath()));
        ASSERT_NE(app.GetMaterialDatabase(), nullptr);
        EXPECT_EQ(app.GetMaterialDatabase()->GetDatabaseId(), 4660u);
        EXPECT_EQ(app.GetActiveMaterialDatabase(), app.GetMaterialDatabase());
        // A texture made from a file whose side file marks it is write-protected.
        const std::filesystem::path texture =
            std::filesystem::path(home.path().toStdString()) / "marked.png";
        const auto png = image::Encode(image::Bitmap(2, 2, 0xFF336699), image::ImageFormat::Png);
        ASSERT_TRUE(png);
        QFile file(QString::fromStdString(texture.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(png->data()), static_cast<qint64>(png->size()));
        file.close();
        QFile side(QString::fromStdString(texture.string() + ".texdef"));
        ASSERT_TRUE(side.open(QIODevice::WriteOnly));
        side.write("[Texture]\nWriteProtected=1\n");
        side.close();
        Texture_* loaded = nullptr;
        ASSERT_EQ(ZVCreateTextureFromFile(texture.string().c_str(), nullptr, &loaded), base::kOk);
        std::uint8_t writeProtected = 0;
        ASSERT_EQ(ZVGetTextureWriteProtect(loaded, &writeProtected), base::kOk);
        EXPECT_EQ(writeProtected, 1);
        ZVReleaseTexture(&loaded);
        EXPECT_EQ(app.ExitInstance(), 0);
        made = std::filesystem::last_write_time(DatabasePath());
    }
    CK4VConverterApp again;
    ASSERT_TRUE(again.InitInstance({}));
    ASSERT_NE(again.GetMaterialDatabase(), nullptr);
    EXPECT_EQ(again.GetMaterialDatabase()->GetDatabaseId(), 4660u);
    EXPECT_EQ(again.ExitInstance(), 0);
    EXPECT_EQ(std::filesystem::last_write_time(DatabasePath()), made) << "nothing written";
}

TEST_F(AppInstance, SceneFromTheCommandLinePrintsOnAPage) {
    CK4VConverterApp app;
    ASSERT_TRUE(app.InitInstance({kSample.string()}));
    Ck4vConvMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<Ck4vConvChildView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_NE(frame->Text().find("courtyard.3ds"), std::string::npos) << frame->Text();
    EXPECT_TRUE(view->GetDocument()->IsDocumentModified()) << "an open scene always counts";

    const QString pdf = home.path() + "/page.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    EXPECT_TRUE(view->PrintTo(printer));
    // A page with a picture on it is far larger than an empty one.
    EXPECT_GT(QFile(pdf).size(), 20000);
    app.CloseAllDocuments();
    EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace
}  // namespace converter
