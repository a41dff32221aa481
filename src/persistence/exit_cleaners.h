#pragma once
// Objects that must be torn down before the application exits register with the application's
// list of exit cleaners. That list lives in the framework, above this layer: the framework
// installs the registrar when its application is made. Without one (a program or test with no
// application object) nothing registers, and what a cleaner holds lives until the process ends.

namespace persistence {

class IPreAppExitCleaner {
  public:
    virtual void CleanUpBeforeExit() = 0;

  protected:
    virtual ~IPreAppExitCleaner() = default;
};

using ExitCleanerRegistrar = void (*)(IPreAppExitCleaner* cleaner);

// Null removes the registrar.
void SetExitCleanerRegistrar(ExitCleanerRegistrar registrar);
// Hands the cleaner to the application; false when no registrar is installed.
bool RegisterExitCleaner(IPreAppExitCleaner* cleaner);

}  // namespace persistence
