#pragma once
// How the materials of a loaded scene are saved into the material library: straight into the
// chosen folder or into a new folder named after the scene, and whether each material's name
// tells the scene it came from.

#include <cstdint>

#include "framework/dialog_impl.h"

namespace converter {

// The main frame's material-save options; the saving of a scene's materials reads them.
struct MaterialSaveOptions {
    std::uint8_t noSubFolder = 1;       // the materials go straight into the chosen folder
    std::uint8_t appendSourceName = 0;  // " (scene)" follows each material's name
};

class Ck4vMatSaveOptionsDlg : public framework::CZFDialogImpl {
  public:
    static constexpr std::uint32_t kIdNoSubFolder = 575;
    static constexpr std::uint32_t kIdAppendSourceName = 576;

    // Edits the options; they take the boxes' states only when the dialog ends with OK.
    Ck4vMatSaveOptionsDlg(MaterialSaveOptions& options, ui::Window* owner);
};

// Says where a scene's materials go before they are saved into a folder of their own, and
// offers the name option on the way.
class Ck4vMatSaveHintDlg : public framework::CZFDialogImpl {
  public:
    static constexpr std::uint32_t kIdAppendSourceName = 576;

    // The option takes the box's state only when the dialog ends with OK.
    Ck4vMatSaveHintDlg(MaterialSaveOptions& options, ui::Window* owner);
};

}  // namespace converter
