#pragma once
// The conversion commands of the main frame and the views: one object file into a container,
// a folder of object files into containers, and the open scene into a container, each with a
// progress dialog and a report. A quit while one runs stops it without a report.

#include <filesystem>
#include <optional>

namespace ui {
class Window;
}

namespace converter {

class Ck4vConvDoc;

// Asks for an object file; with `beside` the container goes next to it under the same name,
// else the user chooses the target. An existing target is replaced only when the user agrees.
void RunSingleObjectConversion(ui::Window* owner, bool beside);
// Asks for a folder; with `inPlace` the containers go into it, else into a second folder the
// user chooses.
void RunDirectoryConversion(ui::Window* owner, bool inPlace);
// The scene's objects into a container: with `beside` next to the file the scene came from
// under its name, else where the user chooses. False when nothing was written.
bool RunSceneConversion(ui::Window* owner, Ck4vConvDoc& document, bool beside);

// The target of a conversion: a container, whatever name the user typed; nothing when the
// user cancelled or declined to replace a file.
std::optional<std::filesystem::path> PromptContainerName(ui::Window* owner,
                                                         const std::filesystem::path& initial);

}  // namespace converter
