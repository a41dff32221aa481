#pragma once
// CZFDlgContBar: a dockable bar of the main frame that holds a dialog container. Towards other
// code it is the container: every operation goes to the inner one. The bar shows itself when
// a band becomes visible (at the container's preferred width, at least 30 pixels) and hides
// when none is left; notices of the container that come in quick succession (within 75 ms)
// make one update.
//
// Objects that must outlive the message that drops them (a torn-off band's frame closing
// itself, say) are handed to the bar's deferred deletion: the bar owns them and deletes them
// from its own message queue.

#include <functional>
#include <memory>
#include <vector>

#include "framework/dialog_container.h"
#include "framework/dialog_container_forwarder.h"
#include "platform/ui/control_bar.h"

namespace framework {

class CZFToolBarManager;

class CZFDlgContBar : public ui::ControlBar, public CZFDialogContainerForwarder {
  public:
    static constexpr std::uint32_t kUpdateTimer = 5021;
    static constexpr int kUpdateDelayMs = 75;
    static constexpr int kMinimumWidth = 30;
    static constexpr int kHeight = 200;
    // The strip along the bar's inner edge by which the user drags its width.
    static constexpr int kSizingBorder = 4;

    CZFDlgContBar();
    ~CZFDlgContBar() override;

    // The bar (control id 1 of the frame's bars unless given) and its container, made by the
    // application's factory, with the container's style and id.
    bool Create(ui::FrameWindow& frame, std::uint32_t containerId, std::uint32_t barStyle,
                std::uint32_t containerStyle, std::uint32_t barId = 1);
    CZFDialogContainer* Inner() const { return container_.get(); }
    bool IsBarVisible() const { return IsVisible(); }
    void ShowBar(bool show) { Show(show); }
    // The bar shows only while the manager lets the bar with this id show (0: always).
    void SetToolBarManagerId(std::uint32_t id, CZFToolBarManager* manager);
    // With this set the bar takes no width while it holds no band.
    void SetCollapseWhenEmpty(bool collapse) { collapseWhenEmpty_ = collapse; }
    // Deletes the object later, from the bar's own queue.
    void DeleteLater(std::unique_ptr<ui::Window> object);
    // Shows or hides the bar as its bands ask (force: also when it seems unchanged).
    void UpdateVisibility(bool force);
    // Called whenever the bands may have changed (before each visibility update).
    void SetBandsChangedHandler(std::function<void()> handler) {
        bandsChanged_ = std::move(handler);
    }

    ui::Size CalcFixedLayout(bool stretch, bool horizontal) override;

    // --- The interface: the inner container, with the bar's visibility kept up.
    ui::Window* GetContainerWnd() override { return container_.get(); }
    void EnableLayout(bool enable) override;
    using CZFDialogContainerForwarder::AddBand;
    using CZFDialogContainerForwarder::InsertBand;
    bool AddBand(std::unique_ptr<CZFBandDialogFactory> factory, BandId id, ui::Window* dialog,
                 std::uint32_t flags, std::uint32_t group) override;
    bool InsertBand(std::unique_ptr<CZFBandDialogFactory> factory, int position, BandId id,
                    ui::Window* dialog, std::uint32_t flags, std::uint32_t group) override;
    bool RemoveBand(ui::Window* dialog) override;
    bool ActivateBand(ui::Window* dialog, bool expand) override;
    bool ActivateBandById(BandId id, bool expand) override;
    bool ActivateBandChecked(ui::Window* dialog) override;
    bool ActivateBandByIdChecked(BandId id) override;

  protected:
    bool OnCreate() override;
    void OnSize(ui::Size client) override;
    void OnTimer(std::uint32_t id) override;
    void OnPaint(QPainter& painter, const ui::Rect& dirty) override;
    void OnSetCursor(ui::Point client) override;
    void OnMouseDown(const ui::MouseEvent& e) override;
    void OnMouseMove(const ui::MouseEvent& e) override;
    void OnMouseUp(const ui::MouseEvent& e) override;
    void OnCaptureLost(ui::Window* newOwner) override;
    CZFDialogContainerIF& Target() override { return *container_; }
    void AfterBandsChanged() override { UpdateVisibility(false); }

  private:
    bool AfterInsert(bool inserted);
    bool AfterActivation(bool done);
    void DeliverDeferredDeletions();
    // The sizing border: on the side that faces the frame's middle.
    ui::Rect SizingBorderRect() const;
    ui::Rect ContainerRect() const;
    void EndSizing();

    std::unique_ptr<CZFDialogContainer> container_;
    std::uint32_t containerId_ = 0;
    std::uint32_t containerStyle_ = 0;
    int rememberedWidth_ = 0;
    std::uint32_t toolBarManagerId_ = 0;
    CZFToolBarManager* toolBarManager_ = nullptr;
    bool collapseWhenEmpty_ = false;
    bool sizing_ = false;
    int sizingFromX_ = 0;      // where the press was, in global coordinates
    int sizingFromWidth_ = 0;  // the bar's width then
    std::vector<std::unique_ptr<ui::Window>> pendingDeletions_;
    std::function<void()> bandsChanged_;
};

}  // namespace framework
