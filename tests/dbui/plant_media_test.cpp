#include "dbui/plant_media.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>
#include <fstream>

#include "database/test_host.h"
#include "database/value_encoding.h"
#include "dbui/plant_fixture.h"
#include "dbui/plant_search_dialog.h"
#include "platform/base/format.h"
#include "platform/image/codec.h"
#include "platform/sql/database.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"
#include "resources/ids.h"

namespace dbui {
namespace {

namespace fs = std::filesystem;
using testing::kPlantBeech;
using testing::kPlantDaisy;
using testing::kPlantLavender;
using testing::kPlantTulip;
using testing::PlantLibrary;

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

class PlantMedia : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ui::SetFileDialogScript([this](const ui::FileDialogRequest&) { return answer; });
        ui::SetMessageBoxScript([this](const ui::MessageBoxRequest& request) {
            messages.push_back(request.text);
            return ui::kIdOk;
        });
        encyclopaedia = OpenEncyclopaediaDatabase(plants.libraryPath(), nullptr);
        ASSERT_TRUE(encyclopaedia);
    }
    void TearDown() override {
        ui::SetFileDialogScript(nullptr);
        ui::SetMessageBoxScript(nullptr);
        ui::Dialog::SetModalScript(nullptr);
    }

    bool Run(PlantMediaCommand command, std::uint32_t plant) {
        return RunPlantMediaCommand(nullptr, static_cast<unsigned>(command), plants.library(),
                                    *encyclopaedia, plant);
    }
    std::optional<sql::Blob> Blob(const char* statement, std::uint32_t plant) {
        auto row = encyclopaedia->Query(statement, {std::int64_t{plant}});
        return row.Step() ? row.GetBlob(0) : std::nullopt;
    }
    std::optional<double> PictureOf(std::uint32_t plant) {
        auto row = encyclopaedia->Query("SELECT [rep 2DBild] FROM Tabelle1 WHERE NR=?",
                                        {std::int64_t{plant}});
        return row.Step() ? row.GetDouble(0) : std::nullopt;
    }
    std::int64_t Count(const char* table, std::uint32_t plant) {
        return encyclopaedia
            ->QueryLong("SELECT COUNT(*) FROM " + std::string(table) + " WHERE ID=?",
                        {std::int64_t{plant}})
            .value_or(-1);
    }

    database::testing::TestHost host;
    database::testing::ManagerRef manager{host};
    PlantLibrary plants{host, manager.manager};
    std::unique_ptr<sql::Database> encyclopaedia;
    std::optional<fs::path> answer;
    std::vector<std::string> messages;
};

TEST_F(PlantMedia, AJpegIsStoredAsItIsAndAnyOtherPictureReEncoded) {
    const auto jpeg = testing::FixtureJpegBytes(0xFF102030u);
    WriteFile(host.folder() / "tulip.JPG", jpeg);
    WriteFile(host.folder() / "tulip.png", testing::FixturePngBytes());

    answer = host.folder() / "tulip.JPG";
    ASSERT_TRUE(Run(PlantMediaCommand::kImportPicture, kPlantTulip));
    EXPECT_EQ(Blob("SELECT Image FROM Images WHERE ID=?", kPlantTulip), jpeg);
    // A picture of its own: the tulip no longer uses the beech's.
    EXPECT_FALSE(PictureOf(kPlantTulip));

    answer = host.folder() / "tulip.png";
    ASSERT_TRUE(Run(PlantMediaCommand::kImportPicture, kPlantTulip));
    EXPECT_EQ(Count("Images", kPlantTulip), 1);
    const auto stored = Blob("SELECT Image FROM Images WHERE ID=?", kPlantTulip);
    ASSERT_TRUE(stored);
    const auto picture = database::DecodeStoredImage(database::DecodeLongBinary(*stored).value());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 5);
    EXPECT_EQ(picture->height, 2);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PlantMedia, AFileThatCannotBeReadLeavesTheOldPictureAndSound) {
    const auto picture = Blob("SELECT Image FROM Images WHERE ID=?", kPlantBeech);
    const auto sound = Blob("SELECT WAV FROM Audio WHERE ID=?", kPlantLavender);
    WriteFile(host.folder() / "broken.jpg", {0xFF, 0xD8, 0xFF, 0x00, 0x01});
    WriteFile(host.folder() / "broken.png", {0x89, 'P', 'N', 'G', 0, 0});
    for (const char* file : {"broken.jpg", "broken.png", "missing.bmp"}) {
        answer = host.folder() / file;
        EXPECT_FALSE(Run(PlantMediaCommand::kImportPicture, kPlantBeech)) << file;
    }
    answer = host.folder() / "missing.wav";
    EXPECT_FALSE(Run(PlantMediaCommand::kImportSound, kPlantLavender));
    EXPECT_EQ(messages.size(), 4u);
    EXPECT_EQ(Blob("SELECT Image FROM Images WHERE ID=?", kPlantBeech), picture);
    EXPECT_EQ(Blob("SELECT WAV FROM Audio WHERE ID=?", kPlantLavender), sound);

    // A refused write of the new picture keeps the old one: the change is one.
    WriteFile(host.folder() / "good.jpg", testing::FixtureJpegBytes(0xFF405060u));
    answer = host.folder() / "good.jpg";
    {
        const sql::ScopedStatementFault fault(
            [](std::string_view statement) { return statement.starts_with("INSERT INTO Images"); });
        EXPECT_FALSE(Run(PlantMediaCommand::kImportPicture, kPlantBeech));
    }
    EXPECT_EQ(Blob("SELECT Image FROM Images WHERE ID=?", kPlantBeech), picture);
    // The user is told that the change was refused, for each command that writes.
    WriteFile(host.folder() / "good.wav", testing::FixtureWavBytes());
    answer = host.folder() / "good.wav";
    {
        const sql::ScopedStatementFault fault([](std::string_view statement) {
            return statement.starts_with("UPDATE Audio") || statement.starts_with("DELETE");
        });
        EXPECT_FALSE(Run(PlantMediaCommand::kImportSound, kPlantLavender));
        EXPECT_FALSE(Run(PlantMediaCommand::kRemoveSound, kPlantLavender));
    }
    EXPECT_EQ(Blob("SELECT WAV FROM Audio WHERE ID=?", kPlantLavender), sound);
    ASSERT_EQ(messages.size(), 7u);
    for (std::size_t refused = 4; refused < messages.size(); ++refused) {
        EXPECT_EQ(messages[refused].rfind(
                      base::Format(ui::LoadString(res::str::PlantMediaNotStored), ""), 0),
                  0u)
            << messages[refused];
    }

    // Cancelled prompts change nothing and say nothing.
    answer.reset();
    EXPECT_FALSE(Run(PlantMediaCommand::kImportPicture, kPlantBeech));
    EXPECT_FALSE(Run(PlantMediaCommand::kImportSound, kPlantLavender));
    EXPECT_EQ(messages.size(), 7u);
    EXPECT_FALSE(Run(static_cast<PlantMediaCommand>(5), kPlantBeech));
}

