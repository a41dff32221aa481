#pragma once
// The material library in the side panel: the folders of the active material database above
// the list of the chosen folder's materials, which are dragged from there onto the scene.

#include <memory>

#include "database/database.h"
#include "hierarchy/hierarchy.h"
#include "matselector/material_browser.h"
#include "matselector/material_records.h"
#include "platform/ui/window.h"

namespace converter {

class CMaterialLibraryPane final : public ui::Window {
  public:
    // Null when the database has no material root and none can be made.
    static std::unique_ptr<CMaterialLibraryPane> Make(database::CZDBDatabase* database,
                                                      bool editable,
                                                      matselector::MaterialRecordWriter records);
    ~CMaterialLibraryPane() override;

    matselector::Ck4vMatHierarchyViewer& Viewer() { return *viewer_; }

  protected:
    bool OnCreate() override;
    void OnSize(ui::Size client) override;
    void OnDestroy() override;

  private:
    explicit CMaterialLibraryPane(std::unique_ptr<matselector::Ck4vMatHierarchyViewer> viewer);
    void Layout(ui::Size client);

    std::unique_ptr<matselector::Ck4vMatHierarchyViewer> viewer_;
};

}  // namespace converter
