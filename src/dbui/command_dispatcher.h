#pragma once
// The database UI's commands on a selection of database objects. Each command opens its
// dialog or runs its action and answers a small number:
//   1   the missing databases (the selection's texts shown as they stand): the dialog's
//       answer, OK, Cancel or Retry
//   4   export the selected folders (each chosen under the context's entry of the same
//       place) through the export wizard into another database: 1 when the export ran and
//       succeeded, 2 when it failed, else the wizard's answer (Cancel)
//   7   the plant details of the one object the selection names, from the encyclopaedia of
//       its database, or else from the one the given library names in its file: 1, or 2
//       when neither has one
//   8   search the plant encyclopaedia of the given library (or of the open ones); the take
//       button shows the context's first text (without a context, the default caption), and a
//       taken plant is appended to the selection in the form of plant_handover.h: 1
//   9   the same search listing only the plants without any picture: 1
//   10  the care calendar of the selected objects' plants, from the encyclopaedia of the first
//       object's database (objects of databases with another one are left out): 1; no
//       calendar opens when the first object's database has no encyclopaedia
//   13  forget databases (the selection holds their file paths), after a yes/no question: 0
//   14  the sub-positions of the one object the selection names, in the given database or
//       the cache of all open ones: the dialog's answer
// A selection that does not fit its command answers 2 (kCommandRefused). Every other number
// does nothing and answers 0.

#include <string>
#include <vector>

#include "persistence/module_handles.h"

namespace database {
class CZDBDatabase;
}

namespace ui {
class Window;
}

namespace dbui {

using enum persistence::DBNodeCommand;
using persistence::kCommandRefused;
using persistence::kCommandSucceeded;

int RunDBNodeCommand(ui::Window* parent, unsigned command, std::vector<std::string>* selection,
                     const std::vector<std::string>* context, database::CZDBDatabase* database);

// Hands the module's entries (this dispatcher and the folder dialog) to its module handle.
void RegisterDBUIEntries();

}  // namespace dbui
