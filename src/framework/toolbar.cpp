// The toolbar's items: filling the bar from a description, the operations on its buttons,
// controls and image items, display modes and its private messages.

#include "framework/toolbar.h"
#include "framework/dialog_background.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "framework/app.h"
#include "framework/main_frame.h"
#include "framework/platform_services.h"
#include "framework/toolbar_manager.h"
#include "platform/ui/frame_window.h"

namespace framework {

namespace {

constexpr std::uint32_t kBarBitsOfWindowStyle = 0x40FFFF;
constexpr std::uint32_t kDefaultToolbarId = 0xE800;

// Disabled text: every channel halfway to white.
std::uint32_t Greyed(std::uint32_t argb) {
    std::uint32_t out = argb & 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        const std::uint32_t c = (argb >> shift) & 0xFF;
        out |= (c / 2 + 128) << shift;
    }
    return out;
}

}  // namespace

std::shared_ptr<const QImage> LoadToolImage(std::uint32_t id) {
    if (id == 0) {
        return nullptr;
    }
    CZFWinAppImpl* app = ZFGetApp();
    const QImage* image =
        ZFLoadImageResourceShared(id, app != nullptr ? app->ResourceModule() : nullptr);
    if (image == nullptr || image->isNull()) {
        return nullptr;
    }
    return std::make_shared<const QImage>(image->convertToFormat(QImage::Format_ARGB32));
}

CZFToolbar::CZFToolbar() = default;

CZFToolBarManager& CZFToolbar::Manager() const {
    return manager_ != nullptr ? *manager_ : ZFGetToolBarManager();
}

CZFToolbar::~CZFToolbar() {
    Destroy();
    if (manager_ != nullptr) {
        manager_->ForgetBar(*this);
    }
}

bool CZFToolbar::CreateEx(ui::Window& parent, std::uint32_t controlStyle, std::uint32_t windowStyle,
                          const ToolRect& borders, std::uint32_t id) {
    (void)borders;  // the bar's borders are those of its bar style
    std::uint32_t barStyle = windowStyle & kBarBitsOfWindowStyle;
    if (id == kDefaultToolbarId) {
        barStyle |= ui::kBarHideInPlace;
    }
    controlStyle_ = controlStyle;
    const std::uint32_t style = (windowStyle & ~kBarBitsOfWindowStyle) | ui::kStyleClipChildren;
    if (auto* frame = dynamic_cast<ui::FrameWindow*>(&parent)) {
        if (!CreateBar(*frame, style, barStyle, id)) {
            return false;
        }
    } else {
        SetBarStyle(barStyle);
        if (!Create(&parent, {0, 0, 0, 0}, id, style | ui::kStyleChild)) {
            return false;
        }
    }
    return Exists();
}

bool CZFToolbar::OnCreate() {
    SetBarStyle(BarStyle() | ui::kBarToolTips);
    // A click on the bar leaves the keys with the window that had them. The window system
    // hands the focus to the bar's frame on a click; the bar gives it back.
    widget()->setFocusPolicy(Qt::NoFocus);
    QWidget* self = widget();
    QObject::connect(qApp, &QApplication::focusChanged, self,
                     [this, self](QWidget* old, QWidget* now) {
                         if (now != nullptr && old != nullptr && now->isAncestorOf(self) &&
                             !old->isAncestorOf(self) && self->underMouse()) {
                             focusBeforeClick_ = old;
                         }
                     });
    return ui::ControlBar::OnCreate();
}

void CZFToolbar::OnDestroy() {
    ResetPress();
    ui::ControlBar::OnDestroy();
}

void CZFToolbar::Clear() {
    buttons_.clear();
    controls_.clear();
    images_.clear();
    backgrounds_.clear();
    backgroundInUse_ = -1;
    gradients_.clear();
    designSaved_ = false;
    designButtons_.clear();
    designControls_.clear();
    designImages_.clear();
    wraps_.clear();
    hasFonts_ = false;
    pressed_ = previousChecked_ = -1;
    pressCheckedButton_ = false;
    dropDownCurrent_ = -1;
    cachedDrawing_.reset();
}

