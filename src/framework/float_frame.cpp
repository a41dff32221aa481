#include "framework/float_frame.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "framework/band_record.h"
#include "framework/dialog_container_messages.h"
#include "framework/string_parts.h"
#include "persistence/resource_settings.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

namespace framework {

namespace {

constexpr std::uint32_t kContainerId = 1;
constexpr std::uint32_t kPageButtonImage = 3394;
constexpr std::uint32_t kPageButtonHotImage = 3395;
constexpr std::uint32_t kPageButtonPressedImage = 3396;
// The page button's font: a face name and "points,weight".
constexpr std::uint32_t kPageButtonFontFace = 2193;
constexpr std::uint32_t kPageButtonFontSize = 2192;
constexpr int kPageButtonHeight = 18;
// A frame dragged over a container keeps this far below the mark it shows there.
constexpr int kBelowMark = 2;

// A frame above the parent's window (a tool window that goes with it), or a top-level one.
bool CreateToolWindow(ui::Window& window, ui::Window* parent, const ui::Rect& rect,
                      std::string_view className) {
    if (!window.Create(nullptr, rect, 0, ui::kStylePopup, className)) {
        return false;
    }
    if (parent != nullptr && parent->widget() != nullptr) {
        window.widget()->setParent(parent->widget(), Qt::Tool);
        window.widget()->move(rect.left, rect.top);
        window.widget()->resize(rect.Width(), rect.Height());
    }
    return true;
}

}  // namespace

ui::Rect ClampRectInto(const ui::Rect& rect, const ui::Rect& area) {
    if (area.IsEmpty()) {
        return rect;
    }
    const ui::Size size{std::min(rect.Width(), area.Width()),
                        std::min(rect.Height(), area.Height())};
    const int left = std::clamp(rect.left, area.left, area.right - size.width);
    const int top = std::clamp(rect.top, area.top, area.bottom - size.height);
    return ui::Rect::FromSize({left, top}, size);
}

// ---------------------------------------------------------------------------------------------
// The second frame and the page button

// The frame of the second container, just below its owner frame.
class FloatPageFrame : public ui::Window {
  public:
    explicit FloatPageFrame(CZFDlgContFloatFrmBase& owner) : owner_(owner) {
        for (ui::MessageId id : {LayoutEnabledMessage(), SizeChangedMessage()}) {
            OnMessageId(id, [this](ui::WParam, ui::LParam) -> ui::LResult {
                owner_.SetTimer(CZFDlgContFloatFrmBase::kUpdateTimer,
                                CZFDlgContFloatFrmBase::kUpdateDelayMs);
                return 0;
            });
        }
    }
    ~FloatPageFrame() override { Destroy(); }

  protected:
    bool OnCreate() override {
        return owner_.second_.Create(this,
                                     ClientRect().Inflate(-CZFDlgContFloatFrmBase::kMargin,
                                                          -CZFDlgContFloatFrmBase::kMargin),
                                     ui::kStyleChild | ui::kStyleVisible, kContainerId);
    }
    void OnSize(ui::Size) override {
        if (owner_.second_.Exists()) {
            owner_.second_.Move(ClientRect().Inflate(-CZFDlgContFloatFrmBase::kMargin,
                                                     -CZFDlgContFloatFrmBase::kMargin));
        }
    }
    void OnClose() override { Hide(); }

  private:
    CZFDlgContFloatFrmBase& owner_;
};

// Lists the pages of the second container and opens the one chosen; the text says which page
// is open.
class FloatPageButton : public ui::Window {
  public:
    explicit FloatPageButton(CZFDlgContFloatFrmBase& owner) : owner_(owner) {
        images_[0] = ui::Resources::Get().Image(kPageButtonImage);
        images_[1] = ui::Resources::Get().Image(kPageButtonHotImage);
        images_[2] = ui::Resources::Get().Image(kPageButtonPressedImage);
        font_ = persistence::CreateFontFromResource(kPageButtonFontFace, kPageButtonFontSize);
    }
    ~FloatPageButton() override { Destroy(); }

    // A band dragged over the button would become a page.
    void SetDropHighlight(bool on) {
        if (on != dropHighlight_) {
            dropHighlight_ = on;
            Invalidate();
        }
    }
    const QFont* Font() const { return font_ ? &*font_ : nullptr; }

