#pragma once
// The document's named viewpoints in the menu, and a stored camera fitted to a viewport.

#include <cstdint>
#include <string>
#include <vector>

#include "converter/document/document.h"
#include "platform/ui/menu.h"

class View_;

namespace converter {

// The menu lists at most this many viewpoints (commands kFirst .. kFirst + 99); the others are
// still reached through the delete dialog's list.
inline constexpr std::size_t kMaxListedViewpoints = 100;

// In every popup of the bar that holds the New Viewpoint entry, the entries above it become
// the viewpoints in list order (with a separator below them when there are any).
void BuildViewpointMenu(ui::Menu& bar, const std::vector<Viewpoint>& viewpoints);

// A stored camera for a viewport of another shape: the width and the vertical centre of its
// window stay, its height follows the viewport's aspect. An empty viewport leaves it as stored.
CameraRecord FitViewpointToViewport(const CameraRecord& stored, View_* view, ui::Size viewport);

// The name a new viewpoint is offered: "#<count + 1>".
std::string OfferedViewpointName(std::size_t storedCount);

// The stored viewpoint of that name, ignoring the case of ASCII letters; -1 when none.
int FindViewpointByName(const std::vector<Viewpoint>& viewpoints, const std::string& name);

}  // namespace converter