bool CZFToolbar::LoadToolBar(std::uint32_t resourceId) {
    CZFToolBarDesc desc;
    if (!ZFLoadToolBarResource(resourceId, desc)) {
        return false;
    }
    ApplyDescription(resourceId, desc);
    return true;
}

void CZFToolbar::ApplyDescription(std::uint32_t sourceId, const CZFToolBarDesc& desc) {
    ToolbarContents contents;
    contents.sourceId = sourceId;
    contents.barFlags = desc.flags;
    contents.buttons = desc.buttons;
    contents.radioGroups.assign(desc.buttons.size(), 0);
    contents.controls = desc.controls;
    contents.imageItems = desc.imageItems;
    contents.rest = &desc;
    ApplyContents(contents, true);
}

void CZFToolbar::ApplyStoredToolbar(const ToolbarContents& contents) {
    ApplyContents(contents, false);
}

void CZFToolbar::ApplyContents(const ToolbarContents& contents, bool fromResource) {
    Clear();
    sourceId_ = contents.sourceId;
    barFlags_ = contents.barFlags;
    if (contents.rest != nullptr) {
        ApplyHeader(*contents.rest);
    }
    ownDesc_ = contents.rest != nullptr ? *contents.rest : CZFToolBarDesc{};
    if (!fromResource && (barFlags_ & kBarFlagKeepsDirection) == 0) {
        DeriveDirection(contents);
    }
    BuildButtons(contents.buttons, contents.radioGroups);
    for (const ToolDescControl& c : contents.controls) {
        ToolControlInfo info;
        info.id = c.id;
        info.modeMask = c.modeMask;
        info.rect = c.rect;
        info.parameter = c.parameter;
        controls_.push_back(info);
    }
    for (const ToolDescImageItem& item : contents.imageItems) {
        ToolImageInfo info;
        info.image = LoadToolImage(item.id);
        info.x = static_cast<float>(item.rect.left);
        info.y = static_cast<float>(item.rect.top);
        info.width = static_cast<float>(item.rect.Width());
        info.height = static_cast<float>(item.rect.Height());
        info.modeMask = item.modeMask;
        info.flags = item.keepsPlace ? 1u : 0u;
        info.imageId = item.id;
        info.parameter = item.parameter;
        images_.push_back(info);
    }
    SortByDesignPosition();
    ComputeGroupOffsets();
    if (Exists()) {
        MakeFonts();
    }
    if ((barFlags_ & kBarFlagWraps) != 0) {
        scrollX_ = scrollY_ = 0;
    }
    RecalcLayout(true);
    HandleSize();
}

void CZFToolbar::ApplyHeader(const CZFToolBarDesc& desc) {
    const auto& values = desc.headerValues;
    direction_ = static_cast<int>(values[kHeaderDirection]);
    normalText_ = values[kHeaderTextColour];
    checkedText_ = values[kHeaderCheckedTextColour];
    disabledText_ = Greyed(normalText_);
    gridStep_ = desc.extendedValue;
    SetGradientFills(desc.colours);
    if ((controlStyle_ & kToolbarNoBackgroundImages) == 0) {
        for (const ToolDescHeaderEntry& e : desc.headerEntries) {
            backgrounds_.push_back({e.modeMask, LoadToolImage(e.tileImage),
                                    LoadToolImage(e.firstTileImage), LoadToolImage(e.endImage)});
        }
    }
}

void CZFToolbar::SetGradientFills(const std::vector<ToolDescColourEntry>& colours) {
    gradients_ = colours;
    DropCachedDrawing();
}

void CZFToolbar::SetGridStep(std::uint32_t step) {
    gridStep_ = step;
    UpdateLayout();
}

void CZFToolbar::DeriveDirection(const ToolbarContents& contents) {
    int maxX = 0, maxY = 0;
    for (const ToolDescButton& b : contents.buttons) {
        maxX = std::max(maxX, b.defaultX);
        maxY = std::max(maxY, b.defaultY);
    }
    for (const ToolDescControl& c : contents.controls) {
        maxX = std::max(maxX, c.rect.left);
        maxY = std::max(maxY, c.rect.top);
    }
    direction_ = maxX < maxY ? 1 : 2;
}

