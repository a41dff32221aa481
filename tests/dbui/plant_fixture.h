#pragma once
// A plant encyclopaedia for the tests of the plant dialogs, and an object library whose
// encyclopaedia it is.
//
// The plant file is a SQLite database with the three tables the dialogs read: "Tabelle1"
// (one row per plant, its columns in the order of kPlantColumns), "Images" (ID, Image) and
// "Audio" (ID, WAV). The yes, no and frost values are stored as the program's own texts of
// PlantYes, PlantNo and PlantFrostPartly, as the dialogs compare them.
//
// The library is an empty object database with the encyclopaedia flag in tInfo, the plant
// file's name in its "Encyclopaedia" entry, a root "Plants" with the folder "Trees", and one
// object "Beech" whose EncycRef is the beech's NR.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "database/database.h"
#include "database/db_records.h"

namespace database {
class CZDBManager;
namespace testing {
class TestHost;
}
}  // namespace database

namespace dbui::testing {

// The plants of the fixture, by their NR.
enum FixturePlant : std::uint32_t {
    // "Fagus sylvatica", "Rotbuche": a tree with a JPEG picture and an object in the library;
    // hardy, 2000 to 3000 cm high.
    kPlantBeech = 1,
    // "Lavandula angustifolia", "Echter Lavendel": flower colours "3, 5", fragrant, a WAV sound,
    // uses "1 7", flowering 6 to 8.
    kPlantLavender = 2,
    // "Bellis perennis", "Gänseblümchen": 5 to 20.5 cm high, flower colours "1", not hardy.
    kPlantDaisy = 3,
    // "Tulipa gesneriana", "Garten-Tulpe": partly hardy, flower colours "5 14 15"; uses the
    // beech's picture ("[rep 2DBild]" is 1).
    kPlantTulip = 4,
};
inline constexpr int kFixturePlantCount = 4;

inline constexpr int kPlantColumnCount = 40;
// The columns of "Tabelle1" by position. The dialogs read a row by these positions.
extern const std::array<std::string_view, kPlantColumnCount> kPlantColumns;

// Positions of the columns the tests name.
enum PlantColumn : int {
    kColumnNr = 0,
    kColumnLatinName = 1,
    kColumnGermanName = 2,
    kColumnHeightTo = 9,
    kColumnFlowerColours = 12,
    kColumnWinterHardy = 23,
    kColumnUses = 26,
    kColumnPictureOf = 36,  // "[rep 2DBild]": the NR whose picture stands for this plant
    kColumnFrostHardiness = 37,
};

// A WAV file of `sampleCount` 8-bit mono samples at 8000 Hz: "RIFF", "WAVE", a 16-byte "fmt "
// chunk, a "LIST" chunk of 6 bytes (and its pad byte) and then "data", so that a reader has to
// walk the chunks to find the samples. Sample n is n & 0xFF.
std::vector<std::uint8_t> FixtureWavBytes(std::uint32_t sampleCount = 64);
// The samples of FixtureWavBytes.
std::vector<std::uint8_t> FixtureWavSamples(std::uint32_t sampleCount = 64);
// A 4 x 3 JPEG of one colour.
std::vector<std::uint8_t> FixtureJpegBytes(image::Argb colour = 0xFF2080C0u);
// A 5 x 2 PNG of one colour.
std::vector<std::uint8_t> FixturePngBytes(image::Argb colour = 0xFFC08020u);

// Writes the plant database, replacing any file at `path`. The beech's picture is its JPEG
// bytes as stored ("Image" of ID 1), the lavender's sound FixtureWavBytes() ("WAV" of ID 2).
void WritePlantDatabase(const std::filesystem::path& path);

// The library and its encyclopaedia in the host's folder ("plants.mdb" and "garden.mdb", id
// kLibraryId), the library listed with the manager as a writable database. A manager without a
// language is given German.
class PlantLibrary {
  public:
    static constexpr std::uint32_t kLibraryId = 800;

    PlantLibrary(database::testing::TestHost& host, database::CZDBManager* manager);

    const std::filesystem::path& plantPath() const { return plantPath_; }
    const std::filesystem::path& libraryPath() const { return libraryPath_; }
    database::CZDBDatabase* library() const { return library_.get(); }
    // The beech's object and its reference text "*0;800;ID;{GUID};".
    const database::DBObjID& beechObject() const { return beechObject_; }
    std::string BeechReference() const;

  private:
    std::filesystem::path plantPath_;
    std::filesystem::path libraryPath_;
    database::DBRef<database::CZDBDatabase> library_;
    database::DBObjID beechObject_;
    base::Guid beechGuid_;
};

}  // namespace dbui::testing
