#pragma once
// Handles of the program's named modules. The modules (the P3D reader, the material selector,
// the database user interface, the 3D viewer) are all part of this one program, so a handle
// loads nothing and every module is available; callers still hold one counted handle per module
// and reach its entry points through it.

#include <string>
#include <string_view>
#include <vector>

#include "persistence/ref_counted.h"

class QImage;

namespace database {
class CZDBDatabase;
}

namespace ui {
class Window;
}

namespace persistence {

// The numbers of the database user interface's commands on database objects, shared by its
// dispatcher and by the callers below it that reach it through CzoruDBUIDLL. What each command
// does and answers is told in dbui/command_dispatcher.h; every other number does nothing.
enum DBNodeCommand : unsigned {
    kCommandMissingDatabases = 1,
    kCommandExport = 4,
    kCommandPlantDetails = 7,
    kCommandPlantSearch = 8,
    kCommandPlantSearchWithoutPictures = 9,
    kCommandPlantCare = 10,
    kCommandForgetDatabases = 13,
    kCommandSubPositions = 14,
};
// The answer of a command that ran and succeeded (the export, the plant commands).
inline constexpr int kCommandSucceeded = 1;
// The answer to a selection that does not fit its command, and of an export that failed.
inline constexpr int kCommandRefused = 2;

// The database user interface's two entries. Its code sits above this layer, so it hands them
// over when the program starts (dbui::RegisterDBUIEntries); until then the module is not
// available and both answer 0.
struct DBUIEntries {
    // The folder dialog: command 2, 3 or 6 edits the name and picture given, 5 starts empty;
    // both are handed back. The dialog's answer, or 0 for another command.
    int (*editFolderProps)(ui::Window* parent, int command, std::string& name,
                           QImage& image) = nullptr;
    // One of the database commands on the objects the key texts name.
    int (*runDBNodeCommand)(ui::Window* parent, unsigned command,
                            std::vector<std::string>* selection,
                            const std::vector<std::string>* context,
                            database::CZDBDatabase* database) = nullptr;
};

void SetDBUIEntries(const DBUIEntries& entries);
// Null until the module handed its entries over.
const DBUIEntries* GetDBUIEntries();

class CDllHandleOrLib : public RefCounted {
  public:
    // Neither the name nor the flag is kept: there is nothing to load.
    CDllHandleOrLib(std::string_view moduleName, bool flag);

    virtual bool IsAvailable() const { return true; }
};

class CzoruP3DDLL : public CDllHandleOrLib {
  public:
    CzoruP3DDLL() : CDllHandleOrLib("zoruP3D.dll", false) {}
};

class CzoruMatSelectorDLL : public CDllHandleOrLib {
  public:
    CzoruMatSelectorDLL() : CDllHandleOrLib("zoruMatSelector.dll", false) {}
};

// Forwards every argument and answer unchanged; 0 while the module gave no entries.
class CzoruDBUIDLL : public CDllHandleOrLib {
  public:
    CzoruDBUIDLL() : CDllHandleOrLib("zoruDBUI.dll", false) {}

    bool IsAvailable() const override { return GetDBUIEntries() != nullptr; }
    int ZDBUIEditFolderProps(ui::Window* parent, int command, std::string& name,
                             QImage& image) const;
    int RunDBNodeCommand(ui::Window* parent, unsigned command, std::vector<std::string>* selection,
                         const std::vector<std::string>* context,
                         database::CZDBDatabase* database) const;
};

class C3DViewerWrapper : public CDllHandleOrLib {
  public:
    C3DViewerWrapper() : CDllHandleOrLib("zoru3DViewer.dll", false) {}
};

}  // namespace persistence
