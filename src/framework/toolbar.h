#pragma once
// CZFToolbar: the framework's own toolbar. It docks and floats like every control bar, takes part
// in the frame's idle update pass, and draws everything itself. One bar holds three kinds of
// items, numbered 1 (button), 2 (child control) and 3 (image item) in every operation that takes
// a kind:
//   - buttons, drawn from up to eight state images and an optional label, with check groups,
//     auto-repeat, right-click commands and sub-items;
//   - child controls (windows whose parent is the bar), which the bar only places, shows and
//     hides;
//   - image items, free pictures at a rectangle.
// A bar is filled from a toolbar description (a "ZFTOOLBAR" resource, or the toolbar manager's
// placement of items). Bad kinds and indexes never fault: each operation answers the failure
// value its comment gives.
//
// Items live in one long strip: direction 2 runs it left to right, 1 top to bottom, 0 keeps the
// description's positions. A bar longer than its window shows scroll arrows (a click scrolls by
// 25 pixels); a wrapable bar cuts the strip into rows instead.
//
// Commands of buttons go to GetCommandTarget(): the parent window, or the main frame while the
// bar floats. A derived bar may send them elsewhere by overriding it and UpdateButtons.
//
// Private messages every toolbar answers: 0x518 answers 42 (a window is a toolbar), 0x519 with
// wParam on/off switches customising, 0x51A drops the cached drawing, 0x51C (posted to itself)
// sets the hot item; 0x51B goes to the parent with the status text of the item under the mouse.

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/toolbar_desc.h"
#include "platform/ui/control_bar.h"
#include "platform/ui/scroll_bar.h"

namespace ui {
class FrameWindow;
class Menu;
}  // namespace ui

