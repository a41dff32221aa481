#include "dbui/plant_fixture.h"

#include <gtest/gtest.h>

#include "database/manager.h"
#include "database/test_host.h"
#include "database/value_encoding.h"
#include "dbui/wave_bytes.h"
#include "platform/image/codec.h"
#include "platform/sql/database.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace dbui::testing {

const std::array<std::string_view, kPlantColumnCount> kPlantColumns = {
    "NR",
    "Art (lateinisch)",
    "Art (deutsch)",
    "Familie (lateinisch)",
    "Familie (deutsch)",
    "Gruppe",
    "Lebensform",
    "Herkunft",
    "Wuchshöhe von (in cm)",
    "Wuchshöhe bis (in cm)",
    "Durchmesser von (in cm)",
    "Durchmesser bis (in cm)",
    "Blütenfarbe",
    "Blütezeit von (Monat)",
    "Blütezeit bis (Monat)",
    "Standort",
    "Schnittblume",
    "Giftig",
    "Vermehrung",
    "Aussaat Freiland von (Monat)",
    "Aussaat Freiland bis (Monat)",
    "Duft",
    "Lichtanspruch",
    "Winterhart",
    "Bodenart",
    "Pflege",
    "Verwendung",
    "Pflanzzeit von (Monat)",
    "Pflanzzeit bis (Monat)",
    "Erntezeit von (Monat)",
    "Erntezeit bis (Monat)",
    "Wasserbedarf",
    "Nährstoffbedarf",
    "Schädlinge",
    "Bemerkungen",
    "Wachstumsgeschwindigkeit",
    "rep 2DBild",
    "Frosthärte",
    "Klimazone",
    "Pflegeleicht",
};

