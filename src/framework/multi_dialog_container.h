#pragma once
// CZFMultiDlgContainer: the main frame's tool panels. Their bands live in a docked container
// bar (id 2089) at the frame's left edge; a selector bar (its own id, 2090 in the main frame)
// above the frame's client shows one tab per band, and a band dragged off by its tab or its
// caption floats in a frame of its own (when the application offers capability 287).
//
// Layouts: the frame switches between layouts (a mask, one bit per layout), and each layout
// remembers which bands it shows. The arrangement is kept, big-endian, as u32 version 1, u32 8,
// then per layout {u32 layout mask, u32 count, count pairs {u32 band id, u32 shown}}; a
// shorter block or one of another version or second word is ignored.
//
// As a client of the toolbar configuration it keeps three chunks under the selector bar's id:
// 2 the arrangement, 3 the docked bands' layout state, 4 the band the selector bar shows.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "framework/dialog_container_if.h"
#include "framework/float_frame.h"
#include "framework/toolbar_manager.h"
#include "platform/ui/geometry.h"

namespace ui {
class FrameWindow;
class Window;
}  // namespace ui

namespace framework {

class CZFDialogContainer;
class CZFDlgContBar;
class CZFDlgContFloatFrame;
class CZFDialogContainerSelectorBar;

// A tab of the selector bar held down: the band it names and where the press was.
struct SelectorTracking {
    BandId band = 0;
    ui::Point pressAt;  // screen coordinates
    bool dragging = false;
};

// Ends the tracking of a selector tab without floating or choosing anything.
void ResetSelectorTracking(SelectorTracking* tracking);

inline constexpr std::uint32_t kArrangementVersion = 1;
inline constexpr std::uint32_t kArrangementSecondWord = 8;
enum SelectorChunk : std::uint32_t {
    kChunkArrangement = 2,
    kChunkDockedLayout = 3,
    kChunkShownBand = 4,
};

class CZFMultiDlgContainer : public CZFDialogContainerCallback,
                             public CZFTBCUserChunkClient,
                             public CZFFloatDropTargets {
  public:
    explicit CZFMultiDlgContainer(std::uint32_t selectorBarId);
    ~CZFMultiDlgContainer() override;
    CZFMultiDlgContainer(const CZFMultiDlgContainer&) = delete;
    CZFMultiDlgContainer& operator=(const CZFMultiDlgContainer&) = delete;

    // Creates the selector bar (a child of the frame along its top) and the docked container
    // bar at its left edge. While the manager (when given) switches the docked bar off, it
    // stays hidden. False, with neither left, when a window cannot be made.
    bool CreateSelectorBar(ui::FrameWindow& frame, std::uint32_t style, CZFToolBarManager* manager);
    void Destroy();

    // The selector bar's window; null before it is made.
    ui::Window* GetWindow() const;
    CZFDialogContainerSelectorBar* SelectorBar() const { return selectorBar_.get(); }
    // The docked bar, which takes the bands; null before it is made.
    CZFDlgContBar* ContainerBar() const { return containerBar_.get(); }
    std::uint32_t SelectorBarId() const { return selectorBarId_; }

    // --- Layouts.
    void SwitchLayout(std::uint32_t layoutMask);
    std::uint32_t CurrentLayout() const { return currentLayout_; }
    // Shows and hides the docked bands as the current layout remembers them.
    void ApplyCurrentLayout();
    // Flips whether the current layout shows the docked band of the index.
    void ApplyBandStyleByIndex(int index);
    // 1 while the current layout shows the band, else 0 (also for no band).
    std::uint32_t GetBandStyleByIndex(int index) const;
    std::vector<std::uint8_t> WriteArrangement() const;
    // False, changing nothing, for a block that is not an arrangement.
    bool ReadArrangement(std::span<const std::uint8_t> bytes);

    // --- The docked bands' layout state, as the toolbar configuration keeps it.
    bool SaveLayout(std::vector<std::uint8_t>& bytes) const;
    // applyNow also shows or hides the docked bar at once.
    bool RestoreLayout(std::span<const std::uint8_t> bytes, bool applyNow);

    // --- The docked container's interface, passed on to it (nothing, 0 or false before it is
    // made). Layout suspension reaches the selector bar too; drop target mode 2 makes this
    // object the taker of bands torn off the docked container.
    std::size_t GetLayoutStateSize() const;
    bool SaveLayoutState(std::span<std::uint8_t> buffer);
    bool LoadLayoutState(std::span<const std::uint8_t> state);
    int GetBandCount() const;
    bool IsBandExpandedByIndex(int index) const;
    bool SetSideImage(std::uint32_t imageId);
    int GetPreferredWidth(bool includeCaptionWidth) const;
    int GetPreferredHeight() const;
    void EnableLayout(bool enable);
    void SetDropTargetMode(int mode);

    // --- Bars and frames.
    // The selector bar shows the docked bands again.
    void UpdateContainerBar();
    // The selector bar and every floating frame fit their bands again.
    void RefreshBars();
    // Enables or disables the docked bar and every floating frame with the main frame.
    void EnableDialogs(bool enable);
    // The floating frames, in the order they were made; null past the end.
    ui::Window* GetDialog(int index) const;
    int DialogCount() const { return static_cast<int>(frames_.size()); }
    // Whether bands may float (capability 287, asked once).
    bool CanFloat();
    // A floating frame around the rectangle (global), widened by 10 pixels and heightened by
    // a small caption and 10. Null when it cannot be made.
    CZFDlgContFloatFrame* CreateFloatFrame(const ui::Rect& rect);
    // Floats a band (its dialog as it is) in a new frame under the point: the frame's left
    // edge half the rectangle's width left of it, its top 10 pixels above. While the left
    // button is held the frame takes the pointer, and the drag goes on with it.
    CZFDlgContFloatFrame* FloatBandAt(BandId id, ui::Window* dialog, const ui::Rect& rect,
                                      ui::Point point, std::uint32_t flags, std::uint32_t group);
    // Floats the docked band of the id under the point. False when it has no dialog yet,
    // bands may not float, or it is the only one.
    bool FloatDockedBand(BandId id, ui::Point point);
    // A torn-off band floats under the pointer, and while the left button is held its frame
    // goes on with the drag; let go over the docked bar or a floating frame, it joins it
    // there. One that cannot float (no capability 287, or a page lent by a window outside the
    // selector, which would leave with that window) goes back.
    void OnBandTornOff(CZFDialogContainerIF& container, TornOffBand band) override;

    // --- Where a dragged frame may leave its bands: the docked bar's container and the other
    // frames' containers and page buttons, where shown.
    CZFDialogContainer* DropTargetAt(ui::Point screen, const ui::Window* dragged) override;
    CZFDlgContFloatFrmBase* PageButtonAt(ui::Point screen, const ui::Window* dragged) override;
    void AfterFloatDrop() override { AfterBandsMoved(); }

    // --- Tracking of a selector tab; null while none is held.
    SelectorTracking* Tracking() { return tracking_ ? &*tracking_ : nullptr; }
    void BeginTracking(BandId band, ui::Point pressAt);
    void EndTracking() { tracking_.reset(); }

    // --- Modes the frame sets: the display mode (0 or 1) and the layout setting (2).
    void SetDisplayMode(int mode) { displayMode_ = mode; }
    int DisplayMode() const { return displayMode_; }
    void SetLayoutSetting(int setting) { layoutSetting_ = setting; }
    int LayoutSetting() const { return layoutSetting_; }

    // --- The toolbar configuration.
    // Once: registers chunks 2, 3 and 4 under the selector bar's id, in this order.
    void RegisterUserChunks(CZFToolBarManager& manager);
    bool WriteChunk(std::uint32_t firstKey, std::uint32_t secondKey,
                    std::vector<std::uint8_t>& bytes) override;
    // Chunks of the docked bands that come before the bands do wait for ApplyStoredChunks.
    void ReadChunk(std::uint32_t firstKey, std::uint32_t secondKey,
                   std::span<const std::uint8_t> bytes) override;
    // The chunks that waited for the docked bands, applied now that they stand.
    void ApplyStoredChunks();

  private:
    // The docked container's band of the index, with its id; null past the end.
    BandId DockedBandId(int index) const;
    bool IsDockedBandShown(int index) const;
    // The docked bar's container or a floating frame's.
    bool IsOwnContainer(const CZFDialogContainer* container) const;
    // The docked container or a floating frame's container under the point, when shown and
    // not the excluded frame's; else null.
    CZFDialogContainer* OwnContainerAt(ui::Point screen,
                                       const ui::Window* excluded = nullptr) const;
    // The frame shown under the pointer, following it while the left button is held.
    void ShowFloating(CZFDlgContFloatFrame& floating, ui::Point pointer);
    // The docked bar, the frames and the tabs follow bands that came or went.
    void AfterBandsMoved();

    std::uint32_t selectorBarId_;
    ui::FrameWindow* frame_ = nullptr;
    std::unique_ptr<CZFDialogContainerSelectorBar> selectorBar_;
    std::unique_ptr<CZFDlgContBar> containerBar_;
    std::vector<std::unique_ptr<CZFDlgContFloatFrame>> frames_;
    // (layout mask, band id) -> shown.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> arrangement_;
    std::uint32_t currentLayout_ = 1;
    std::optional<SelectorTracking> tracking_;
    std::optional<bool> canFloat_;
    int displayMode_ = 0;
    int layoutSetting_ = 0;
    CZFToolBarManager* chunkManager_ = nullptr;
    std::map<std::uint32_t, std::vector<std::uint8_t>> storedChunks_;
};

}  // namespace framework