namespace framework {

class CZFToolBarManager;

// Button style bits.
inline constexpr std::uint32_t ZFTBS_TRAILING = 0x1;
inline constexpr std::uint32_t ZFTBS_CHECKGROUP = 0x2;
inline constexpr std::uint32_t ZFTBS_GROUPSTART = 0x4;
inline constexpr std::uint32_t ZFTBS_AUTOREPEAT = 0x10;
inline constexpr std::uint32_t ZFTBS_CHECKED = 0x10000;
inline constexpr std::uint32_t ZFTBS_PRESSED = 0x20000;
inline constexpr std::uint32_t ZFTBS_DISABLED = 0x40000;
inline constexpr std::uint32_t ZFTBS_HIDDEN = 0x80000;
inline constexpr std::uint32_t ZFTBS_INDETERMINATE = 0x100000;
inline constexpr std::uint32_t ZFTBS_TEXTNEAR = 0x1000000;
inline constexpr std::uint32_t ZFTBS_TEXTFAR = 0x4000000;
// Either bit gives a button the checked look.
inline constexpr std::uint32_t kCheckedLook = ZFTBS_CHECKED | ZFTBS_PRESSED;

// Bar flags (from the description).
inline constexpr std::uint32_t kBarFlagWraps = 0x1;
inline constexpr std::uint32_t kBarFlagAllModes = 0x2;
inline constexpr std::uint32_t kBarFlagKeepsDirection = 0x8;
inline constexpr std::uint32_t kBarFlagNoHint = 0x10;
inline constexpr std::uint32_t kBarFlagStacks = 0x40;

// Control-style bits of the bar's window style.
inline constexpr std::uint32_t kToolbarWrapable = 0x200;
inline constexpr std::uint32_t kToolbarDropDown = 0x10000;
inline constexpr std::uint32_t kToolbarNoBackgroundImages = 0x20000;

// Private messages.
inline constexpr ui::MessageId ZF_TBM_QUERYTYPE = 0x518;
inline constexpr ui::MessageId ZF_TBM_SETCUSTOMIZE = 0x519;
inline constexpr ui::MessageId ZF_TBM_FLUSHCACHE = 0x51A;
inline constexpr ui::MessageId ZF_TBM_STATUSTEXT = 0x51B;
inline constexpr ui::MessageId ZF_TBM_SETHOTITEM = 0x51C;
inline constexpr ui::LResult kToolbarQueryAnswer = 42;

// Item kinds.
inline constexpr int kItemButton = 1;
inline constexpr int kItemControl = 2;
inline constexpr int kItemImage = 3;

// Mode mask that admits every display mode.
inline constexpr std::uint32_t kAllModes = 0xFFFFFFFF;
// Auto-repeat: the first repeat after 500 ms, then every 90 ms.
inline constexpr std::uint32_t kAutoRepeatTimer = 450;
inline constexpr int kAutoRepeatFirstMs = 500;
inline constexpr int kAutoRepeatNextMs = 90;
// A click on a scroll arrow moves the strip by this much.
inline constexpr int kScrollStep = 25;

struct ToolButtonSubItem {
    std::uint32_t command = 0;
    ToolStateImages states{};
    std::int32_t dx = 0, dy = 0;
};

struct ToolButtonInfo {
    std::string label;        // drawn on the button; empty: none
    std::string description;  // "status text\ntool tip"; empty: the command's string
    std::array<std::shared_ptr<const QImage>, kToolStateCount> images;  // composed states
    std::vector<std::uint8_t> hitMask;  // from the normal image's alpha, when hitRect is empty
    ToolRect textRect;                  // relative to the button
    ToolRect hitRect;                   // relative to the button; empty: the hit mask decides
    std::array<std::int32_t, 2> pressedTextOffset{};
    std::int32_t x = 0, y = 0;  // strip coordinates
    std::int32_t width = 0, height = 0;
    std::uint32_t modeMask = kAllModes;
    std::uint32_t radioGroup = 0;  // non-zero: one choice across all bars
    std::uint32_t bracket = 0;
    std::uint32_t command = 0;
    std::uint32_t sourceId = 0;
    std::array<std::uint32_t, 2> imageSets{};
    std::uint32_t rightClickCommand = 0;
    ToolStateImages stateImages{};
    std::uint32_t style = 0;
    std::uint32_t parameter = 0;
    std::int32_t groupOffset = -1;
    std::vector<ToolButtonSubItem> subItems;
    ui::CommandTarget* handler = nullptr;  // not owned; runs the command instead of the target
    std::uint32_t lastState = 4;
};

struct ToolControlInfo {
    std::uint32_t id = 0;
    std::uint32_t modeMask = kAllModes;
    ToolRect rect;  // strip coordinates
    std::uint32_t parameter = 0;
    bool visible = true;
    std::shared_ptr<const QImage> snapshot;
};

struct ToolImageInfo {
    std::shared_ptr<const QImage> image;
    float x = 0, y = 0, width = 0, height = 0;
    std::uint32_t modeMask = kAllModes;
    std::uint32_t flags = 0;  // bit 0: keeps its place, not laid out
    std::uint32_t imageId = 0;
    std::uint32_t parameter = 0;
};

// What the toolbar manager hands a bar when it places the items of its configuration.
struct ToolbarContents {
    std::uint32_t sourceId = 0;
    std::uint32_t barFlags = 0;
    std::vector<ToolDescButton> buttons;     // in bar order, positions already placed
    std::vector<std::uint32_t> radioGroups;  // per button
    std::vector<ToolDescControl> controls;
    std::vector<ToolDescImageItem> imageItems;
    const CZFToolBarDesc* rest = nullptr;  // header values, colours and image sets
};

class CZFToolbar : public ui::ControlBar {
  public:
    // Sees every message of the bar first and may change the update pass.
    class Observer {
      public:
        virtual ~Observer() = default;
        // True when it consumed the key or mouse press.
        virtual bool PreTranslate(const ui::KeyEvent& e, bool down) = 0;
        // True when the default update of the child controls shall go on; may change both.
        virtual bool FilterUpdate(ui::CommandTarget*& target, bool& disableIfNoHandler) = 0;
    };

    CZFToolbar();
    ~CZFToolbar() override;

    // Creates the bar in a frame (it docks and floats) or in any other window. The bar style
    // keeps windowStyle's bits 0x40FFFF (and the hide-in-place bit for id 0xE800); the control
    // style (kToolbarWrapable, kToolbarDropDown, kToolbarNoBackgroundImages) is kept too.
    bool CreateEx(ui::Window& parent, std::uint32_t controlStyle, std::uint32_t windowStyle,
                  const ToolRect& borders, std::uint32_t id);
    std::uint32_t ControlStyle() const { return controlStyle_; }

