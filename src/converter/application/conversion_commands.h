#pragma once
// The conversion commands of the main frame and the views: one object file into a container,
// and a folder of object files into containers, with a progress dialog and a report.

namespace ui {
class Window;
}

namespace converter {

// Asks for an object file; with `beside` the container goes next to it under the same name,
// else the user chooses the target. An existing target is replaced only when the user agrees.
void RunSingleObjectConversion(ui::Window* owner, bool beside);
// Asks for a folder; with `inPlace` the containers go into it, else into a second folder the
// user chooses.
void RunDirectoryConversion(ui::Window* owner, bool inPlace);

}  // namespace converter