TEST_F(PlantMedia, ASoundReplacesTheOldOneInItsRowAndCanBeRemoved) {
    const auto longer = testing::FixtureWavBytes(301);
    WriteFile(host.folder() / "song.wav", longer);
    answer = host.folder() / "song.wav";
    for (const std::uint32_t plant : {kPlantLavender, kPlantDaisy}) {
        ASSERT_TRUE(Run(PlantMediaCommand::kImportSound, plant)) << plant;
        EXPECT_EQ(Count("Audio", plant), 1) << plant;
        EXPECT_EQ(Blob("SELECT WAV FROM Audio WHERE ID=?", plant), longer) << plant;
    }
    EXPECT_TRUE(Run(PlantMediaCommand::kRemoveSound, kPlantLavender));
    EXPECT_EQ(Count("Audio", kPlantLavender), 0);
    EXPECT_EQ(Count("Audio", kPlantDaisy), 1);
}

TEST_F(PlantMedia, APlantUsesOrLendsAPictureChosenInTheSearch) {
    struct Case {
        PlantMediaCommand command;
        std::uint32_t plant;
        std::uint32_t filter;             // what the search lists
        std::uint32_t chosen;             // the plant taken there
        std::uint32_t shows, picturedBy;  // the plant whose "[rep 2DBild]" names the other
    };
    const Case cases[] = {
        {PlantMediaCommand::kUsePictureOfOther, kPlantDaisy, kPlantsWithPicture, kPlantBeech,
         kPlantDaisy, kPlantBeech},
        {PlantMediaCommand::kLendPictureToOther, kPlantBeech, kPlantsWithoutPicture, kPlantLavender,
         kPlantLavender, kPlantBeech},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> listed;
        ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
            auto& search = dynamic_cast<CPflanzenDBDlg&>(dialog);
            EXPECT_EQ(search.pictureFilter(), c.filter);
            search.Search();
            for (int row = 0; row < search.RowCount(); ++row) {
                listed.push_back(search.RowNumber(row));
                if (search.RowNumber(row) == c.chosen) {
                    search.MarkRow(row);
                }
            }
            search.Take();
            return ui::kIdCancel;
        });
        ASSERT_TRUE(Run(c.command, c.plant));
        EXPECT_NE(std::find(listed.begin(), listed.end(), c.chosen), listed.end());
        EXPECT_EQ(PictureOf(c.shows), static_cast<double>(c.picturedBy));
        EXPECT_EQ(Count("Images", c.shows), 0);
    }
    // With a picture filter the search lists only plants with a picture: the beech.
    ui::Dialog::SetModalScript([&](ui::Dialog& dialog) {
        auto& search = dynamic_cast<CPflanzenDBDlg&>(dialog);
        search.Search();
        EXPECT_EQ(search.RowCount(), 1);
        return ui::kIdCancel;  // nothing taken
    });
    EXPECT_FALSE(Run(PlantMediaCommand::kUsePictureOfOther, kPlantTulip));
    EXPECT_EQ(PictureOf(kPlantTulip), 1.0);
}

TEST_F(PlantMedia, TheEncyclopaediaIsTheOneTheLibraryNames) {
    EXPECT_FALSE(encyclopaedia->readOnly());
    EXPECT_TRUE(encyclopaedia->TableExists("Tabelle1"));
    const fs::path other = host.folder() / "other.mdb";
    const std::string name = "Other";
    ASSERT_TRUE(manager->CreateEmptyDatabase(other, 801, &name, nullptr));
    EXPECT_FALSE(OpenEncyclopaediaDatabase(other, nullptr));
    EXPECT_TRUE(messages.empty());
    {
        std::string error;
        auto db = sql::Database::Open(other, {}, &error);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Execute("UPDATE tInfo SET Encyclopaedia=?", {std::string("gone.mdb")}));
    }
    EXPECT_FALSE(OpenEncyclopaediaDatabase(other, nullptr));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("gone.mdb"), std::string::npos);
}

TEST(PlantMonths, MonthsOneToTwelveHaveTheLocalesNames) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::string text = "kept";
    EXPECT_EQ(GetMonthName(0, text), 0);
    EXPECT_EQ(GetMonthName(13, text), 0);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(GetMonthName(3, text), 1);
    EXPECT_EQ(text, "März");
    EXPECT_EQ(GetMonthName(12, text), 1);
    EXPECT_EQ(text, "Dezember");
    QLocale::setDefault(previous);
}

}  // namespace
}  // namespace dbui
