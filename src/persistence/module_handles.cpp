#include "persistence/module_handles.h"

namespace persistence {

CDllHandleOrLib::CDllHandleOrLib(std::string_view, bool) {}

}  // namespace persistence