void CZFToolbar::BuildButtons(const std::vector<ToolDescButton>& buttons,
                              const std::vector<std::uint32_t>& radioGroups) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const ToolDescButton& d = buttons[i];
        ToolButtonInfo b;
        b.textRect = d.textRect;
        b.hitRect = d.hitRect;
        b.pressedTextOffset = d.pressedOffset;
        b.x = d.defaultX;
        b.y = d.defaultY;
        b.modeMask = d.modeMask;
        b.radioGroup = i < radioGroups.size() ? radioGroups[i] : 0;
        b.bracket = d.bracket;
        b.command = d.command;
        b.sourceId = sourceId_;
        b.imageSets = d.imageSets;
        b.stateImages = d.states;
        b.style = d.style;
        b.parameter = d.parameter;
        ComposeImages(b);
        buttons_.push_back(std::move(b));
    }
}

void CZFToolbar::SortByDesignPosition() {
    if (direction_ == 0) {
        return;
    }
    const bool across = direction_ == 1;
    std::stable_sort(buttons_.begin(), buttons_.end(),
                     [across](const ToolButtonInfo& a, const ToolButtonInfo& b) {
                         return (across ? a.y : a.x) < (across ? b.y : b.x);
                     });
    std::stable_sort(controls_.begin(), controls_.end(),
                     [across](const ToolControlInfo& a, const ToolControlInfo& b) {
                         return (across ? a.rect.top : a.rect.left) <
                                (across ? b.rect.top : b.rect.left);
                     });
    std::stable_sort(images_.begin(), images_.end(),
                     [across](const ToolImageInfo& a, const ToolImageInfo& b) {
                         return (across ? a.y : a.x) < (across ? b.y : b.x);
                     });
}

void CZFToolbar::ComputeGroupOffsets() {
    int groupStart = -1;
    for (int i = 0; i < ButtonCount(); ++i) {
        ToolButtonInfo& b = buttons_[i];
        if ((b.style & ZFTBS_CHECKGROUP) == 0) {
            b.groupOffset = -1;
            continue;
        }
        if ((b.style & ZFTBS_GROUPSTART) != 0 || groupStart < 0) {
            groupStart = i;
        }
        b.groupOffset = i - groupStart;
    }
}

// ---------------------------------------------------------------------------------------------
// Buttons

const ToolButtonInfo* CZFToolbar::Button(int index) const {
    return index >= 0 && index < ButtonCount() ? &buttons_[index] : nullptr;
}

const ToolControlInfo* CZFToolbar::Control(int index) const {
    return index >= 0 && index < ItemCount(kItemControl) ? &controls_[index] : nullptr;
}

int CZFToolbar::CommandToIndex(std::uint32_t command) const {
    for (int i = 0; i < ButtonCount(); ++i) {
        if (buttons_[i].command == command) {
            return i;
        }
    }
    return -1;
}

std::uint32_t CZFToolbar::GetButtonStyle(int index) const {
    const ToolButtonInfo* b = Button(index);
    return b != nullptr ? b->style : 0;
}

std::uint32_t CZFToolbar::GetButtonStyleByCommand(std::uint32_t command) const {
    return GetButtonStyle(CommandToIndex(command));
}

bool CZFToolbar::SetButtonText(int index, const std::string& text) {
    if (Button(index) == nullptr) {
        return false;
    }
    if (buttons_[index].label != text) {
        buttons_[index].label = text;
        if (!hasFonts_ && Exists()) {
            MakeFonts();
        }
        DropCachedDrawing();
    }
    return true;
}

void CZFToolbar::SetButtonHandler(int index, ui::CommandTarget* handler) {
    if (Button(index) != nullptr) {
        buttons_[index].handler = handler;
    }
}

void CZFToolbar::SetButtonSubItems(int index, std::vector<ToolButtonSubItem> subItems) {
    if (Button(index) == nullptr) {
        return;
    }
    buttons_[index].subItems = std::move(subItems);
    ComposeImages(buttons_[index]);
    DropCachedDrawing();
}

bool CZFToolbar::SetCommandValue(std::uint32_t command, std::uint32_t value) {
    bool matched = false;
    for (ToolButtonInfo& b : buttons_) {
        if (b.command == command) {
            b.rightClickCommand = value;
            matched = true;
        }
    }
    return matched;
}

