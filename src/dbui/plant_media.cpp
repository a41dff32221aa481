#include "dbui/plant_media.h"

#include <QLocale>
#include <optional>
#include <vector>

#include "database/manager.h"
#include "database/value_encoding.h"
#include "dbui/plant_handover.h"
#include "dbui/plant_search_dialog.h"
#include "framework/file_dialogs.h"
#include "platform/base/file.h"
#include "platform/base/format.h"
#include "platform/base/text_encoding.h"
#include "platform/image/codec.h"
#include "platform/sql/database.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace dbui {
namespace {

namespace fs = std::filesystem;

// The stored picture of the file: a JPEG file's own bytes, any other picture re-encoded as a
// long binary holding a PNG. Nothing when the file is no picture.
std::optional<sql::Blob> ReadPictureFile(const fs::path& file) {
    const std::string extension = base::AsciiLower(file.extension().string());
    if (extension == ".jpg") {
        base::MappedFile mapped;
        if (!mapped.Open(file) || !image::Decode(mapped.bytes())) {
            return std::nullopt;
        }
        return sql::Blob(mapped.bytes().begin(), mapped.bytes().end());
    }
    auto decoded = image::DecodeFile(file);
    if (!decoded) {
        return std::nullopt;
    }
    auto encoded = database::EncodeStoredImage(decoded->bitmap, database::StoredImageFormat::Png);
    if (!encoded) {
        return std::nullopt;
    }
    return database::EncodeLongBinary(*encoded);
}

std::optional<fs::path> AskForFile(ui::Window* parent, std::string extension,
                                   std::uint32_t filterId, std::uint32_t titleId) {
    framework::CZFFileDialog dialog(true, std::move(extension), {}, ui::LoadString(filterId),
                                    parent);
    dialog.SetTitle(ui::LoadString(titleId));
    if (dialog.DoModal() != ui::kIdOk) {
        return std::nullopt;
    }
    return dialog.GetPathName();
}

void ReportUnreadable(ui::Window* parent, std::uint32_t textId, const fs::path& file) {
    ui::MessageBox(parent, base::Format(ui::LoadString(textId), file.string().c_str()),
                   ui::kMbOk | ui::kMbIconError);
}

// A change the encyclopaedia refused: each command runs in one savepoint, so nothing of it
// was stored.
bool ReportNotStored(ui::Window* parent, const sql::Database& plants) {
    ui::MessageBox(
        parent, base::Format(ui::LoadString(res::str::PlantMediaNotStored), plants.error().c_str()),
        ui::kMbOk | ui::kMbIconError);
    return false;
}

bool PlantIsListed(sql::Database& plants, std::uint32_t number) {
    return plants.QueryLong("SELECT COUNT(*) FROM Tabelle1 WHERE NR=?", {std::int64_t{number}})
               .value_or(0) > 0;
}

bool ImportSound(ui::Window* parent, sql::Database& plants, std::uint32_t number) {
    const auto file =
        AskForFile(parent, "WAV", res::str::PlantSoundFilter, res::str::PlantSoundTitle);
    if (!file) {
        return false;
    }
    base::MappedFile mapped;
    if (!mapped.Open(*file)) {
        ReportUnreadable(parent, res::str::PlantFileUnreadable, *file);
        return false;
    }
    const sql::Blob sound(mapped.bytes().begin(), mapped.bytes().end());
    const std::int64_t id = number;
    sql::Savepoint change(plants);
    const bool stored =
        plants.QueryLong("SELECT COUNT(*) FROM Audio WHERE ID=?", {id}).value_or(0) > 0
            ? plants.Execute("UPDATE Audio SET WAV=? WHERE ID=?", {sound, id})
            : plants.Execute("INSERT INTO Audio (ID, WAV) VALUES (?, ?)", {id, sound});
    return (change.ok() && stored && change.Commit()) || ReportNotStored(parent, plants);
}

// The column at position 36 of "Tabelle1" holds the number of the plant whose picture stands
// for this one; a plant with a picture of its own names none.
constexpr std::size_t kPictureOfColumn = 36;

bool ImportPicture(ui::Window* parent, sql::Database& plants, std::uint32_t number) {
    framework::CZFImageFileDialog dialog(true, "", {}, "", parent);
    if (dialog.DoModalWithFilter(true) != ui::kIdOk) {
        return false;
    }
    const fs::path file = dialog.GetPathName();
    const auto picture = ReadPictureFile(file);
    if (!picture) {
        ReportUnreadable(parent, res::str::PlantPictureUnreadable, file);
        return false;
    }
    const std::int64_t id = number;
    const std::vector<std::string> columns = plants.ColumnsOf("Tabelle1");
    sql::Savepoint change(plants);
    bool stored = change.ok() && plants.Execute("DELETE FROM Images WHERE ID=?", {id});
    if (stored && columns.size() > kPictureOfColumn) {
        stored = plants.Execute("UPDATE Tabelle1 SET " +
                                    sql::Database::QuoteIdentifier(columns[kPictureOfColumn]) +
                                    "=NULL WHERE NR=?",
                                {id});
    }
    stored =
        stored && plants.Execute("INSERT INTO Images (ID, Image) VALUES (?, ?)", {id, *picture});
    return (stored && change.Commit()) || ReportNotStored(parent, plants);
}

// Lets the user pick the other plant in the search, among the plants with a picture (to use
// theirs) or without one (to lend them this one).
bool ShareChosenPicture(ui::Window* parent, database::CZDBDatabase* database, sql::Database& plants,
                        std::uint32_t number, bool useOthers) {
    std::vector<std::string> taken;
    const std::string caption = ui::LoadString(res::str::PlantPickPictureTake);
    CPflanzenDBDlg search(parent, database, &taken, caption, &plants,
                          res::str::PlantPickPictureTitle,
                          useOthers ? kPlantsWithPicture : kPlantsWithoutPicture);
    search.DoModal();
    const auto chosen = ReadTakenPlant(taken);
    if (!chosen) {
        return false;
    }
    const bool stored = useOthers ? SetRepresentativePicture(plants, number, chosen->number)
                                  : SetRepresentativePicture(plants, chosen->number, number);
    return stored || ReportNotStored(parent, plants);
}

}  // namespace

