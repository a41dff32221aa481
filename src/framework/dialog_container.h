#pragma once
// CZFDialogContainer: a child window that stacks the dialogs of its bands one under another.
//
// In caption mode every band has a caption bar across the full width that expands or collapses
// it; the bands stack and scroll together, and variable-height bands share the height the
// window has to spare (the first of n gets the remainder, the others slack / n). In tab mode
// there are no captions: bands with the same user value form a group shown as one tab control
// with a tab per band.
//
// Layout runs whenever bands change, unless suspended (EnableLayout). A client area of 0 pixels,
// or over 32760, leaves the placement as it was. Exclusive expansion (on unless the application
// reports behaviour 61 or 117) collapses the other bands when one expands. A container showing
// exactly one band shows it expanded, and its caption does not toggle it.
//
// The container paints one background (the window colour under a tiled image) under its bands,
// and answers "ZF_WM_DRAW_CHILD_BACKGROUND" for the dialogs and controls inside it, so that the
// background runs on seamlessly under them.

#include <QFont>
#include <QImage>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/band_record.h"
#include "framework/dialog_container_if.h"
#include "framework/dialog_container_messages.h"
#include "platform/ui/window.h"

class QColor;

namespace ui {
class ScrollBar;
class TabControl;
}  // namespace ui

namespace framework {

class CZFDlgExpandButton;
struct SharedContainerImages;

// Height that variable bands share: slack is given to each eligible band (its height and its
// minimum), the first receiving slack - (n - 1) * (slack / n) and every later one slack / n. A
// band that would end at or below its minimum through a negative amount is passed over and its
// amount goes to the next eligible band. Answers the amounts applied, band by band.
struct ShareableBand {
    int height = 0;
    int minHeight = 0;
};
std::vector<int> ShareFreeHeight(const std::vector<ShareableBand>& bands, int slack);

class CZFDialogContainer : public ui::Window, public CZFDialogContainerIF {
  public:
    // The window's control id of its scroll bar, and that bar's width.
    static constexpr std::uint32_t kScrollBarId = 42;
    static constexpr int kScrollBarWidth = 13;
    // Clients past this size in either direction are not laid out.
    static constexpr int kLargestClient = 32760;

    explicit CZFDialogContainer(bool tabMode = false);
    ~CZFDialogContainer() override;

    bool Create(ui::Window* parent, const ui::Rect& rect, std::uint32_t style,
                std::uint32_t id = 0);
    bool IsTabMode() const { return tabMode_; }