void CZFToolbar::SetButtonDescription(int kind, std::uint32_t command, const std::string& text) {
    const int index = kind == kItemButton ? CommandToIndex(command) : -1;
    if (index >= 0) {
        buttons_[index].description = text;
    }
}

void CZFToolbar::HideCommand(std::uint32_t command) {
    for (ToolButtonInfo& b : buttons_) {
        if (b.command == command) {
            b.style |= ZFTBS_HIDDEN;
        }
    }
}

bool CZFToolbar::SetGroupSelection(std::uint32_t group, std::uint32_t command) {
    bool matched = false;
    for (ToolButtonInfo& b : buttons_) {
        if (b.radioGroup != group || group == 0) {
            continue;
        }
        matched = true;
        if (b.command == command) {
            b.style |= kCheckedLook;
        } else {
            b.style &= ~kCheckedLook;
        }
    }
    if (matched) {
        DropCachedDrawing();
    }
    return matched;
}

void CZFToolbar::AddTrailingButton(std::uint32_t command, std::uint32_t normalImage,
                                   std::uint32_t checkedImage, std::uint32_t disabledImage,
                                   const std::string& text) {
    ToolButtonInfo b;
    b.command = command;
    b.stateImages[4].imageId = normalImage;
    b.stateImages[0].imageId = checkedImage;
    b.stateImages[7].imageId = disabledImage;
    b.label = text;
    ComposeImages(b);
    InsertTrailingButton(std::move(b));
}

void CZFToolbar::AddTrailingButton(std::uint32_t command, std::shared_ptr<const QImage> normal,
                                   const std::string& text) {
    ToolButtonInfo b;
    b.command = command;
    b.label = text;
    if (normal && !normal->isNull()) {
        b.width = normal->width();
        b.height = normal->height();
        b.hitMask = BuildHitMask(*normal);
        b.images[4] = std::move(normal);
    }
    InsertTrailingButton(std::move(b));
}

void CZFToolbar::InsertTrailingButton(ToolButtonInfo b) {
    auto first = std::find_if(buttons_.begin(), buttons_.end(), [](const ToolButtonInfo& t) {
        return (t.style & ZFTBS_TRAILING) != 0;
    });
    b.sourceId = sourceId_;
    b.style = ZFTBS_TRAILING;
    b.modeMask = kAllModes;
    if (first != buttons_.end()) {
        b.x = first->x - 2 - b.width;
        b.y = first->y;
    } else {
        b.x = length_;
        b.y = 1;
    }
    const bool hasText = !b.label.empty();
    const auto at = static_cast<std::size_t>(first - buttons_.begin());
    buttons_.insert(first, std::move(b));
    if (designSaved_) {
        designButtons_.insert(designButtons_.begin() + static_cast<std::ptrdiff_t>(at),
                              {buttons_[at].x, buttons_[at].y});
    }
    ComputeGroupOffsets();
    if (hasText && Exists()) {
        MakeFonts();
    }
    RecalcLayout(false);
    HandleSize();
}

int CZFToolbar::GetButtonSubItemCount(int kind, int index) const {
    const ToolButtonInfo* b = kind == kItemButton ? Button(index) : nullptr;
    return b == nullptr || b->subItems.empty() ? -1 : static_cast<int>(b->subItems.size());
}

std::uint32_t CZFToolbar::GetButtonSubItem(int kind, int index, int n) const {
    const ToolButtonInfo* b = kind == kItemButton ? Button(index) : nullptr;
    if (b == nullptr || n < 0 || n >= static_cast<int>(b->subItems.size())) {
        return 0;
    }
    return b->subItems[n].command;
}

int CZFToolbar::GetItemGroupOffset(int kind, int index) const {
    const ToolButtonInfo* b = kind == kItemButton ? Button(index) : nullptr;
    return b != nullptr ? b->groupOffset : -1;
}

// ---------------------------------------------------------------------------------------------
// Items of every kind

int CZFToolbar::ItemCount(int kind) const {
    switch (kind) {
        case kItemButton:
            return static_cast<int>(buttons_.size());
        case kItemControl:
            return static_cast<int>(controls_.size());
        case kItemImage:
            return static_cast<int>(images_.size());
        default:
            return 0;
    }
}