namespace {

namespace fs = std::filesystem;

// Declared types by column name; every other column is text.
sql::FieldType TypeOf(std::string_view column) {
    static constexpr std::string_view kNumbers[] = {
        "NR",           "Gruppe",          "Lebensform", "Lichtanspruch",
        "Wasserbedarf", "Nährstoffbedarf", "Klimazone",  "Wachstumsgeschwindigkeit",
        "rep 2DBild"};
    for (const std::string_view number : kNumbers) {
        if (column == number) {
            return sql::FieldType::Double;
        }
    }
    return column.find("(in cm)") != std::string_view::npos ||
                   column.find("(Monat)") != std::string_view::npos
               ? sql::FieldType::Double
               : sql::FieldType::Text;
}

using Row = std::vector<sql::Value>;

// One plant's row in column order; `set` names the fields that differ from null.
Row PlantRow(const std::vector<std::pair<int, sql::Value>>& set) {
    Row row(kPlantColumnCount, sql::Null{});
    for (const auto& [column, value] : set) {
        row[static_cast<std::size_t>(column)] = value;
    }
    return row;
}

std::vector<Row> FixtureRows() {
    const std::string yes = ui::LoadString(res::str::PlantYes);
    const std::string no = ui::LoadString(res::str::PlantNo);
    const std::string partly = ui::LoadString(res::str::PlantFrostPartly);
    return {
        PlantRow({{0, 1.0},
                  {1, "Fagus sylvatica"},
                  {2, "Rotbuche"},
                  {3, "Fagaceae"},
                  {4, "Buchengewächse"},
                  {5, 1.0},
                  {6, 1.0},
                  {7, "Europa"},
                  {8, 2000.0},
                  {9, 3000.0},
                  {10, 1000.0},
                  {11, 1500.0},
                  {12, "11"},
                  {13, 4.0},
                  {14, 5.0},
                  {16, no},
                  {17, no},
                  {21, no},
                  {22, 3.0},
                  {23, yes},
                  {24, "2 4"},
                  {26, "12, 13"},
                  {31, 3.0},
                  {32, 3.0},
                  {35, 2.0},
                  {37, yes},
                  {38, 5.0},
                  {39, yes}}),
        PlantRow({{0, 2.0},
                  {1, "Lavandula angustifolia"},
                  {2, "Echter Lavendel"},
                  {3, "Lamiaceae"},
                  {4, "Lippenblütler"},
                  {5, 3.0},
                  {6, 3.0},
                  {7, "Mittelmeer"},
                  {8, 30.0},
                  {9, 60.0},
                  {10, 30.0},
                  {11, 50.0},
                  {12, "3, 5"},
                  {13, 6.0},
                  {14, 8.0},
                  {15, "sonnig, warm"},
                  {16, yes},
                  {17, no},
                  {19, 4.0},
                  {20, 5.0},
                  {21, yes},
                  {22, 1.0},
                  {23, yes},
                  {24, "1, 5"},
                  {26, "1 7"},
                  {31, 1.0},
                  {32, 2.0},
                  {36, 0.0},
                  {37, yes},
                  {38, 6.0},
                  {39, yes}}),
        PlantRow({{0, 3.0},
                  {1, "Bellis perennis"},
                  {2, "Gänseblümchen"},
                  {3, "Asteraceae"},
                  {4, "Korbblütler"},
                  {5, 4.0},
                  {6, 6.0},
                  {8, 5.0},
                  {9, 20.5},
                  {10, 5.0},
                  {11, 10.0},
                  {12, "1"},
                  {13, 3.0},
                  {14, 11.0},
                  {16, no},
                  {17, no},
                  {21, no},
                  {22, 2.0},
                  {23, no},
                  {24, "7"},
                  {31, 3.0},
                  {32, 2.0},
                  {37, no},
                  {38, 4.0},
                  {39, yes}}),
        PlantRow({{0, 4.0},
                  {1, "Tulipa gesneriana"},
                  {2, "Garten-Tulpe"},
                  {3, "Liliaceae"},
                  {4, "Liliengewächse"},
                  {5, 5.0},
                  {6, 8.0},
                  {8, 20.0},
                  {9, 60.0},
                  {12, "5 14 15"},
                  {13, 4.0},
                  {14, 5.0},
                  {16, yes},
                  {17, yes},
                  {21, no},
                  {22, 2.0},
                  {23, partly},
                  {24, "2"},
                  {27, 9.0},
                  {28, 11.0},
                  {31, 2.0},
                  {32, 3.0},
                  {36, 1.0},
                  {37, partly},
                  {38, 7.0},
                  {39, no}}),
    };
}

std::string TableStatement() {
    std::string text = "CREATE TABLE Tabelle1 (";
    for (int column = 0; column < kPlantColumnCount; ++column) {
        const std::string_view name = kPlantColumns[static_cast<std::size_t>(column)];
        text += column == 0 ? "" : ", ";
        text += sql::Database::QuoteIdentifier(name);
        text += TypeOf(name) == sql::FieldType::Double ? " DOUBLE" : " TEXT";
    }
    return text + ")";
}

std::string InsertStatement() {
    std::string text = "INSERT INTO Tabelle1 VALUES (";
    for (int column = 0; column < kPlantColumnCount; ++column) {
        text += column == 0 ? "?" : ", ?";
    }
    return text + ")";
}

std::vector<std::uint8_t> EncodedImage(image::Argb colour, int width, int height,
                                       image::ImageFormat format) {
    auto encoded = image::Encode(image::Bitmap(width, height, colour), format);
    EXPECT_TRUE(static_cast<bool>(encoded));
    return encoded ? std::move(*encoded) : std::vector<std::uint8_t>{};
}

}  // namespace

std::vector<std::uint8_t> FixtureWavSamples(std::uint32_t sampleCount) {
    std::vector<std::uint8_t> samples(sampleCount);
    for (std::uint32_t n = 0; n < sampleCount; ++n) {
        samples[n] = static_cast<std::uint8_t>(n & 0xFFu);
    }
    return samples;
}

std::vector<std::uint8_t> FixtureWavBytes(std::uint32_t sampleCount) {
    constexpr std::uint16_t kPcm = 1;
    return WaveFile({{"fmt ", FormatChunk(kPcm, 1, 8000, 8)},
                     {"LIST", {'I', 'N', 'F', 'O', 'x'}},
                     {"data", FixtureWavSamples(sampleCount)}});
}

