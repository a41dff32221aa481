#pragma once
// Taking materials out of the material library and putting them in: a material picked from
// the library, one material saved into a folder, and every distinct material of a set of
// objects saved into a folder of their own.
//
// Without a target folder the user chooses one in a library dialog, which opens at the folder
// chosen last time (remembered for the rest of the program's run). Previews are rendered at
// the list's thumbnail size. A cancelled dialog, an invalid material or an empty name writes
// nothing and answers false.

#include <string>
#include <vector>

#include "database/database.h"
#include "dbui/folder_pick_dialogs.h"
#include "engine_client/handles.h"
#include "hierarchy/hierarchy.h"
#include "matselector/material_records.h"

namespace matselector {

class CZMSCurrentViewState;

// Where materials are taken from and saved to.
struct MaterialLibrary {
    database::CZDBDatabase* database = nullptr;
    // The hierarchy the side panel's library shows; the dialogs show it too, so that what they
    // make appears there at once. Null: the dialogs read the database themselves.
    hierarchy::CHierarchy* shownHierarchy = nullptr;
    MaterialRecordWriter records;
    ui::Window* owner = nullptr;
};

// The save dialog of one material: the library's material tree and a name.
class CMaterialSaveDBDlg final : public dbui::CGenericSaveDBDlg {
  public:
    using dbui::CGenericSaveDBDlg::CGenericSaveDBDlg;
    RootFilter GetRootFilter() const override;

  protected:
    bool OnInitDialog() override;
};

// The material chosen in the library's picker, named by its entry; false when the user
// cancelled or no material can be made of the choice.
bool PickMaterialFromDatabase(zoruvis::zvhMaterialWrapper& material,
                              const MaterialLibrary& library);

// Edits the material in the material selector on the target objects (which show each change
// at once); on OK the handle holds a new material of the edited description, named by the
// edited name. False when the handle is empty or the user cancelled.
bool EditMaterialWithSelector(zoruvis::zvhMaterialWrapper& material, Object_* const* targets,
                              std::uint32_t targetCount, CZMSCurrentViewState* viewStateHost,
                              database::CZDBDatabase* database);

// What became of a save that asked the user where to put the material.
enum class SaveOutcome { kSaved, kCancelled, kFailed };

// Saves the material (named by its free text without folders) into the folder, or into the
// one chosen in the save dialog. A library that refuses the record (read-only, damaged) is
// reported to the user, over the library's owner window, and answers kFailed.
SaveOutcome SaveMaterialToDatabase(hierarchy::CHierNodeBase* folder,
                                   const zoruvis::zvhMaterialWrapper& material,
                                   const MaterialLibrary& library);

// Saves the description under the name and into the folder chosen in the save dialog over the
// library's database (the dialog proposes the name), with the material's preview. A material
// of that name in the folder is overwritten; any other name adds a material.
// The picture is drawn on the material's own preview model when `previewOnOwnModel`, else on
// the plain preview shape.
SaveOutcome SaveMaterialDescToDatabase(const MaterialDesc& desc, const std::string& proposedName,
                                       const MaterialLibrary& library,
                                       bool previewOnOwnModel = true);

// The objects of a loaded file and the file's name without folders and extension.
struct MaterialSource {
    std::vector<zoruvis::zvhObjectWrapper> objects;
    std::string name;
};

// Saves each distinct material of the objects once, into a new sub-folder named after the
// source (unless `noSubFolder`) of the given or chosen folder. A material without a name is
// called by string 1124 and a counter; with `appendSourceName` (or when the sub-folder could
// not be made) " (source)" follows each name. False when the dialog is cancelled or no record
// could be written.
bool SaveMaterialOfSelection(hierarchy::CHierNodeBase* folder, const MaterialSource& source,
                             const MaterialLibrary& library, bool noSubFolder,
                             bool appendSourceName);

}  // namespace matselector