std::uint32_t CZFToolbar::GetItemCommand(int kind, int index) const {
    if (index < 0 || index >= ItemCount(kind)) {
        return 0;
    }
    return kind == kItemButton    ? buttons_[index].command
           : kind == kItemControl ? controls_[index].id
                                  : images_[index].imageId;
}

std::uint32_t CZFToolbar::GetItemParam(int kind, int index) const {
    if (kind < kItemButton || kind > kItemImage) {
        return 0xFFFFFFFF;
    }
    if (index < 0 || index >= ItemCount(kind)) {
        return 0;
    }
    return kind == kItemButton    ? buttons_[index].parameter
           : kind == kItemControl ? controls_[index].parameter
                                  : images_[index].parameter;
}

bool CZFToolbar::HasItem(int kind, std::uint32_t id) const {
    for (int i = 0; i < ItemCount(kind); ++i) {
        if (GetItemCommand(kind, i) == id) {
            return true;
        }
    }
    return false;
}

bool CZFToolbar::IsItemInMode(int kind, int index, std::uint32_t mode) const {
    if (index < 0 || index >= ItemCount(kind)) {
        return false;
    }
    const std::uint32_t mask = kind == kItemButton    ? buttons_[index].modeMask
                               : kind == kItemControl ? controls_[index].modeMask
                                                      : images_[index].modeMask;
    const bool admitted = (mask & mode) == mode;
    return kind == kItemControl ? admitted && controls_[index].visible : admitted;
}

void CZFToolbar::SetItemParamById(int kind, std::uint32_t id, std::uint32_t oldValue,
                                  std::uint32_t newValue) {
    for (int i = 0; i < ItemCount(kind); ++i) {
        if (GetItemCommand(kind, i) != id) {
            continue;
        }
        std::uint32_t& parameter = kind == kItemButton    ? buttons_[i].parameter
                                   : kind == kItemControl ? controls_[i].parameter
                                                          : images_[i].parameter;
        if (parameter == oldValue) {
            parameter = newValue;
        }
    }
}

bool CZFToolbar::SetItemText(int kind, std::uint32_t id, const std::string& text) {
    if (kind == kItemButton) {
        const int index = CommandToIndex(id);
        return index >= 0 && SetButtonText(index, text);
    }
    if (kind == kItemControl && HasItem(kItemControl, id)) {
        if (ui::Window* control = Child(id)) {
            control->SetText(text);
            return true;
        }
    }
    return false;
}

bool CZFToolbar::DeleteItem(int kind, int index) {
    if (index < 0 || index >= ItemCount(kind)) {
        return false;
    }
    const auto at = static_cast<std::ptrdiff_t>(index);
    if (kind == kItemButton) {
        if (pressed_ == index) {
            ResetPress();
        }
        buttons_.erase(buttons_.begin() + at);
        if (designSaved_ && index < static_cast<int>(designButtons_.size())) {
            designButtons_.erase(designButtons_.begin() + at);
        }
        ComputeGroupOffsets();
    } else if (kind == kItemControl) {
        controls_.erase(controls_.begin() + at);
        if (designSaved_ && index < static_cast<int>(designControls_.size())) {
            designControls_.erase(designControls_.begin() + at);
        }
    } else {
        images_.erase(images_.begin() + at);
        if (designSaved_ && index < static_cast<int>(designImages_.size())) {
            designImages_.erase(designImages_.begin() + at);
        }
    }
    DropCachedDrawing();
    return true;
}

bool CZFToolbar::ShowControl(std::uint32_t id, bool show) {
    for (ToolControlInfo& c : controls_) {
        if (c.id == id) {
            c.visible = show;
        }
    }
    // Only trailing buttons and a wrapping bar are laid out anew; elsewhere a button shows or
    // hides in its own slot, and nothing else on the bar moves.
    bool matchedButton = false;
    bool relayout = false;
    for (ToolButtonInfo& b : buttons_) {
        if (b.command != id) {
            continue;
        }
        matchedButton = true;
        if (show) {
            b.style &= ~ZFTBS_HIDDEN;
        } else {
            b.style |= ZFTBS_HIDDEN;
        }
        relayout = relayout || (b.style & ZFTBS_TRAILING) != 0;
    }
    if (relayout || (matchedButton && IsWrapping())) {
        RecalcLayout(false);
    }
    HandleSize();
    DropCachedDrawing();
    return matchedButton;
}