std::vector<std::uint8_t> FixtureJpegBytes(image::Argb colour) {
    return EncodedImage(colour, 4, 3, image::ImageFormat::Jpeg);
}

std::vector<std::uint8_t> FixturePngBytes(image::Argb colour) {
    return EncodedImage(colour, 5, 2, image::ImageFormat::Png);
}

void WritePlantDatabase(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
    std::string error;
    auto db = sql::Database::Open(path, {.create = true}, &error);
    ASSERT_TRUE(db) << error;
    ASSERT_TRUE(db->Execute(TableStatement())) << db->error();
    ASSERT_TRUE(db->Execute("CREATE TABLE Images (ID DOUBLE, Image BLOB)")) << db->error();
    ASSERT_TRUE(db->Execute("CREATE TABLE Audio (ID DOUBLE, WAV BLOB)")) << db->error();
    for (const Row& row : FixtureRows()) {
        ASSERT_TRUE(db->Execute(InsertStatement(), row)) << db->error();
    }
    ASSERT_TRUE(db->Execute("INSERT INTO Images (ID, Image) VALUES (?, ?)",
                            {std::int64_t{kPlantBeech}, FixtureJpegBytes()}))
        << db->error();
    ASSERT_TRUE(db->Execute("INSERT INTO Audio (ID, WAV) VALUES (?, ?)",
                            {std::int64_t{kPlantLavender}, FixtureWavBytes()}))
        << db->error();
}

PlantLibrary::PlantLibrary(database::testing::TestHost& host, database::CZDBManager* manager)
    : plantPath_(host.folder() / "plants.mdb"), libraryPath_(host.folder() / "garden.mdb") {
    WritePlantDatabase(plantPath_);
    // A library is made with the name column of the manager's language.
    constexpr std::uint16_t kGerman = 0x0407;
    if (manager->GetLanguage() == 0) {
        manager->SetLanguage(kGerman);
    }
    const std::string name = "Garden";
    EXPECT_TRUE(manager->CreateEmptyDatabase(libraryPath_, kLibraryId, &name, nullptr));
    {
        std::string error;
        auto db = sql::Database::Open(libraryPath_, {}, &error);
        EXPECT_TRUE(db) << error;
        if (db) {
            EXPECT_TRUE(db->Execute(
                "UPDATE tInfo SET Flags = ?, Encyclopaedia = ?",
                {std::int64_t{database::kEncyclopaedia}, plantPath_.filename().string()}))
                << db->error();
        }
    }
    database::CZDBManager::DBDescription description;
    EXPECT_TRUE(manager->AddDatabaseFile(libraryPath_, database::CZDBManager::kUserWriteDatabase,
                                         true, description));
    library_ =
        database::DBRef<database::CZDBDatabase>::Adopt(manager->GetDatabase(kLibraryId, false));
    if (!library_) {
        ADD_FAILURE() << "the plant library does not open";
        return;
    }
    constexpr std::uint32_t kObjectRootType = 1;
    database::DBObjID root, trees;
    EXPECT_TRUE(library_->AddRoot(root, kObjectRootType, "Plants", nullptr, nullptr));
    root.Kind = database::kFolderKind;
    EXPECT_TRUE(library_->AddHierNode(trees, root, "Trees", nullptr, nullptr));
    trees.Kind = database::kFolderKind;
    beechGuid_ = base::Guid::Create();
    EXPECT_TRUE(library_->AddObjectLinked(beechObject_, trees, "Beech", nullptr, &beechGuid_));
    EXPECT_TRUE(library_->SetEncycRef(beechObject_, kPlantBeech));
}

std::string PlantLibrary::BeechReference() const {
    database::HierObjInfoItem info;
    info.DBID = beechObject_.DBID;
    info.ID = beechObject_.ID;
    info.Guid = beechGuid_;
    return database::FormatDBObjectReference(info);
}

}  // namespace dbui::testing