    // --- CZFDialogContainerIF.
    ui::Window* GetContainerWnd() override { return this; }
    std::size_t GetLayoutStateSize() override;
    bool SaveLayoutState(std::span<std::uint8_t> buffer) override;
    bool LoadLayoutState(std::span<const std::uint8_t> state) override;
    void EnableLayout(bool enable) override;
    void SetDropTargetMode(int mode) override { dropTargetMode_ = mode; }
    void SetCallback(CZFDialogContainerCallback* callback) override { callback_ = callback; }
    using CZFDialogContainerIF::AddBand;
    using CZFDialogContainerIF::InsertBand;
    using CZFDialogContainerIF::InsertSubBand;
    bool AddBand(std::unique_ptr<CZFBandDialogFactory> factory, BandId id, ui::Window* dialog,
                 std::uint32_t flags, std::uint32_t group) override;
    bool InsertBand(std::unique_ptr<CZFBandDialogFactory> factory, int position, BandId id,
                    ui::Window* dialog, std::uint32_t flags, std::uint32_t group) override;
    bool InsertSubBand(std::unique_ptr<CZFBandDialogFactory> factory, BandId parentId, BandId id,
                       ui::Window* dialog, std::uint32_t flags, std::uint32_t group) override;
    bool RemoveBand(ui::Window* dialog) override;
    bool ReplaceBandDialog(ui::Window* oldDialog, ui::Window* newDialog) override;
    int FindBandIndexByDialog(ui::Window* dialog) override;
    int FindBandIndexById(BandId id) override;
    void EnumBandsByGroup(std::uint32_t group, const BandVisitor& visit) override;
    int GetBandCount() override { return static_cast<int>(bands_.size()); }
    BandId GetBandIdOfDialog(ui::Window* dialog) override;
    std::uint32_t GetBandGroup(ui::Window* dialog) override;
    bool SetBandGroup(ui::Window* dialog, std::uint32_t group) override;
    bool SetBandUserValue(BandId id, std::uint32_t value) override;
    bool SetExclusiveGroup(std::uint32_t userValue, bool keep) override;
    bool ActivateBand(ui::Window* dialog, bool expand) override;
    bool ActivateBandById(BandId id, bool expand) override;
    bool ActivateBandChecked(ui::Window* dialog) override;
    bool ActivateBandByIdChecked(BandId id) override;
    bool SetBandVisible(ui::Window* dialog, bool visible) override;
    bool SetBandVisibleById(BandId id, bool visible) override;
    bool IsBandOpen(ui::Window* dialog, bool ignoreExpansion) override;
    bool IsBandOpenById(BandId id, bool ignoreExpansion) override;
    bool IsBandPresent(ui::Window* dialog) override;
    bool IsBandPresentById(BandId id) override;
    bool IsBandExpandedByIndex(int index) override;
    void SetBandHeight(ui::Window* dialog, int height) override;
    void SetBandHeightById(BandId id, int height) override;
    int GetBandMinHeight(ui::Window* dialog) override;
    int GetBandMinHeightById(BandId id) override;
    bool SetBandFlags(ui::Window* dialog, std::uint32_t mask, std::uint32_t value) override;
    bool SetBandFlagsById(BandId id, std::uint32_t mask, std::uint32_t value) override;
    std::uint32_t GetBandFlags(ui::Window* dialog) override;
    bool SetSideImage(std::uint32_t imageId) override;
    int GetPreferredWidth(bool includeCaptionWidth) override;
    int GetPreferredHeight() override;

    // --- Bands by index (top-level bands; out of range answers 0, false or null).
    const BandRecord* GetBandRecord(int index) const;
    ui::Window* GetBandDialogByIndex(int index) const;
    std::uint32_t GetBandFlagsByIndex(int index) const;
    void SetBandFlagsByIndex(int index, std::uint32_t flags);
    // The caption's string id (low 16 bits of the band id), and the group.
    std::uint32_t GetBandCaptionIdByIndex(int index, std::uint32_t* group = nullptr) const;
    // The first non-zero of: the group's high 16 bits, the group, the id's high 16 bits, the id.
    static std::uint32_t GetBandTitleId(const BandRecord& band);
    bool SetBandVisibleByIndex(int index, bool visible);
    bool ExpandBandByIndex(int index, bool expand);
    void SetBandExpanded(int index, bool expand, bool updateButton);

    // --- Questions over all bands.
    bool HasVariableHeightBand() const;
    bool HasVisibleDialog() const;
    bool HasBandWithDialog(ui::Window* dialog) const;
    bool HasBandWithId(BandId id) const;
    // Over bands that have a caption or are shown (in tab mode: that have a visible dialog).
    bool AnyBandShown() const { return FirstShownBandIndex() >= 0; }
    int FirstShownBandIndex() const;
    int CountShownBands() const;
    int GetTallestBandHeight() const;
    // Captions plus the shown dialogs' own content heights.
    int GetContentHeight() const;
    // Moves the focus to the next (or previous) open band's dialog from the band holding the
    // window (the first or last band for null or the container). False when there is none.
    // With openClosed a closed band counts too, and is opened.
    bool FocusNextBand(ui::Window* from, bool backwards, bool openClosed = false);

