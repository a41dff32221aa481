#pragma once
// Pages for dialog-container tests, in the shape of the material selector's: colours, a
// texture, bump and reflection maps sharing one place, and a transform; and a host window
// that keeps what the container tells it.

#include <QCoreApplication>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/dialog_container.h"
#include "framework/dialog_impl.h"
#include "framework/test_app.h"
#include "platform/base/temp_folder.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_test_app.h"

namespace framework::testing {

inline const std::string kContainerPack =
    std::string(ZR_SOURCE_DIR) + "/tests/framework/data/container_pack";

enum PageTemplate : std::uint32_t {
    kColoursPage = 3001,
    kTexturePage = 3002,
    kBumpPage = 3003,
    kReflectionPage = 3004,
    kTransformPage = 3005,
};

// Band ids: the captions' strings, and for the maps the tab label 291 they share.
inline constexpr BandId kColoursBand = 4001;
inline constexpr BandId kTextureBand = 4002;
inline constexpr BandId kBumpBand = (291u << 16) | 4003;
inline constexpr BandId kReflectionBand = (291u << 16) | 4004;
inline constexpr BandId kTransformBand = 4005;

class Page : public CZFDialogImpl {
  public:
    explicit Page(std::uint32_t templateId) : CZFDialogImpl(templateId) {}
};

// Makes a page as a child of the window, at its template size.
inline std::unique_ptr<Page> MakePage(std::uint32_t templateId, ui::Window& parent) {
    auto page = std::make_unique<Page>(templateId);
    if (!page->CreateChild(&parent)) {
        return nullptr;
    }
    return page;
}

// The window a container lives in; it counts the notices it gets.
class Host : public ui::Window {
  public:
    Host() {
        for (ui::MessageId id : {SizeChangedMessage(), LayoutEnabledMessage(), BandDroppedMessage(),
                                 BandFlagsChangedMessage()}) {
            OnMessageId(id, [this, id](ui::WParam, ui::LParam) -> ui::LResult {
                ++notices[id];
                return 0;
            });
        }
        OnMessageId(LastBandRemovedMessage(),
                    [this](ui::WParam, ui::LParam) -> ui::LResult { return keepLastBand; });
    }
    ~Host() override { Destroy(); }

    std::map<ui::MessageId, int> notices;
    ui::LResult keepLastBand = 0;
};

// The pack of pages and captions, an application, and a host window shown on the screen.
class ContainerFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::testing::App();
        ASSERT_TRUE(ui::Resources::Get().AddPack(kContainerPack));
        ASSERT_TRUE(host.Create(nullptr, {40, 40, 40 + 320, 40 + 400}, 0, ui::kStyleVisible,
                                "Container test"));
    }
    void TearDown() override {
        container.reset();
        pages.clear();
        host.Destroy();
        ui::Resources::Get().RemovePack(kContainerPack);
    }

    // A container over the host's client area.
    CZFDialogContainer& MakeContainer(bool tabMode = false, int height = 400) {
        container = std::make_unique<CZFDialogContainer>(tabMode);
        container->Create(&host, {0, 0, 320, height}, ui::kStyleChild | ui::kStyleVisible);
        return *container;
    }
    Page& AddPage(std::uint32_t templateId) {
        pages.push_back(MakePage(templateId, *container));
        return *pages.back();
    }
    void Settle() { ui::DeliverPostedMessages(); }

    testing_support::TempFolder temp;
    TestApp app{temp.path()};
    Host host;
    std::unique_ptr<CZFDialogContainer> container;
    std::vector<std::unique_ptr<Page>> pages;
};

}  // namespace framework::testing
