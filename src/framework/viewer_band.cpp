#include "framework/viewer_band.h"

#include "framework/hierarchy_viewer.h"

namespace framework {

CZFHierarchyViewerBand::~CZFHierarchyViewerBand() {
    Destroy();
}

bool CZFHierarchyViewerBand::Open(CZFHierarchyViewer& viewer, ui::Window& parent, ui::Size size) {
    if (!Create(&parent, ui::Rect::FromSize({0, 0}, size), 0, ui::kStyleChild)) {
        return false;
    }
    if (!viewer.Open(*this, ClientRect())) {
        Destroy();
        return false;
    }
    viewer_ = &viewer;
    return true;
}

void CZFHierarchyViewerBand::OnSize(ui::Size client) {
    if (viewer_ == nullptr || !viewer_->IsOpen()) {
        return;
    }
    const int split = client.width / 3;
    viewer_->TreeFrame()->Move({0, 0, split, client.height});
    viewer_->ListFrame()->Move({split, 0, client.width, client.height});
}

}  // namespace framework
