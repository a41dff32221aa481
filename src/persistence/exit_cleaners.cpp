#include "persistence/exit_cleaners.h"

namespace persistence {
namespace {

ExitCleanerRegistrar g_registrar = nullptr;

}  // namespace

void SetExitCleanerRegistrar(ExitCleanerRegistrar registrar) {
    g_registrar = registrar;
}

bool RegisterExitCleaner(IPreAppExitCleaner* cleaner) {
    if (g_registrar == nullptr || cleaner == nullptr) {
        return false;
    }
    g_registrar(cleaner);
    return true;
}

}  // namespace persistence
