#pragma once
// A main frame that wants the selector container and docks three pages in it: colours, a
// texture and a transform.

#include <memory>
#include <vector>

#include "container_pages.h"
#include "framework/container_bar.h"
#include "framework/main_frame.h"

namespace framework::testing {

class SelectorFrame : public CZFMainFrame {
  public:
    bool UsesToolBarManager() override { return false; }
    bool CreateMainToolBars() override { return wantSelector; }
    void CreateDockedPanes() override {
        CZFDlgContBar* bar = SelectorContainer().ContainerBar();
        if (bar == nullptr) {
            return;
        }
        for (auto [page, band] : {std::pair{kColoursPage, kColoursBand},
                                  {kTexturePage, kTextureBand},
                                  {kTransformPage, kTransformBand}}) {
            pages.push_back(MakePage(page, *bar->Inner()));
            bar->AddBand(band, pages.back().get());
        }
    }
    void OnTimer(std::uint32_t id) override {
        refreshes += id == kRefreshBarsTimer ? 1 : 0;
        CZFMainFrame::OnTimer(id);
    }
    void Deactivate() { OnActivate(false); }

    bool wantSelector = true;
    int refreshes = 0;
    std::vector<std::unique_ptr<Page>> pages;
};

}  // namespace framework::testing
