#pragma once
// Handles of the program's named modules. The modules (the P3D reader, the material selector,
// the database user interface, the 3D viewer) are all part of this one program, so a handle
// loads nothing and every module is available; callers still hold one counted handle per module
// and reach its entry points through it.

#include <string_view>

#include "persistence/ref_counted.h"

namespace persistence {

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

class CzoruDBUIDLL : public CDllHandleOrLib {
  public:
    CzoruDBUIDLL() : CDllHandleOrLib("zoruDBUI.dll", false) {}
};

class C3DViewerWrapper : public CDllHandleOrLib {
  public:
    C3DViewerWrapper() : CDllHandleOrLib("zoru3DViewer.dll", false) {}
};

}  // namespace persistence
