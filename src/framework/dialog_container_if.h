#pragma once
// CZFDialogContainerIF: how hosts, frames and dialogs drive any dialog container without knowing
// which kind it is (the container window, the docked container bar, the side panel...).
//
// A container stacks bands. A band binds one dialog (or a factory that makes it when the band
// is first shown, or a list of sub-bands that share one place and show one at a time) to its
// caption, heights, flags and ids. Operations find a band by its dialog (the window object) or
// by its band id; both searches look into sub-bands unless said otherwise. Operations that find
// nothing answer false, 0 or -1 and change nothing.
//
// The container never deletes a dialog it was handed: the caller keeps it and must remove the
// band (RemoveBand) before the dialog goes. A dialog that a band's factory made belongs to that
// band and goes with it.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/ui/geometry.h"

namespace ui {
class Window;
}

namespace framework {

class CZFDialogContainerIF;
struct BandRecord;

// A band's id: the low 16 bits are the string id of its caption ("title\nsecond line"); for a
// sub-band the high 16 bits are the string id of its parent band's tab label.
using BandId = std::uint32_t;

constexpr std::uint32_t BandCaptionStringId(BandId id) {
    return id & 0xFFFF;
}
constexpr std::uint32_t BandTabLabelStringId(BandId id) {
    return id >> 16;
}

// Band flags. The values are those stored layouts and callers have always used.
enum BandFlag : std::uint32_t {
    kBandNoCaption = 0x1,
    // Takes part in sharing the container's height and can be sized by dragging its edge;
    // expanding gives it back its natural height.
    kBandVariableHeight = 0x2,
    // Keeps the dialog's own width (a fixed band is only moved, never sized).
    kBandKeepWidth = 0x4,
    // The dialog is told it sits in a standard band ("wmZFDC_BandIsStandard" 1).
    kBandStandard = 0x8,
    // What the band's dialog last said of its properties: changed, or not.
    kBandPropertiesChanged = 0x10,
    kBandPropertiesUnchanged = 0x20,
    // The caption offers the dialog's defaults (save and load them).
    kBandCaptionDefaults = 0x40,
    kBandStartCollapsed = 0x80,
    // Two further marks the caption button draws as it likes.
    kBandCaptionMarkFirst = 0x100,
    kBandCaptionMarkSecond = 0x200,
    // Set by the container: the dialog has a big alternate version.
    kBandHasBigVersion = 0x800,
    // Consumed by insertion: the band starts hidden.
    kBandStartHidden = 0x1000,
    // The caption does not toggle its band; left out of "expand all" and of drop marks.
    kBandNoExpandToggle = 0x20000000,
    // The caption button exists but is invisible: the band counts as captionless. Container
    // dialogs set it on their only page.
    kBandSinglePage = 0x40000000,
    // A band whose dialog was taken away: it keeps its place and shows a placeholder text.
    kBandPlaceholder = 0x80000000,
};

// Makes the dialog of a band the first time the band is needed.
class CZFBandDialogFactory {
  public:
    virtual ~CZFBandDialogFactory() = default;
    // The band's dialog so far (null) and the container. The band owns what comes back; the
    // container re-parents and sizes it. Null leaves the band without a dialog.
    virtual std::unique_ptr<ui::Window> CreateBandDialog(ui::Window* current,
                                                         CZFDialogContainerIF& container) = 0;
};

// A band dragged out of a container by its caption.
struct TornOffBand {
    ui::Point pointer;  // screen coordinates
    // The container was a drop target for every window (drop target mode 2).
    bool dropAnywhere = false;
    ui::Rect formerScreenRect;  // the band with its caption, where it was
    std::unique_ptr<BandRecord> band;
};

// What a container tells the object its host gave it (SetCallback).
class CZFDialogContainerCallback {
  public:
    // A band was torn off the container; the callback owns it from now on.
    virtual void OnBandTornOff(CZFDialogContainerIF& container, TornOffBand band) = 0;

  protected:
    ~CZFDialogContainerCallback() = default;
};

// The layout state a host stores and gives back: u32 version 1, then per band in display order
// {u32 band id, u32 expanded (0 or 1), i32 height, i32 natural height}, little-endian.
inline constexpr std::uint32_t kLayoutStateVersion = 1;
inline constexpr std::size_t kLayoutStateHeaderSize = 4;
inline constexpr std::size_t kLayoutStateEntrySize = 16;

class CZFDialogContainerIF {
  public:
    // Visits a band's id and dialog (null while its factory has not run).
    using BandVisitor = std::function<void(BandId id, ui::Window* dialog)>;

    virtual ui::Window* GetContainerWnd() = 0;

    // --- Layout state.
    // kLayoutStateHeaderSize + kLayoutStateEntrySize per top-level band.
    virtual std::size_t GetLayoutStateSize() = 0;
    // False, writing nothing, when the buffer is smaller than GetLayoutStateSize().
    virtual bool SaveLayoutState(std::span<std::uint8_t> buffer) = 0;
    // False, changing nothing, for fewer than 4 bytes or another version. Each entry goes to
    // the first band with its id (unknown ids and a partial last entry are skipped): its
    // expanded state, and for a variable-height band its heights, never below its minimum.
    // The band order stays. Lays out.
    virtual bool LoadLayoutState(std::span<const std::uint8_t> state) = 0;
    // Suspends (false) and resumes (true) layout; calls nest. The resume that ends the last
    // suspension runs the layout asked for meanwhile and posts "wmZFDC_LaoutEnabled".
    virtual void EnableLayout(bool enable) = 0;
    // 0: no drop target; 1: a target only for its own bands; 2: a target for all.
    virtual void SetDropTargetMode(int mode) = 0;
    // Not owned; receives torn-off bands. Null clears it.
    virtual void SetCallback(CZFDialogContainerCallback* callback) = 0;