    // Reads the "ZFTOOLBAR" resource and applies it; false when it is missing or broken.
    bool LoadToolBar(std::uint32_t resourceId);
    // Applies a description as a resource gives it (items at their default places).
    void ApplyDescription(std::uint32_t sourceId, const CZFToolBarDesc& desc);
    // Applies what the toolbar manager placed.
    void ApplyStoredToolbar(const ToolbarContents& contents);
    // Gradient fills from the manager (the description's colour entries).
    void SetGradientFills(const std::vector<ToolDescColourEntry>& colours);
    // The grid step (0: no grid).
    void SetGridStep(std::uint32_t step);

    // --- Overridable operations.
    ui::Size CalcFixedLayout(bool stretch, bool horizontal) override;
    void OnUpdateCmdUI(ui::CommandTarget& target, bool disableIfNoHandler) override;
    virtual void UpdateButtons(ui::CommandTarget& target, bool disableIfNoHandler);
    virtual void NotifyObserver(ui::CommandTarget& target, bool disableIfNoHandler);
    // The parent, or the main frame while the bar floats.
    virtual ui::Window* GetCommandTarget();
    virtual void PostCommand(std::uint32_t command);
    virtual void SetObserver(Observer* observer) { observer_ = observer; }
    // The button's rectangle in strip coordinates; empty for a bad index.
    virtual ToolRect GetButtonRect(int index) const;
    virtual void InvokeButtonHandler(const ToolButtonInfo& button);
    virtual void OnPressAt(std::uint8_t keyFlags, int x, int y);
    virtual void OnReleaseAt(std::uint8_t keyFlags, int x, int y);

    // --- Buttons. Indexes are zero-based.
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    const ToolButtonInfo* Button(int index) const;
    int CommandToIndex(std::uint32_t command) const;  // -1 when none
    std::uint32_t GetButtonStyle(int index) const;    // 0 for a bad index
    std::uint32_t GetButtonStyleByCommand(std::uint32_t command) const;
    // Checking an unchecked member of a check group unchecks the group's checked member.
    void SetButtonStyle(int index, std::uint32_t style);
    bool SetButtonText(int index, const std::string& text);
    void SetButtonHandler(int index, ui::CommandTarget* handler);
    bool SetCommandValue(std::uint32_t command, std::uint32_t value);  // right-click command
    void SetButtonDescription(int kind, std::uint32_t command, const std::string& text);
    void HideCommand(std::uint32_t command);
    // Every button of the radio group gets the checked look when its command is the one given.
    bool SetGroupSelection(std::uint32_t group, std::uint32_t command);
    // Inserts before the first trailing button, trailing itself, in every mode.
    void AddTrailingButton(std::uint32_t command, std::uint32_t normalImage,
                           std::uint32_t checkedImage, std::uint32_t disabledImage,
                           const std::string& text);
    // The same with a picture of its own as the normal one (no checked or disabled picture).
    void AddTrailingButton(std::uint32_t command, std::shared_ptr<const QImage> normal,
                           const std::string& text);
    // Makes the button a composite of the sub-items (shown together; dropped on a bar, each
    // becomes a button of its own). Nothing for a bad index.
    void SetButtonSubItems(int index, std::vector<ToolButtonSubItem> subItems);
    int GetButtonSubItemCount(int kind, int index) const;
    std::uint32_t GetButtonSubItem(int kind, int index, int n) const;
    int GetItemGroupOffset(int kind, int index) const;

