#include "persistence/module_handles.h"

#include <optional>

namespace persistence {

namespace {

std::optional<DBUIEntries>& Entries() {
    static std::optional<DBUIEntries> entries;
    return entries;
}

}  // namespace

CDllHandleOrLib::CDllHandleOrLib(std::string_view, bool) {}

void SetDBUIEntries(const DBUIEntries& entries) {
    Entries() = entries;
}

const DBUIEntries* GetDBUIEntries() {
    const std::optional<DBUIEntries>& entries = Entries();
    return entries ? &*entries : nullptr;
}

int CzoruDBUIDLL::ZDBUIEditFolderProps(ui::Window* parent, int command, std::string& name,
                                       QImage& image) const {
    const DBUIEntries* entries = GetDBUIEntries();
    return entries != nullptr && entries->editFolderProps != nullptr
               ? entries->editFolderProps(parent, command, name, image)
               : 0;
}

int CzoruDBUIDLL::RunDBNodeCommand(ui::Window* parent, unsigned command,
                                   std::vector<std::string>* selection,
                                   const std::vector<std::string>* context,
                                   database::CZDBDatabase* database) const {
    const DBUIEntries* entries = GetDBUIEntries();
    return entries != nullptr && entries->runDBNodeCommand != nullptr
               ? entries->runDBNodeCommand(parent, command, selection, context, database)
               : 0;
}

}  // namespace persistence