    // --- Modes: a band takes part only when (its mode mask & the mode mask) == the mode mask.
    void SetModeMask(std::uint32_t mask) { modeMask_ = mask; }
    std::uint32_t ModeMask() const { return modeMask_; }
    void ToggleBandModeMask(int index);
    bool IsBandInModeByIndex(int index) const;

    // --- Exclusive expansion.
    bool ExclusiveExpansion() const { return exclusiveExpansion_; }
    void SetExclusiveExpansion(bool on);
    // A band without a dialog marked kBandPlaceholder counts as shown exactly when this is set.
    void SetOpenWhenEmpty(bool open) { openWhenEmpty_ = open; }

    // --- Handing dialogs and bands between containers.
    // Takes the dialog out of its band, which stays as a placeholder (hidden too when asked);
    // answers the dialog, hidden, or null.
    ui::Window* DetachBandDialog(BandId id, bool hide);
    bool AttachBandDialog(BandId id, ui::Window* dialog, std::uint32_t flags, std::uint32_t group,
                          bool hidden);
    // Bands dragged here, placed where the drop feedback marked.
    void DropBands(ui::Point screen, std::vector<BandRecord> bands);
    // Bands appended as they are, each dialog measured anew.
    void AdoptBands(std::vector<BandRecord> bands);
    // Every band, its windows hidden, moved to the list.
    void TakeAllBands(std::vector<BandRecord>& target);
    // The band of the id with its sub-bands and the dialogs it owns, its windows hidden, moved
    // out; the others close up. False when no band has the id.
    bool TakeBand(BandId id, BandRecord& taken);

    // --- Layout.
    void RecalcLayout();
    void PositionBands();
    void ResetLayoutSuspension();
    bool IsLayoutSuspended() const { return layoutSuspension_ > 0; }
    int ScrollPosition() const { return scrollPosition_; }
    int ContentHeight() const { return contentHeight_; }
    int CaptionHeight() const { return captionHeight_; }
    int CaptionWidth() const { return captionWidth_; }
    int LeftStripWidth() const { return leftStripWidth_; }
    bool IsScrollBarShown() const { return scrollBarShown_; }
    // Scrolling as the scroll bar asks for it (ui::ScrollRequest); the thumb position with it.
    void Scroll(int request, int thumbPosition = 0);

    // --- Background.
    // Paints the container's background under the rectangle (screen coordinates).
    bool DrawChildBackground(QPainter& painter, const ui::Rect& screen);
    // The one colour of the background behind the window, when it has one.
    static std::optional<QColor> GetBackgroundColour(ui::Window* window);

    const QFont* CaptionFont() const { return captionFont_ ? &*captionFont_ : nullptr; }
    const QFont* SmallFont() const { return smallFont_ ? &*smallFont_ : nullptr; }
    ui::Point CaptionTextOffset() const { return captionTextOffset_; }

    // The container a message's window belongs to, through "wmZFDC_CastToDialogContainer".
    static CZFDialogContainer* FromWindow(ui::Window* window);

  protected:
    virtual int GetTopMargin() const { return 0; }
    virtual int GetBottomMargin() const { return 0; }
    virtual int GetScrollBarWidth() const { return kScrollBarWidth; }
    virtual void OnBeforeSize() {}
    // Hands the caption images to a button in the order buttons expect.
    virtual void ApplyButtonImages(CZFDlgExpandButton& button) const;
    virtual std::unique_ptr<CZFDlgExpandButton> CreateCaptionButton(int index, BandId id,
                                                                    std::uint32_t flags,
                                                                    bool expanded,
                                                                    std::uint32_t group);
    CZFDlgExpandButton* CreateBandCaption(int index, BandRecord& band);
    void InitCaptionButton(CZFDlgExpandButton& button, int index, BandId id, std::uint32_t flags,
                           std::uint32_t group) const;
    void ApplyButtonStyle(CZFDlgExpandButton& button, std::uint32_t flags,
                          std::uint32_t value) const;