void CZFToolbar::SetHighlight(int kind, int index, bool on) {
    highlightKind_ = on ? kind : 0;
    highlightIndex_ = on ? index : -1;
    DropCachedDrawing();
}

// ---------------------------------------------------------------------------------------------
// Display modes and messages

bool CZFToolbar::Admits(std::uint32_t modeMask) const {
    return (barFlags_ & kBarFlagAllModes) != 0 || (modeMask & mode_) == mode_;
}

bool CZFToolbar::SetMode(std::uint32_t mode) {
    mode_ = mode;
    if ((barFlags_ & kBarFlagAllModes) != 0) {
        return false;
    }
    backgroundInUse_ = -1;
    for (int i = 0; i < static_cast<int>(backgrounds_.size()); ++i) {
        if ((backgrounds_[i].modeMask & mode) == mode) {
            backgroundInUse_ = i;
            break;
        }
    }
    DropCachedDrawing();
    if (IsWrapping()) {
        scrollX_ = scrollY_ = 0;
        RecalcLayout(true);
    } else {
        RecalcLayout(false);
    }
    HandleSize();
    return backgroundInUse_ >= 0;
}

void CZFToolbar::SetCustomising(bool on) {
    customising_ = on;
    for (ToolControlInfo& c : controls_) {
        ui::Window* control = Child(c.id);
        if (on) {
            const bool shown = control != nullptr && control->IsVisible();
            c.snapshot.reset();
            if (shown) {
                if (CZFWinAppImpl* app = ZFGetApp()) {
                    if (auto image = app->LoadResourceImage(c.id)) {
                        c.snapshot = std::make_shared<const QImage>(std::move(*image));
                    }
                }
            }
            if (control != nullptr) {
                control->Hide();
            }
        } else if (c.snapshot && control != nullptr) {
            control->Show(c.visible);
        }
    }
    if (!controls_.empty()) {
        DropCachedDrawing();
    }
}

std::optional<ui::LResult> CZFToolbar::OnMessage(const ui::Message& message) {
    switch (message.id) {
        case ZF_TBM_QUERYTYPE:
            return kToolbarQueryAnswer;
        case ZF_TBM_SETCUSTOMIZE:
            SetCustomising(message.wParam != 0);
            return 1;
        case ZF_TBM_FLUSHCACHE:
            DropCachedDrawing();
            return 1;
        case ui::kScrollMessage:
            OnVerticalScroll(ui::ScrollRequestOf(message.wParam),
                             ui::ScrollThumbOf(message.wParam));
            return 0;
        case ZF_TBM_SETHOTITEM:
            if (hotItem_ != message.wParam) {
                hotItem_ = static_cast<std::uint32_t>(message.wParam);
                DropCachedDrawing();
            }
            return 1;
        default:
            if (message.id == DrawChildBackgroundMessage()) {
                // wParam 0 only asks whether the bar paints its children's background.
                if (message.wParam != 0 && message.lParam != 0) {
                    PaintChildBackground(*reinterpret_cast<QPainter*>(message.wParam),
                                         *reinterpret_cast<const ui::Rect*>(message.lParam));
                }
                return 1;
            }
            return ui::ControlBar::OnMessage(message);
    }
}

ui::Window* CZFToolbar::GetCommandTarget() {
    ui::Window* parent = Parent();
    if (IsFloating() || (parent != nullptr && parent->Id() == ui::kIdDockBarFloat)) {
        if (CZFMainFrame* frame = ZFFindMainFrame(DockSite())) {
            return frame;
        }
        return DockSite();
    }
    if (auto* dock = dynamic_cast<ui::DockBar*>(parent); dock != nullptr && DockSite() != nullptr) {
        return DockSite();
    }
    return parent;
}

void CZFToolbar::PostCommand(std::uint32_t command) {
    if (ui::Window* target = GetCommandTarget()) {
        ui::PostMessage(target->Ref(), ui::kCommandMessage, command, 0);
    }
}

void CZFToolbar::InvokeButtonHandler(const ToolButtonInfo& button) {
    if (button.handler != nullptr) {
        button.handler->ExecuteCommand(button.command);
        return;
    }
    PostCommand(button.command);
}

}  // namespace framework
