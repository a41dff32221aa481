#pragma once
// A main frame that wants the selector container and docks three pages in it (colours, a
// texture and a transform), and a fixture that shows it.

#include <memory>
#include <vector>

#include "container_pages.h"
#include "framework/container_bar.h"
#include "framework/main_frame.h"
#include "framework/selector_bar.h"

namespace framework::testing {

class SelectorFrame : public CZFMainFrame {
  public:
    bool UsesToolBarManager() override { return usesManager; }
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

    bool usesManager = false;
    bool wantSelector = true;
    int refreshes = 0;
    std::vector<std::unique_ptr<Page>> pages;
};

// The frame shown, in an application that lets bands float.
class SelectorFixture : public ContainerFixture {
  protected:
    static constexpr std::uint32_t kFloatingFeature = 287;

    void SetUp() override {
        ContainerFixture::SetUp();
        app.features.insert(kFloatingFeature);
        ASSERT_TRUE(frame.CreateFrame({60, 60, 60 + 900, 60 + 640}, "Selector"));
        frame.Show();
        frame.RecalcLayout();
        Settle();
    }
    void TearDown() override {
        frame.Destroy();
        ContainerFixture::TearDown();
    }
    CZFMultiDlgContainer& Multi() { return frame.SelectorContainer(); }
    CZFDlgContBar& Bar() { return *Multi().ContainerBar(); }
    CZFDialogContainerSelectorBar& Tabs() { return *Multi().SelectorBar(); }

    SelectorFrame frame;
};

}  // namespace framework::testing
