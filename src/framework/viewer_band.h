#pragma once
// A window that holds a hierarchy viewer, so that the viewer can be a band of a dialog
// container: the tree takes the left third, the list the rest, whatever size the band gets.

#include "platform/ui/window.h"

namespace framework {

class CZFHierarchyViewer;

class CZFHierarchyViewerBand : public ui::Window {
  public:
    ~CZFHierarchyViewerBand() override;
    // Creates the window in the parent and opens the viewer in it. False, with the window
    // gone, when the viewer does not open.
    bool Open(CZFHierarchyViewer& viewer, ui::Window& parent, ui::Size size);

  protected:
    void OnSize(ui::Size client) override;

  private:
    CZFHierarchyViewer* viewer_ = nullptr;
};

}  // namespace framework