    // --- Items of any kind.
    int ItemCount(int kind) const;
    std::uint32_t GetItemCommand(int kind, int index) const;  // 0 for a bad kind or index
    std::uint32_t GetItemParam(int kind, int index) const;    // -1 bad kind, 0 bad index
    bool HasItem(int kind, std::uint32_t id) const;
    bool IsItemInMode(int kind, int index, std::uint32_t mode) const;
    void SetItemParamById(int kind, std::uint32_t id, std::uint32_t oldValue,
                          std::uint32_t newValue);
    bool SetItemText(int kind, std::uint32_t id, const std::string& text);
    // The display rectangle (wrap applied, scroll not); false for a bad kind or index.
    bool GetItemRect(int index, int kind, ToolRect& rect) const;
    bool DeleteItem(int kind, int index);
    const ToolControlInfo* Control(int index) const;
    // The child control with the id (also shown or hidden by mode and scroll); a button with
    // that command gets ZFTBS_HIDDEN cleared or set. True when a button matched.
    bool ShowControl(std::uint32_t id, bool show);
    void SetHighlight(int kind, int index, bool on);

    // --- Display mode and layout.
    // False for a bar of every mode (bar flag 0x2), else whether a background set matches.
    bool SetMode(std::uint32_t mode);
    std::uint32_t Mode() const { return mode_; }
    std::uint32_t BarFlags() const { return barFlags_; }
    int LayoutDirection() const { return direction_; }
    void SetLayoutDirection(int direction) { direction_ = direction; }
    void UpdateLayout();
    // Moves the strip along by a signed step (never before its start).
    void Scroll(int step);
    int ScrollOffset() const;
    int VisibleLength() const { return visibleLength_; }
    int StripLength() const { return length_; }
    ui::Rect BackArrowRect() const { return backArrow_; }
    // A wrapping bar whose rows need more height than it has shows a vertical scroll bar.
    bool HasVerticalScrollBar() const;
    int VerticalScrollOffset() const { return scrollY_; }
    // The scroll bar's requests (line, page, thumb, ends); false for requests it ignores.
    bool OnVerticalScroll(ui::ScrollRequest request, int thumb);
    ui::Rect ForwardArrowRect() const { return forwardArrow_; }

    // --- Input.
    // The button under a point in client coordinates plus the scroll offsets; -1 when none.
    int HitTestButton(int x, int y) const;
    void CancelPress();
    int PressedButton() const { return pressed_; }
    // The button under a point as OnPressAt and OnReleaseAt receive it; -1 when none.
    int ButtonAtPress(int x, int y) const { return HitTestButton(x + scrollX_, y + scrollY_); }
    bool IsCustomising() const { return customising_; }
    // The item under a client point: kind (0 none) and id.
    std::pair<int, std::uint32_t> ItemFromPoint(ui::Point client) const;
    // The status text and tool tip of the item under a client point (updates the status line
    // and the hot item as hovering does); the item's id, -1 when there is none.
    int OnToolHitTest(ui::Point client, std::string* tip);

    // --- Drop-down mode (window style kToolbarDropDown).
    int DropDownCurrent() const { return dropDownCurrent_; }
    // Opens the list of buttons at a client point; the choice becomes the current button and
    // fires. False when nothing was chosen.
    bool ShowDropDownList(ui::Point client);

    // --- Drawing.
    void DropCachedDrawing();
    // The complete drawing of the bar as the next paint shows it.
    QImage RenderDrawing();

    // Insertion position for a dragged item, and its drop (used by the selector bar).
    int HitTestItem(int x, int y, int kind) const;
    bool DropItem(int index, int kind, ui::Point drop, CZFToolbar& source, int sourceIndex,
                  ui::Point* placed);

    std::uint32_t SourceId() const { return sourceId_; }
    // The manager the bar was registered with (the process-wide one until then); the bar asks
    // it for image sets and check groups and tells it of radio choices.
    void SetManager(CZFToolBarManager* manager) { manager_ = manager; }
    CZFToolBarManager& Manager() const;

  protected:
    bool OnCreate() override;
    void OnDestroy() override;
    void OnSize(ui::Size client) override;
    void OnPaint(QPainter& painter, const ui::Rect& dirty) override;
    void OnMouseDown(const ui::MouseEvent& e) override;
    void OnDoubleClick(const ui::MouseEvent& e) override { OnMouseDown(e); }
    void OnMouseUp(const ui::MouseEvent& e) override;
    void OnMouseMove(const ui::MouseEvent& e) override;
    void OnMouseLeave() override;
    void OnTimer(std::uint32_t id) override;
    void OnCaptureLost(ui::Window* newOwner) override;
    // Whether a press goes on when the capture goes to the window: the bar itself, a window
    // inside it, or one that contains it.
    bool KeepsPressWhenCaptureGoesTo(const ui::Window* newOwner) const;
    bool PreTranslateKey(const ui::KeyEvent& e, bool down) override;
    std::optional<ui::LResult> OnMessage(const ui::Message& message) override;

