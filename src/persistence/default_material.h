#pragma once
// The material that a container's material ids answer when they name no stored material
// (id 0 and unknown ids): one grey (0.66, 0.66, 0.66, alpha 1) material for the whole process,
// made on first use and released by its exit cleaner before the application exits.

#include "engine_client/handles.h"
#include "persistence/exit_cleaners.h"

namespace persistence {

// Holds one material and releases it when the application exits. It registers itself with the
// application when it is made; without an application it stays unregistered.
class CStdMatCleaner : public IPreAppExitCleaner {
  public:
    explicit CStdMatCleaner(zoruvis::zvhMaterialWrapper material);

    const zoruvis::zvhMaterialWrapper& material() const { return material_; }
    bool registered() const { return registered_; }
    void CleanUpBeforeExit() override { material_.Release(); }

  private:
    zoruvis::zvhMaterialWrapper material_;
    bool registered_ = false;
};

// The shared default; empty while the engine is not started. Asked for again after the cleaner
// released it, it is made anew under a new cleaner.
const zoruvis::zvhMaterialWrapper& DefaultMapMaterial();

}  // namespace persistence