bool SetRepresentativePicture(sql::Database& plants, std::uint32_t plant, std::uint32_t source) {
    if (!PlantIsListed(plants, plant)) {
        return false;
    }
    sql::Savepoint change(plants);
    return change.ok() && plants.Execute("DELETE FROM Images WHERE ID=?", {std::int64_t{plant}}) &&
           plants.Execute("UPDATE Tabelle1 SET [rep 2DBild]=? WHERE NR=?",
                          {static_cast<double>(source), std::int64_t{plant}}) &&
           change.Commit();
}

bool RunPlantMediaCommand(ui::Window* parent, unsigned command, database::CZDBDatabase* database,
                          sql::Database& plants, std::uint32_t number) {
    switch (static_cast<PlantMediaCommand>(command)) {
        case PlantMediaCommand::kRemoveSound:
            return plants.Execute("DELETE FROM Audio WHERE ID=?", {std::int64_t{number}}) ||
                   ReportNotStored(parent, plants);
        case PlantMediaCommand::kImportSound:
            return ImportSound(parent, plants, number);
        case PlantMediaCommand::kImportPicture:
            return ImportPicture(parent, plants, number);
        case PlantMediaCommand::kUsePictureOfOther:
            return ShareChosenPicture(parent, database, plants, number, true);
        case PlantMediaCommand::kLendPictureToOther:
            return ShareChosenPicture(parent, database, plants, number, false);
    }
    return false;
}

std::unique_ptr<sql::Database> OpenEncyclopaediaDatabase(const fs::path& database,
                                                         ui::Window* parent) {
    const auto path = database::EncyclopaediaPathOf(database);
    if (!path) {
        return nullptr;
    }
    std::string error;
    auto plants = sql::Database::Open(*path, {}, &error);
    if (!plants) {
        ui::MessageBox(parent,
                       base::Format(ui::LoadString(res::str::PlantEncyclopaediaUnreadable),
                                    path->string().c_str(), error.c_str()),
                       ui::kMbOk | ui::kMbIconError);
    }
    return plants;
}

int GetMonthName(int month, std::string& text) {
    if (month < 1 || month > 12) {
        return 0;
    }
    text = QLocale().standaloneMonthName(month, QLocale::LongFormat).toStdString();
    return 1;
}

}  // namespace dbui