  private:
    struct LayoutEntry;
    // Filling.
    void Clear();
    void ApplyContents(const ToolbarContents& contents, bool fromResource);
    void ApplyHeader(const CZFToolBarDesc& desc);
    void DeriveDirection(const ToolbarContents& contents);
    void BuildButtons(const std::vector<ToolDescButton>& buttons,
                      const std::vector<std::uint32_t>& radioGroups);
    void SortByDesignPosition();
    void InsertTrailingButton(ToolButtonInfo button);
    void ComputeGroupOffsets();
    void SetCustomising(bool on);
    // Images and fonts.
    void ComposeImages(ToolButtonInfo& button);
    void ComposeSubItems(ToolButtonInfo& button);
    std::vector<std::shared_ptr<const QImage>> SetImagesOfOwnDesc(std::uint32_t id) const;
    std::vector<std::shared_ptr<const QImage>> TripleImagesOfOwnDesc(
        std::uint32_t id, ToolStateImages& offsets) const;
    void MakeFonts();
    // Layout.
    ui::Size ContentSize() const;
    ui::Point Origin() const;
    bool IsWrapping() const;
    void SaveOrRestoreDesign(bool restore);
    void RecalcLayout(bool restoreDesignPositions);
    void PlaceEntries(const std::vector<LayoutEntry>& entries, int margin, int thickness);
    int CutPosition(int candidate, int lowerLimit) const;
    int WrapPart(int start) const;
    void ComputeWraps();
    void UpdateWrapScrollBar();
    void MoveControlWindows();
    void HandleSize();
    void PlaceAnchoredControls(int& limit);
    void PlaceTrailingButtons(int limit);
    void ShowControlsInView();
    int ArrowLength(std::uint32_t imageId) const;
    std::shared_ptr<const QImage> ArrowImage(std::uint32_t imageId) const;
    void InsertDroppedButtons(int index, ui::Point drop, const ToolButtonInfo& copied,
                              const CZFToolbar& source);
    bool Admits(std::uint32_t modeMask) const;
    bool IsShownButton(const ToolButtonInfo& b) const;
    void PlaceHiddenButtonsInSharedSlots();
    ui::Point ToStrip(ui::Point scrolled) const;
    ui::Point ToDisplay(int x, int y) const;
    // Input.
    bool HitsButton(const ToolButtonInfo& b, int sx, int sy) const;
    int HitTestScrolled(ui::Point scrolled) const;
    ui::Point ScrolledPoint(ui::Point widgetPoint) const;
    int FindCheckedInGroup(int index) const;
    std::vector<int> UncheckedGroupOrder() const;
    void FireButton(int index);
    void ResetPress();
    void OnRightClick(ui::Point widgetPoint);
    void ApplyCommandUI(int index, const ui::CommandUI& item);
    ui::Window* StatusSite();
    void ShowStatus(std::uint32_t id, const std::string& status);
    void ClearStatus();
    // Drop-down mode.
    std::string ButtonTip(const ToolButtonInfo& b) const;
    int ListedButtonCount() const;
    void ChooseDropDownCurrent();
    void PaintDropDown(QPainter& painter, ui::Size size);
    std::shared_ptr<ui::Menu> BuildDropDownMenu() const;
    // Drawing.
    void PaintDrawing(QImage& target);
    void PaintBackground(QPainter& painter, ui::Size size);
    // The bar's drawing under a child's rectangle (global coordinates), drawn at the painter's
    // origin.
    void PaintChildBackground(QPainter& painter, const ui::Rect& screen);
    void PaintHint(QPainter& painter);
    void PaintArrows(QPainter& painter);
    bool InHighlightedGroup(int index) const;
    void DrawButtonAt(QPainter& painter, ToolButtonInfo& button, ui::Point origin,
                      std::uint32_t hotCommand, const ToolRect* box);