    // --- Bands. Group 0 means the low 16 bits of the id. Positions below 0 insert first, past
    // the end append.
    virtual bool AddBand(std::unique_ptr<CZFBandDialogFactory> factory, BandId id,
                         ui::Window* dialog, std::uint32_t flags, std::uint32_t group) = 0;
    virtual bool InsertBand(std::unique_ptr<CZFBandDialogFactory> factory, int position, BandId id,
                            ui::Window* dialog, std::uint32_t flags, std::uint32_t group) = 0;
    // Parent id 0 appends a top-level band; otherwise the band (or sub-band) with the parent id
    // must exist, and the new band joins its sub-bands.
    virtual bool InsertSubBand(std::unique_ptr<CZFBandDialogFactory> factory, BandId parentId,
                               BandId id, ui::Window* dialog, std::uint32_t flags,
                               std::uint32_t group) = 0;
    bool AddBand(BandId id, ui::Window* dialog, std::uint32_t flags = 0, std::uint32_t group = 0) {
        return AddBand(nullptr, id, dialog, flags, group);
    }
    bool InsertBand(int position, BandId id, ui::Window* dialog, std::uint32_t flags = 0,
                    std::uint32_t group = 0) {
        return InsertBand(nullptr, position, id, dialog, flags, group);
    }
    bool InsertSubBand(BandId parentId, BandId id, ui::Window* dialog, std::uint32_t flags = 0,
                       std::uint32_t group = 0) {
        return InsertSubBand(nullptr, parentId, id, dialog, flags, group);
    }
    // Takes the band (or sub-band) of the dialog out; the dialog stays with the caller. A
    // parent left without sub-bands goes too, one left with a single sub-band becomes it.
    virtual bool RemoveBand(ui::Window* dialog) = 0;
    // Puts the new dialog in the old one's place, under the old one's parent and visibility.
    virtual bool ReplaceBandDialog(ui::Window* oldDialog, ui::Window* newDialog) = 0;

    // --- Finding bands.
    // Top-level bands only.
    virtual int FindBandIndexByDialog(ui::Window* dialog) = 0;
    // The top-level band that has the id or holds a sub-band with it.
    virtual int FindBandIndexById(BandId id) = 0;
    // Every band without sub-bands and every sub-band of the group.
    virtual void EnumBandsByGroup(std::uint32_t group, const BandVisitor& visit) = 0;
    virtual int GetBandCount() = 0;
    virtual BandId GetBandIdOfDialog(ui::Window* dialog) = 0;
    // Top-level bands only.
    virtual std::uint32_t GetBandGroup(ui::Window* dialog) = 0;
    virtual bool SetBandGroup(ui::Window* dialog, std::uint32_t group) = 0;
    virtual bool SetBandUserValue(BandId id, std::uint32_t value) = 0;
    // Bands with this user value collapse only each other when exclusive expansion is on; keep
    // false takes the value out of that list again. True when exclusive expansion was applied.
    virtual bool SetExclusiveGroup(std::uint32_t userValue, bool keep) = 0;

    // --- Showing and expanding.
    // Expands or collapses a band; an inactive sub-band becomes the active one when expanding.
    virtual bool ActivateBand(ui::Window* dialog, bool expand) = 0;
    virtual bool ActivateBandById(BandId id, bool expand) = 0;
    // Expands only a band that exists and has its dialog.
    virtual bool ActivateBandChecked(ui::Window* dialog) = 0;
    virtual bool ActivateBandByIdChecked(BandId id) = 0;
    virtual bool SetBandVisible(ui::Window* dialog, bool visible) = 0;
    virtual bool SetBandVisibleById(BandId id, bool visible) = 0;
    // False when hidden; else true, or with ignoreExpansion false whether it is expanded.
    virtual bool IsBandOpen(ui::Window* dialog, bool ignoreExpansion) = 0;
    virtual bool IsBandOpenById(BandId id, bool ignoreExpansion) = 0;
    // Open and the container window visible.
    virtual bool IsBandPresent(ui::Window* dialog) = 0;
    virtual bool IsBandPresentById(BandId id) = 0;
    virtual bool IsBandExpandedByIndex(int index) = 0;

    // --- Sizes and flags. Heights below a band's minimum become the minimum.
    virtual void SetBandHeight(ui::Window* dialog, int height) = 0;
    virtual void SetBandHeightById(BandId id, int height) = 0;
    virtual int GetBandMinHeight(ui::Window* dialog) = 0;
    virtual int GetBandMinHeightById(BandId id) = 0;
    // flags = (flags & ~mask) | value.
    virtual bool SetBandFlags(ui::Window* dialog, std::uint32_t mask, std::uint32_t value) = 0;
    virtual bool SetBandFlagsById(BandId id, std::uint32_t mask, std::uint32_t value) = 0;
    virtual std::uint32_t GetBandFlags(ui::Window* dialog) = 0;
    // An image down the left edge; bands start right of it. False when it does not load.
    virtual bool SetSideImage(std::uint32_t imageId) = 0;
    // The widest band (at least the caption image's width when asked), plus the side image and
    // the scroll bar when shown.
    virtual int GetPreferredWidth(bool includeCaptionWidth) = 0;
    // Every caption plus every shown band; 0 when empty.
    virtual int GetPreferredHeight() = 0;

  protected:
    ~CZFDialogContainerIF() = default;
};

}  // namespace framework
