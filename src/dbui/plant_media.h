#pragma once
// A plant's picture and sound in the plant encyclopaedia, the encyclopaedia a library names,
// and the month names of the plant dialogs.
//
// The encyclopaedia's tables, as far as these helpers touch them: "Tabelle1" (one row per
// plant, keyed by NR; "[rep 2DBild]" holds the NR of the plant whose picture stands for this
// one), "Images" (ID = NR, Image: the bytes of a JPEG file, or a long binary holding a PNG) and
// "Audio" (ID = NR, WAV: the bytes of a WAV file).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace database {
class CZDBDatabase;
}
namespace sql {
class Database;
}
namespace ui {
class Window;
}

namespace dbui {

enum class PlantMediaCommand : unsigned {
    kRemoveSound = 0,
    kImportSound = 1,
    kImportPicture = 2,
    kUsePictureOfOther = 3,   // this plant shows the picture of a plant the user picks
    kLendPictureToOther = 4,  // a plant the user picks shows this plant's picture
};

// Runs the command for the plant `number`: true when it did its work. The file prompts (and
// for 3 and 4 the plant search) ask the user; cancelling them changes nothing and answers
// false. A picture or sound is read, and a picture encoded, before anything is replaced, and
// each command changes the tables all at once or not at all. `database` is the library the
// search of commands 3 and 4 lists objects from; it may be null.
bool RunPlantMediaCommand(ui::Window* parent, unsigned command, database::CZDBDatabase* database,
                          sql::Database& plants, std::uint32_t number);

// The picture of `plant` stands for `source`'s: its own picture goes and "[rep 2DBild]"
// names the source. False when the plant is not listed or the tables refuse.
bool SetRepresentativePicture(sql::Database& plants, std::uint32_t plant, std::uint32_t source);

// The encyclopaedia that the database file names in its tInfo, opened for writing; null when
// it names none. A file that is named but cannot be opened is reported to the user first.
std::unique_ptr<sql::Database> OpenEncyclopaediaDatabase(const std::filesystem::path& database,
                                                         ui::Window* parent);

// The full name of month 1 to 12 in the user's locale: 1 with the name in `text`, else 0 with
// `text` unchanged.
int GetMonthName(int month, std::string& text);

}  // namespace dbui
