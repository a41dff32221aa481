#include "converter/application/material_library_pane.h"

#include "database/hier_node_db.h"
#include "matselector/material_items.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

// The folder tree takes this share of the pane's height, the list the rest.
constexpr int kTreeShareNumerator = 2;
constexpr int kTreeShareDenominator = 5;

}  // namespace

std::unique_ptr<CMaterialLibraryPane> CMaterialLibraryPane::Make(
    database::CZDBDatabase* database, bool editable, matselector::MaterialRecordWriter records) {
    auto roots = hierarchy::CHierNodeConstrDB::Create(database, matselector::kMaterialRecordKind,
                                                      ui::LoadString(res::str::MatBrowserRootName),
                                                      /*createRoot=*/false, /*sortChildren=*/true);
    if (!roots) {
        return nullptr;
    }
    auto tree = hierarchy::CHierarchy::Create(roots.get());
    if (!tree || tree->GetRoot() == nullptr) {
        return nullptr;
    }
    auto items = std::make_shared<matselector::CMatEditNodeConstructor>(database, editable,
                                                                        std::move(records));
    framework::CZFHierarchyViewerData data(
        std::move(tree), std::move(items), res::str::MatBrowserRootName,
        res::str::MatBrowserTreeTitle, res::str::MatBrowserListTitle);
    return std::unique_ptr<CMaterialLibraryPane>(new CMaterialLibraryPane(
        std::make_unique<matselector::Ck4vMatHierarchyViewer>(std::move(data))));
}

CMaterialLibraryPane::CMaterialLibraryPane(
    std::unique_ptr<matselector::Ck4vMatHierarchyViewer> viewer)
    : viewer_(std::move(viewer)) {}

CMaterialLibraryPane::~CMaterialLibraryPane() {
    Destroy();
}

bool CMaterialLibraryPane::OnCreate() {
    const ui::Size client = ClientRect().GetSize();
    const int split = client.height * kTreeShareNumerator / kTreeShareDenominator;
    return viewer_->CreateViews(*this, {0, 0, client.width, split},
                                {0, split, client.width, client.height});
}

void CMaterialLibraryPane::OnSize(ui::Size client) {
    Layout(client);
}

void CMaterialLibraryPane::Layout(ui::Size client) {
    if (!viewer_->IsOpen()) {
        return;
    }
    const int split = client.height * kTreeShareNumerator / kTreeShareDenominator;
    viewer_->TreeFrame()->Move({0, 0, client.width, split});
    viewer_->ListFrame()->Move({0, split, client.width, std::max(split, client.height)});
}

void CMaterialLibraryPane::OnDestroy() {
    viewer_->Close();
}

}  // namespace converter
