#pragma once
// The statistics commands of the views: those of a container file the user chooses, and those
// of the scene's object, written as a container into a folder of the user's for the purpose.

#include <filesystem>

namespace ui {
class Window;
}

namespace converter {

class Ck4vConvDoc;

// Asks for an object container and shows its statistics.
void ShowStatisticsOfChosenFile(ui::Window* owner);
// Writes the scene's objects into the scratch folder and shows the statistics of the container;
// a failed write shows why, and no statistics.
void ShowStatisticsOfScene(ui::Window* owner, Ck4vConvDoc& document);

// Where the scene's container goes: "Temporäre Objekte" in the user's cache folder.
std::filesystem::path StatisticsScratchFolder();

}  // namespace converter