    std::uint32_t controlStyle_ = 0;
    std::uint32_t sourceId_ = 0;
    std::uint32_t barFlags_ = 0;
    int direction_ = 2;
    std::uint32_t mode_ = kAllModes;
    std::uint32_t gridStep_ = 0;

    std::vector<ToolButtonInfo> buttons_;
    std::vector<ToolControlInfo> controls_;
    std::vector<ToolImageInfo> images_;
    struct BackgroundSet {
        std::uint32_t modeMask = kAllModes;
        std::shared_ptr<const QImage> tile, firstTile, end;
    };
    std::vector<BackgroundSet> backgrounds_;
    int backgroundInUse_ = -1;
    std::vector<ToolDescColourEntry> gradients_;
    CZFToolBarDesc ownDesc_;  // header values and image sets of the last description
    mutable std::map<std::uint32_t, std::shared_ptr<const QImage>> arrows_;

    // Design positions, saved at the first layout.
    bool designSaved_ = false;
    std::vector<ui::Point> designButtons_;
    std::vector<ToolRect> designControls_;
    std::vector<std::array<float, 2>> designImages_;
    std::vector<int> wraps_;
    int length_ = 0;
    int thickness_ = 0;
    int visibleLength_ = 0;
    int scrollX_ = 0, scrollY_ = 0;
    ui::Rect backArrow_, forwardArrow_;
    std::unique_ptr<ui::ScrollBar> wrapScroll_;  // made when first needed
    int wrapNeededHeight_ = 0;

    QFont normalFont_, checkedFont_;
    bool hasFonts_ = false;
    std::uint32_t normalText_ = 0xFF000000, checkedText_ = 0xFF000000, disabledText_ = 0xFF8C8C8C;

    int pressed_ = -1;
    int previousChecked_ = -1;
    // The press checked a group member that was not checked before.
    bool pressCheckedButton_ = false;
    std::uint32_t hotItem_ = 0;
    bool dragPending_ = false;
    ui::Point dragFrom_;
    bool autoRepeating_ = false;
    std::uint32_t repeatDueAt_ = 0;
    bool customising_ = false;
    int highlightKind_ = 0, highlightIndex_ = -1;
    int dropDownCurrent_ = -1;
    std::optional<QImage> cachedDrawing_;

    Observer* observer_ = nullptr;
    CZFToolBarManager* manager_ = nullptr;
    QPointer<QWidget> focusBeforeClick_;
};

// The character height at which the label fits the text rectangle, by the bounded halving
// search from 10; 10 when nothing fitted. measure(height) answers the label's size at that
// height; a height without a font moves the search on without turning it, and a failed
// measurement ends it with the best height so far.
struct LabelMeasurement {
    enum Outcome { Measured, NoFont, Failed };
    Outcome outcome = Measured;
    int width = 0, height = 0;
};
int FitLabelHeight(const ToolRect& textRect, const std::function<LabelMeasurement(int)>& measure);

// The drawing state of a button (0..7) from its look and the images it has.
struct ButtonStateInput {
    bool checkedLook = false;
    bool disabled = false;
    bool hot = false;
    bool pressed = false;
    std::uint32_t previousState = 4;
    std::array<bool, kToolStateCount> hasImage{};
};
std::uint32_t ChooseButtonState(const ButtonStateInput& in);

// One state picture of a button: the image on its set's background (the canvas) and under its
// overlay; without a background the canvas is the image plus its offset. An image larger than
// the canvas is shrunk into it (see the drawing's comment on the margins).
QImage ComposeStateImage(const QImage& image, const QImage* background, const QImage* overlay,
                         QPoint offset, QPoint overlayOffset);

// One bit per pixel where alpha is at least 3, 8 rows a byte: byte (y / 8) * width + x, bit y % 8.
std::vector<std::uint8_t> BuildHitMask(const QImage& image);
bool HitMaskBit(const std::vector<std::uint8_t>& mask, int width, int x, int y);

}  // namespace framework