    bool OnCreate() override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    void OnSize(ui::Size client) override;
    void OnPaint(QPainter& painter, const ui::Rect& dirty) override;
    void OnMouseDown(const ui::MouseEvent& e) override;
    void OnMouseMove(const ui::MouseEvent& e) override;
    void OnMouseUp(const ui::MouseEvent& e) override;
    void OnDoubleClick(const ui::MouseEvent& e) override { OnMouseDown(e); }
    bool OnWheel(const ui::WheelEvent& e) override;
    void OnSetCursor(ui::Point client) override;
    void OnCaptureLost(ui::Window* newOwner) override;
    std::optional<ui::LResult> OnMessage(const ui::Message& message) override;
    bool PreTranslateKey(const ui::KeyEvent& e, bool down) override;

  private:
    // A band being sized by its edge.
    struct SizeDrag {
        int bandIndex = -1;
        // Pointer y at the press minus the band's bottom.
        int grabOffset = 0;
    };
    // What the container shows while a caption is dragged over it.
    struct DropFeedback {
        int mode = 0;
        int index = -1;  // the band marked, or the band to insert before (-1: at the end)
        std::unique_ptr<CZFDlgExpandButton> preview;
        // The dialog shortened so that a mark at the end shows whole, and its size before.
        ui::WindowRef shrunkDialog;
        ui::Size shrunkFrom;
    };
    // One group of tab mode: the bands of one user value under one tab control.
    struct TabGroup {
        std::vector<int> bands;
        int active = -1;
        bool variable = false;
        // A lone single-page band: its dialog fills the group without tabs.
        bool direct = false;
        int width = 0;
        int height = 0;
        ui::TabControl* outer = nullptr;
        ui::TabControl* inner = nullptr;
    };
    struct Location {
        BandRecord* band = nullptr;
        BandRecord* parent = nullptr;  // for a sub-band
        int index = -1;                // of the top-level band
    };

    // Finding.
    Location FindByDialog(ui::Window* dialog);
    Location FindById(BandId id);
    static bool IsOpen(const Location& where, bool ignoreExpansion);
    BandRecord* Band(int index);
    const BandRecord* Band(int index) const;
    bool SetBandVisibleAt(const Location& where, bool visible);
    bool ActivateLocated(const Location& where, bool expand);

    // Band states (terms of the layout).
    bool HasCaption(const BandRecord& band) const;
    bool IsShown(const BandRecord& band) const;
    bool InMode(const BandRecord& band) const;
    bool IsShownOrCaptioned(const BandRecord& band) const;

    // Bands.
    BandRecord MakeBand(std::unique_ptr<CZFBandDialogFactory> factory, BandId id,
                        ui::Window* dialog, std::uint32_t flags, std::uint32_t group);
    void TakeInDialog(BandRecord& band, ui::Window* dialog);
    void MeasureDialog(BandRecord& band);
    void FitDialog(BandRecord& band);
    void RealizeBand(BandRecord& band);
    void RealizePending(bool expandedOnly);
    void MarkBigVersion(ui::Window* dialog, std::uint32_t& flags) const;
    void TellStandard(ui::Window* dialog, std::uint32_t flags) const;
    void MakeOwnFirstSubBand(BandRecord& band);
    void SyncSubBands(BandRecord& band);
    void SelectSubBand(BandRecord& band, int subIndex);
    void MirrorSubBand(BandRecord& band, BandRecord& sub);
    void RefreshCaptions(bool syncSubBands = false);
    void ApplyExclusiveExpansion(int index);
    void EnsureCaption(int index, BandRecord& band);
    void AdoptCaption(BandRecord& band);
    void DestroyRecordWindows(BandRecord& band);
    bool RemoveLocated(const Location& where);

    // Layout steps.
    int ComputeTops(bool realize, int* naturalSum, bool* variableShown);
    void ShareHeight(int usableHeight);
    void ApplyScrollBar(bool needed);
    void UpdateScrollInfo();
    void InvalidateUncovered(int bandsEnd, bool wholeWindow);
    void ScrollTo(int position);