  protected:
    void OnPaint(QPainter& painter, const ui::Rect&) override {
        const ui::Rect client = ClientRect();
        const bool pressed = pressed_ || dropHighlight_;
        const QImage& image = images_[pressed ? 2 : hot_ ? 1 : 0];
        painter.fillRect(ui::ToQt(client),
                         widget()->palette().color(pressed ? QPalette::Mid : QPalette::Button));
        const int side = std::min(client.Height(), image.isNull() ? 0 : image.height());
        const QRect imageArea(client.left + 1, client.top + (client.Height() - side) / 2, side,
                              side);
        if (!image.isNull()) {
            painter.drawImage(imageArea, image);
        }
        const int shown = owner_.ShownPage();
        std::string text;
        if (shown >= 0) {
            text =
                TextPart(ui::LoadString(owner_.second_.GetBandCaptionIdByIndex(shown, nullptr)), 0);
        }
        if (text.empty()) {
            return;
        }
        painter.setFont(font_ ? *font_ : widget()->font());
        painter.setPen(widget()->palette().color(
            IsEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        const QRect textArea(imageArea.right() + 4, client.top,
                             client.right - imageArea.right() - 6, client.Height());
        painter.drawText(
            textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetrics(painter.font())
                .elidedText(QString::fromStdString(text), Qt::ElideRight, textArea.width()));
    }
    void OnMouseMove(const ui::MouseEvent& e) override {
        const bool hot = ClientRect().Contains(e.pos);
        if (hot != hot_) {
            hot_ = hot;
            Invalidate();
        }
    }
    void OnMouseLeave() override {
        hot_ = false;
        Invalidate();
    }
    void OnMouseDown(const ui::MouseEvent& e) override {
        if (e.button == ui::kLeftButton) {
            pressed_ = true;
            Invalidate();
        }
    }
    void OnMouseUp(const ui::MouseEvent& e) override {
        if (e.button != ui::kLeftButton || !pressed_) {
            return;
        }
        pressed_ = false;
        Invalidate();
        if (ClientRect().Contains(e.pos)) {
            owner_.ChoosePage();
        }
    }

  private:
    CZFDlgContFloatFrmBase& owner_;
    QImage images_[3];
    std::optional<QFont> font_;
    bool hot_ = false;
    bool pressed_ = false;
    bool dropHighlight_ = false;
};

// ---------------------------------------------------------------------------------------------
// The frame

struct CZFDlgContFloatFrmBase::Tracking {
    ui::Point grabOffset;  // pointer minus the frame's top-left corner
    CZFFloatDropTargets* targets = nullptr;
    CZFDialogContainer* marked = nullptr;
    ui::WindowRef markedWindow;
    CZFDlgContFloatFrmBase* pageButtonFrame = nullptr;
    ui::WindowRef pageButtonWindow;
};

CZFDlgContFloatFrmBase::CZFDlgContFloatFrmBase() {
    Commands().OnRange(kFirstPageCommand, kLastPageCommand,
                       [this](ui::CommandId id) { OnPageCommand(id); });
    for (ui::MessageId id : {LayoutEnabledMessage(), SizeChangedMessage()}) {
        OnMessageId(id, [this](ui::WParam, ui::LParam) -> ui::LResult {
            SetTimer(kUpdateTimer, kUpdateDelayMs);
            return 0;
        });
    }
}

CZFDlgContFloatFrmBase::~CZFDlgContFloatFrmBase() {
    tracking_.reset();
    pageButton_.reset();
    second_.Destroy();
    secondFrame_.reset();
    container_.Destroy();
    Destroy();
}

ui::Window* CZFDlgContFloatFrmBase::SecondFrame() const {
    return secondFrame_.get();
}

ui::Window* CZFDlgContFloatFrmBase::PageButton() const {
    return pageButton_.get();
}

bool CZFDlgContFloatFrmBase::CreateContainers(ui::Window* parent) {
    if (!CreateToolWindow(*this, parent, kDefaultRect, "zfDlgContFloatFrame")) {
        return false;
    }
    auto second = std::make_unique<FloatPageFrame>(*this);
    if (!CreateToolWindow(*second, parent, kDefaultRect, "zfDlgContFloatFrame")) {
        Destroy();
        return false;
    }
    auto button = std::make_unique<FloatPageButton>(*this);
    if (!button->Create(this, {}, kPageButtonId, ui::kStyleChild | ui::kStyleVisible)) {
        Destroy();
        return false;
    }
    secondFrame_ = std::move(second);
    pageButton_ = std::move(button);
    pageButton_->Enable(false);
    RecalcLayout();
    return true;
}

bool CZFDlgContFloatFrmBase::OnCreate() {
    const ui::Rect inner = ClientRect().Inflate(-kMargin, -kMargin);
    return container_.Create(this, inner, ui::kStyleChild | ui::kStyleVisible, kContainerId);
}

void CZFDlgContFloatFrmBase::OnSize(ui::Size client) {
    (void)client;
    RecalcLayout();
}

int CZFDlgContFloatFrmBase::PageButtonHeight() const {
    return pageButton_ ? kPageButtonHeight + kMargin : 0;
}

void CZFDlgContFloatFrmBase::RecalcLayout() {
    const ui::Rect client = ClientRect();
    if (container_.Exists()) {
        ui::Rect inner = client.Inflate(-kMargin, -kMargin);
        inner.bottom -= PageButtonHeight();
        container_.Move(inner);
    }
    if (pageButton_ && pageButton_->Exists()) {
        pageButton_->Move({client.left + kMargin, client.bottom - kMargin - kPageButtonHeight,
                           client.right - kMargin, client.bottom - kMargin});
        pageButton_->Enable(second_.GetBandCount() > 0);
        pageButton_->Invalidate();
    }
    if (secondFrame_ && secondFrame_->IsVisible()) {
        const ui::Size wanted{
            std::max(second_.GetPreferredWidth(true) + 2 * kMargin, WindowRect().Width()),
            second_.GetPreferredHeight() + 2 * kMargin};
        const ui::Rect now = secondFrame_->WindowRect();
        if (wanted != now.GetSize()) {
            secondFrame_->Move(ui::Rect::FromSize(now.TopLeft(), wanted));
        }
        second_.RecalcLayout();
    }
}

CZFDialogContainer* CZFDlgContFloatFrmBase::FindContainerOf(BandId id) {
    if (container_.FindBandIndexById(id) >= 0) {
        return &container_;
    }
    return second_.FindBandIndexById(id) >= 0 ? &second_ : nullptr;
}

CZFDialogContainer* CZFDlgContFloatFrmBase::FindContainerHolding(ui::Window* dialog) {
    if (dialog == nullptr) {
        return nullptr;
    }
    if (container_.FindBandIndexByDialog(dialog) >= 0) {
        return &container_;
    }
    return second_.FindBandIndexByDialog(dialog) >= 0 ? &second_ : nullptr;
}

void CZFDlgContFloatFrmBase::ShowFloater(bool show) {
    if (show) {
        ShowNoActivate();
        return;
    }
    Hide();
    if (secondFrame_) {
        secondFrame_->Hide();
    }
}

void CZFDlgContFloatFrmBase::UpdateFrameSize() {
    if (!Exists()) {
        return;
    }
    const ui::Size inner{container_.GetPreferredWidth(true), container_.GetPreferredHeight()};
    const ui::Rect now = WindowRect();
    const ui::Size outer{inner.width + 2 * kMargin,
                         inner.height + 2 * kMargin + PageButtonHeight()};
    if (outer != now.GetSize()) {
        Move(ui::Rect::FromSize(now.TopLeft(), outer));
    }
    RecalcLayout();
}

void CZFDlgContFloatFrmBase::SetTitle(const std::string& title) {
    title_ = title;
    SetText(title);
}

void CZFDlgContFloatFrmBase::OnTimer(std::uint32_t id) {
    if (id != kUpdateTimer) {
        return;
    }
    KillTimer(kUpdateTimer);
    if (second_.GetBandCount() == 0 && secondFrame_) {
        secondFrame_->Hide();
    }
    if (container_.GetBandCount() == 0) {
        ShowFloater(false);
        SetTitle({});
        return;
    }
    UpdateFrameSize();
}

// ---------------------------------------------------------------------------------------------
// Pages of the second container

int CZFDlgContFloatFrmBase::ShownPage() {
    if (!secondFrame_ || !secondFrame_->IsVisible()) {
        return -1;
    }
    for (int i = 0; i < second_.GetBandCount(); ++i) {
        if (!second_.GetBandRecord(i)->hidden) {
            return i;
        }
    }
    return -1;
}

bool CZFDlgContFloatFrmBase::SelectPage(int n) {
    if (n < 0 || n >= second_.GetBandCount()) {
        return false;
    }
    second_.EnableLayout(false);
    for (int i = 0; i < second_.GetBandCount(); ++i) {
        second_.SetBandVisibleByIndex(i, i == n);
    }
    second_.EnableLayout(true);
    second_.ExpandBandByIndex(n, true);
    RecalcLayout();
    return true;
}

void CZFDlgContFloatFrmBase::PlaceBelowOwner() {
    if (!secondFrame_ || !Exists()) {
        return;
    }
    const ui::Rect frame = WindowRect();
    secondFrame_->MoveTo({frame.left, frame.bottom + 2 * kMargin});
    secondFrame_->ShowNoActivate();
}

void CZFDlgContFloatFrmBase::AddPages(std::vector<BandRecord> bands) {
    if (bands.empty()) {
        return;
    }
    second_.AdoptBands(std::move(bands));
    PlaceBelowOwner();
    SelectPage(second_.GetBandCount() - 1);
}

void CZFDlgContFloatFrmBase::ChoosePage() {
    auto menu = std::make_shared<ui::Menu>();
    const int shown = ShownPage();
    const int count = std::min(second_.GetBandCount(),
                               static_cast<int>(kLastPageCommand - kFirstPageCommand) + 1);
    for (int i = 0; i < count; ++i) {
        ui::MenuItem item = ui::MenuItem::Command(
            kFirstPageCommand + static_cast<ui::CommandId>(i),
            TextPart(ui::LoadString(second_.GetBandCaptionIdByIndex(i, nullptr)), 0));
        item.checked = i == shown;
        menu->Append(std::move(item));
    }
    if (count == 0 || !pageButton_) {
        return;
    }
    const ui::Rect button = pageButton_->WindowRect();
    ui::TrackPopupMenu(menu, {button.left, button.bottom}, this, false);
}

void CZFDlgContFloatFrmBase::OnPageCommand(ui::CommandId id) {
    const int page = static_cast<int>(id - kFirstPageCommand);
    if (page < second_.GetBandCount()) {
        PlaceBelowOwner();
        SelectPage(page);
    }
}

ZFFloatFrameState CZFDlgContFloatFrmBase::SaveState() {
    ZFFloatFrameState state;
    state.title = title_;
    state.rect = Exists() ? WindowRect() : ui::Rect{};
    state.firstBandCount = container_.GetBandCount();
    state.secondBandCount = second_.GetBandCount();
    state.firstBandId = state.firstBandCount > 0 ? container_.GetBandRecord(0)->id : 0;
    state.shownPage = ShownPage();
    state.visible = IsVisible();
    state.pageShown = state.shownPage >= 0;
    state.enabled = IsEnabled();
    return state;
}

void CZFDlgContFloatFrmBase::RestoreState(const ZFFloatFrameState& state) {
    if (!Exists()) {
        return;
    }
    SetTitle(state.title);
    if (!state.rect.IsEmpty()) {
        Move(ClampRectInto(state.rect, ui::WorkAreaNearest(state.rect.TopLeft())));
    }
    Enable(state.enabled);
    ShowFloater(state.visible);
    if (state.visible && state.pageShown && SelectPage(state.shownPage)) {
        PlaceBelowOwner();
    }
}

// ---------------------------------------------------------------------------------------------
// Following the pointer

bool CZFDlgContFloatFrmBase::TrackFrom(ui::Point pointer, CZFFloatDropTargets* targets) {
    if (!Exists()) {
        return false;
    }
    tracking_ = std::make_unique<Tracking>();
    tracking_->grabOffset = pointer - WindowRect().TopLeft();
    tracking_->targets = targets;
    SetCapture();
    if (!HasCapture()) {
        tracking_.reset();
        return false;
    }
    FollowPointer(pointer);
    return true;
}

void CZFDlgContFloatFrmBase::ClearDropMark() {
    if (!tracking_) {
        return;
    }
    if (tracking_->marked != nullptr && tracking_->markedWindow) {
        tracking_->marked->Send(DropUnmarkMessage());
    }
    tracking_->marked = nullptr;
    tracking_->markedWindow = {};
    if (tracking_->pageButtonFrame != nullptr && tracking_->pageButtonWindow &&
        tracking_->pageButtonFrame->pageButton_) {
        tracking_->pageButtonFrame->pageButton_->SetDropHighlight(false);
    }
    tracking_->pageButtonFrame = nullptr;
    tracking_->pageButtonWindow = {};
}

void CZFDlgContFloatFrmBase::FollowPointer(ui::Point screen) {
    ui::Point topLeft = screen - tracking_->grabOffset;
    CZFFloatDropTargets* targets = tracking_->targets;
    CZFDialogContainer* target = targets != nullptr ? targets->DropTargetAt(screen, this) : nullptr;
    CZFDlgContFloatFrmBase* pageFrame =
        target == nullptr && targets != nullptr ? targets->PageButtonAt(screen, this) : nullptr;
    if (target != nullptr &&
        target->Send(DropTargetMessage(), 0, reinterpret_cast<ui::LParam>(&container_)) == 0) {
        target = nullptr;
    }
    if (target != tracking_->marked || pageFrame != tracking_->pageButtonFrame) {
        ClearDropMark();
    }
    if (target != nullptr) {
        ui::Rect feedback{screen.x, screen.y, screen.x, screen.y};
        const std::string caption = title_;
        target->Send(DropMarkMessage(), reinterpret_cast<ui::WParam>(&feedback),
                     reinterpret_cast<ui::LParam>(&caption));
        tracking_->marked = target;
        tracking_->markedWindow = target->Ref();
        // The frame keeps clear of the mark, which shows where its bands would go.
        topLeft.y = std::max(topLeft.y, feedback.bottom + kBelowMark);
    } else if (pageFrame != nullptr) {
        pageFrame->pageButton_->SetDropHighlight(true);
        tracking_->pageButtonFrame = pageFrame;
        tracking_->pageButtonWindow = pageFrame->Ref();
        topLeft.y = std::max(topLeft.y, pageFrame->pageButton_->WindowRect().bottom + kBelowMark);
    }
    MoveTo(topLeft);
}

void CZFDlgContFloatFrmBase::EndTracking(ui::Point screen, bool drop) {
    if (!tracking_) {
        return;
    }
    CZFDialogContainer* target = tracking_->markedWindow ? tracking_->marked : nullptr;
    CZFDlgContFloatFrmBase* pageFrame =
        tracking_->pageButtonWindow ? tracking_->pageButtonFrame : nullptr;
    CZFFloatDropTargets* targets = tracking_->targets;
    if (!drop || (target == nullptr && pageFrame == nullptr)) {
        ClearDropMark();
        tracking_.reset();
        if (HasCapture()) {
            ReleaseCapture();
        }
        return;
    }
    if (pageFrame != nullptr) {
        pageFrame->pageButton_->SetDropHighlight(false);
    }
    tracking_.reset();
    if (HasCapture()) {
        ReleaseCapture();
    }
    std::vector<BandRecord> bands;
    container_.TakeAllBands(bands);
    if (target != nullptr) {
        // The target's mark says where they go; dropping takes it away.
        target->DropBands(screen, std::move(bands));
    } else {
        pageFrame->AddPages(std::move(bands));
    }
    ShowFloater(false);
    SetTitle({});
    if (targets != nullptr) {
        targets->AfterFloatDrop();
    }
}

void CZFDlgContFloatFrmBase::OnMouseMove(const ui::MouseEvent& e) {
    if (tracking_) {
        FollowPointer(e.screen);
    }
}

void CZFDlgContFloatFrmBase::OnMouseUp(const ui::MouseEvent& e) {
    if (tracking_ && e.button == ui::kLeftButton) {
        EndTracking(e.screen, true);
    }
}

void CZFDlgContFloatFrmBase::OnCaptureLost(ui::Window* newOwner) {
    (void)newOwner;
    if (tracking_) {
        // Another window took the pointer: the frame stays where it is.
        ClearDropMark();
        tracking_.reset();
    }
}

bool CZFDlgContFloatFrmBase::OnKeyDown(const ui::KeyEvent& e) {
    if (tracking_ && e.key == ui::Key::Escape) {
        EndTracking({}, false);
        return true;
    }
    return ui::Window::OnKeyDown(e);
}

bool CZFDlgContFloatFrame::Create(ui::FrameWindow& parent, CZFMultiDlgContainer* owner,
                                  const ui::Rect& rect, bool show) {
    owner_ = owner;
    if (!CreateContainers(&parent)) {
        return false;
    }
    Move(ClampRectInto(rect, ui::WorkAreaNearest(rect.TopLeft())));
    ShowFloater(show);
    return true;
}

}  // namespace framework