    // Mouse sizing of bands.
    BandRecord* HitSizingEdge(int y);
    void HandleMouse(ui::WParam kind, ui::Point client);
    void StartSizeDrag(BandRecord& band, int y);
    void MoveSizeDrag(int y);
    void EndSizeDrag();
    void SetStoredCursor(std::optional<ui::CursorShape> shape);

    // Drops and tearing off.
    BandRecord* BandAtPoint(ui::Point client, int* index);
    ui::LResult MarkDrop(ui::Rect* feedback, const std::string& caption);
    // The mark's area in client coordinates: before (or into) the band at the pointer, or
    // after the last band.
    ui::Rect MarkBeforeBand(BandRecord& band, int index, ui::Point pointer);
    ui::Rect MarkAtEnd();
    // True when the mark had opened a gap between bands.
    bool UnmarkDrop(bool relayout);
    void TearOff(const TearOffRequest& request);
    void ReceiveBand(BandRecord& band, bool collapse);
    void JoinBands(BandRecord& target, std::vector<BandRecord> bands);

    // Tab mode.
    void RebuildTabs();
    void ArrangeTabs(bool rebuild);
    void ReleaseTabs();
    std::vector<TabGroup> GatherTabGroups();
    ui::TabControl* TakeTabControl(int offset);
    void FillBandTabs(TabGroup& group, int offset);
    void FillSubBandTabs(TabGroup& group, int offset);
    void PlaceTabGroups();
    void PlaceDialogIn(ui::Window* dialog, ui::Window* host, const ui::Rect& area);
    void OnTabClicked(std::uint32_t controlId);
    void MeasureTabs();

    // Messages.
    void RegisterMessageHandlers();
    ui::LResult AskPagesOkToClose(ui::WParam w, ui::LParam l);
    ui::LResult OnPrivateMessage(const ui::Message& message, bool* handled);

    // Painting.
    const QImage& BackgroundImage();
    void CreateFonts();

    std::unique_ptr<SizeDrag> sizeDrag_;
    std::shared_ptr<SharedContainerImages> images_;
    std::vector<const QImage*> captionImages_;
    std::vector<BandRecord> bands_;
    std::vector<std::uint32_t> exclusiveGroups_;
    std::string placeholderText_;
    std::uint32_t modeMask_ = 0;
    std::unique_ptr<ui::ScrollBar> scrollBar_;
    std::optional<QFont> captionFont_;
    std::optional<QFont> smallFont_;
    const QImage* tileImage_ = nullptr;
    QImage sideImage_;
    std::vector<std::unique_ptr<ui::TabControl>> tabsInUse_;
    std::vector<std::unique_ptr<ui::TabControl>> spareTabs_;
    std::vector<TabGroup> tabGroups_;
    std::optional<QFont> tabFont_;
    std::optional<ui::CursorShape> storedCursor_;
    CZFDialogContainerCallback* callback_ = nullptr;
    ui::Point captionTextOffset_;
    int leftStripWidth_ = 0;
    int sideImageHeight_ = 0;
    int captionWidth_ = 0;
    int captionHeight_ = 0;
    QImage background_;
    std::unique_ptr<DropFeedback> drop_;
    int contentHeight_ = 0;
    int scrollPosition_ = 0;
    int layoutSuspension_ = 0;
    int tabWidth_ = 0;
    int tabHeight_ = 0;
    int dropTargetMode_ = 1;
    bool scrollBarShown_ = false;
    bool exclusiveExpansion_ = true;
    bool tabMode_ = false;
    bool layoutPending_ = false;
    bool openWhenEmpty_ = true;
};

// The band id of the band whose dialog holds the window: from the nearest container above it,
// else the first ancestor that answers "wmZFDC_WM_BANDMSG_GET_BANDID"; 0 when none knows.
BandId GetDialogBandId(ui::Window* window);

}  // namespace framework
