#include "framework/container_dialog.h"

#include <QApplication>
#include <QIcon>
#include <QPushButton>
#include <QWidget>

#include "framework/app.h"
#include "framework/profile_binary.h"
#include "platform/base/format.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

namespace framework {

namespace {

// Where container dialogs keep their containers' layouts, by help id.
constexpr std::string_view kLayoutSection = "Container Layouts";
// The pages' container: a child that clips its siblings and children.
constexpr std::uint32_t kContainerStyle =
    ui::kStyleChild | ui::kStyleVisible | ui::kStyleClipSiblings | ui::kStyleClipChildren;

}  // namespace

ui::MessageId AdjustContainerMessage() {
    return ui::RegisterMessage("WMZFCD_ADJUST_CONTAINER");
}

CZFContainerDlg::CZFContainerDlg(std::uint32_t templateId, ui::Window* parent, bool tabMode,
                                 std::shared_ptr<CABScopeImpl> dataObject)
    : CZFDialogImpl(templateId, parent, std::move(dataObject), 1),
      container_(tabMode),
      helpId_(templateId) {
    OnMessageId(AdjustContainerMessage(), [this](ui::WParam w, ui::LParam l) -> ui::LResult {
        AdjustContainer(w != 0, l != 0);
        return 0;
    });
    OnMessageId(BandDroppedMessage(), [this](ui::WParam, ui::LParam) -> ui::LResult {
        PostAdjustContainer(true, false);
        return 1;
    });
    OnMessageId(BarStateChangedMessage(), [this](ui::WParam, ui::LParam) -> ui::LResult {
        PostAdjustContainer(true, true);
        return 1;
    });
    OnMessageId(DialogSpecialKeyMessage(), [this](ui::WParam w, ui::LParam) -> ui::LResult {
        return OnPageSpecialKey(static_cast<ui::Key>(w));
    });
}

CZFContainerDlg::~CZFContainerDlg() {
    Destroy();
}

bool CZFContainerDlg::AddPage(ui::Window* page, BandId id, std::uint32_t flags) {
    if (!container_.AddBand(id, page, flags)) {
        return false;
    }
    // A page added once the dialog stands ends (or starts) single-page mode as set-up would.
    if (setUp_) {
        UpdateSinglePageMode();
    }
    return true;
}

CZFDialogImpl* CZFContainerDlg::AddPage(std::unique_ptr<CZFDialogImpl> page) {
    if (!page || !page->CreateChild(&container_)) {
        return nullptr;  // a page whose window cannot be made goes
    }
    CZFDialogImpl* added = page.get();
    if (!container_.InsertBand(0, page->GetTemplateId(), added)) {
        return nullptr;
    }
    ownPages_.push_back(std::move(page));
    if (setUp_) {
        UpdateSinglePageMode();
    }
    return added;
}

void CZFContainerDlg::SetTitleFromResource(std::uint32_t stringId) {
    const std::string text = ui::LoadString(stringId);
    if (text.empty()) {
        return;
    }
    helpId_ = stringId;
    const std::size_t newline = text.find('\n');
    SetText(newline != std::string::npos ? text.substr(newline + 1) : text);
}

CZFDialogContainerCallback* CZFContainerDlg::GetExplorerDropInterface() {
    CZFWinAppImpl* app = ZFGetApp();
    ui::Window* main = app != nullptr ? app->MainWindow() : nullptr;
    if (main == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<CZFDialogContainerCallback*>(
        main->Send(GetExplorerDropInterfaceMessage()));
}

void CZFContainerDlg::RestoreLayout() {
    CZFWinAppImpl* app = ZFGetApp();
    if (app == nullptr) {
        return;
    }
    const std::vector<std::uint8_t> state =
        FromHex(app->GetProfileString(kLayoutSection, base::Format("%x", helpId_)));
    if (!state.empty()) {
        container_.LoadLayoutState(state);
    }
}

void CZFContainerDlg::SaveLayout() {
    CZFWinAppImpl* app = ZFGetApp();
    if (app == nullptr) {
        return;
    }
    std::vector<std::uint8_t> state(container_.GetLayoutStateSize());
    if (container_.SaveLayoutState(state)) {
        app->WriteProfileString(kLayoutSection, base::Format("%x", helpId_), ToHex(state));
    }
}

bool CZFContainerDlg::PostAdjustContainer(bool keepPosition, bool relayout) {
    if (!Exists()) {
        return false;
    }
    Post(AdjustContainerMessage(), keepPosition ? 1 : 0, relayout ? 1 : 0);
    return true;
}

void CZFContainerDlg::UpdateSinglePageMode() {
    const int count = container_.GetBandCount();
    if (count == 0) {
        return;  // nothing to name the dialog after
    }
    const BandRecord* first = container_.GetBandRecord(0);
    if (count == 1 && !first->HasSubBands()) {
        ui::Window* page = first->dialog;
        container_.SetBandFlags(page, kBandSinglePage, kBandSinglePage);
        SetTitleFromResource(BandCaptionStringId(first->id));
        if (page != nullptr && page->Exists()) {
            page->SetFocus();
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        const std::uint32_t flags = container_.GetBandFlagsByIndex(i);
        if ((flags & kBandSinglePage) != 0) {
            container_.SetBandFlagsByIndex(i, flags & ~kBandSinglePage);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Initialisation and layout

bool CZFContainerDlg::OnInitDialog() {
    CZFDialogImpl::OnInitDialog();
    if (widget() != nullptr) {
        const QIcon icon = ui::Resources::Get().Icon(kIconId);
        if (!icon.isNull()) {
            widget()->setWindowIcon(icon);
        }
    }
    if (!container_.Create(this, ClientRect(), kContainerStyle)) {
        return true;
    }
    container_.BringToTop();
    if (CZFDialogContainerCallback* callback = GetExplorerDropInterface()) {
        container_.SetCallback(callback);
    }
    AddPages();
    RestoreLayout();
    CollectButtons();
    UpdateSinglePageMode();
    setUp_ = true;
    const ui::Rect client = ClientRect();
    if (buttonRowHeight_ > 0) {
        container_.Move({buttonMargin_, buttonMargin_, client.Width(),
                         client.Height() - buttonMargin_ - buttonRowHeight_});
    } else {
        container_.Move(client);
    }
    const BandRecord* only = container_.GetBandCount() == 1 ? container_.GetBandRecord(0) : nullptr;
    return only == nullptr || only->HasSubBands();
}

void CZFContainerDlg::CollectButtons() {
    buttons_.clear();
    ui::Rect row;
    for (std::uint32_t id : ItemIds()) {
        if (!IsLayoutButton(id)) {
            continue;
        }
        const ui::Rect r = ItemRect(id);
        if (r.IsEmpty()) {
            continue;
        }
        // The template's default button; Qt moves the mark with the focus, the template not.
        const auto* push = qobject_cast<const QPushButton*>(ItemWidget(id));
        buttons_.push_back({id, r.TopLeft(), push != nullptr && push->isDefault()});
        row = row.Union(r);
    }
    buttonRowHeight_ = row.Height();
    buttonRowWidth_ = row.Width();
    buttonMargin_ = buttons_.empty() ? 0 : ClientRect().bottom - row.bottom;
    for (ButtonRecord& button : buttons_) {
        button.offset = button.offset - row.TopLeft();
    }
}

void CZFContainerDlg::PlaceButtons(ui::Size client) {
    const int left = client.width / 2 - buttonRowWidth_ / 2;
    const int top = client.height - buttonRowHeight_ - buttonMargin_;
    for (const ButtonRecord& button : buttons_) {
        if (QWidget* item = ItemWidget(button.id)) {
            // The template's form keeps the size it was made with; it grows with the dialog,
            // or the buttons moved below its old edge would be cut off.
            if (QWidget* form = item->parentWidget(); form != nullptr && form != widget()) {
                form->resize(form->size().expandedTo({client.width, client.height}));
            }
            item->move(left + button.offset.x, top + button.offset.y);
        }
    }
}

void CZFContainerDlg::OnSize(ui::Size client) {
    CZFDialogImpl::OnSize(client);
    if (!container_.Exists()) {
        return;
    }
    if (buttonRowHeight_ > 0) {
        PlaceButtons(client);
        container_.Move({0, 0, client.width, client.height - 2 * buttonMargin_ - buttonRowHeight_});
    } else {
        container_.Move({0, 0, client.width, client.height});
    }
}

void CZFContainerDlg::AdjustContainer(bool keepPosition, bool relayout) {
    if (!container_.Exists()) {
        return;
    }
    const ui::Rect current = container_.WindowRect();
    const int wantedWidth = container_.GetPreferredWidth(false);
    const int wantedHeight =
        PrefersOwnHeight() ? container_.GetContentHeight() : container_.GetPreferredHeight();
    int dw = wantedWidth - current.Width();
    int dh = wantedHeight - current.Height();
    if (dw < 0 && keepPosition) {
        dw = 0;  // the dialog does not narrow then
    }
    if (dw != 0 || dh != 0) {
        // Never larger than the work area of the monitor the container is on.
        const ui::Rect work = ui::WorkAreaNearest(current.TopLeft());
        const QRect frame = widget()->frameGeometry();
        const int extraWidth = frame.width() - widget()->width();
        const int extraHeight = frame.height() - widget()->height();
        const ui::Rect dialog = ClientRect();
        dw = std::min(dw, work.Width() - extraWidth - dialog.Width());
        dh = std::min(dh, work.Height() - extraHeight - dialog.Height());
    }
    // Never so narrow that the button row is cut off.
    if (buttonRowHeight_ > 0) {
        dw = std::max(dw, buttonRowWidth_ + 2 * buttonMargin_ - ClientRect().Width());
    }
    if (dw == 0 && dh == 0) {
        container_.RecalcLayout();
        return;
    }
    const ui::Rect client = ClientRect();
    const QPoint at = widget()->pos();
    widget()->resize(client.Width() + dw, client.Height() + dh);
    if (!keepPosition) {
        widget()->move(at.x() - dw / 2, at.y() - dh / 2);
        if ((Style() & ui::kStyleChild) == 0) {
            PlaceWindow();
            relayout = false;
        }
    }
    if (relayout) {
        container_.RecalcLayout();
    }
}

// ---------------------------------------------------------------------------------------------
// Closing and keys

void CZFContainerDlg::OnOK() {
    const ui::LResult answer =
        container_.Send(DialogOkToCloseMessage(), 1, reinterpret_cast<ui::LParam>(this));
    if (answer != 0 && answer != 1) {
        return;  // a page said no
    }
    SaveLayout();
    SaveDefaultPosition(ui::kIdOk);
    CZFDialogImpl::OnOK();
}

void CZFContainerDlg::OnCancel() {
    SaveLayout();
    CZFDialogImpl::OnCancel();
}

void CZFContainerDlg::SwitchPage(bool backwards) {
    // The window's own focus, also while another window is active.
    QWidget* focus = widget() != nullptr ? widget()->focusWidget() : nullptr;
    ui::Window* from = focus != nullptr ? ui::Window::FromWidget(focus) : nullptr;
    // A closed page opens: with exclusive expansion only one page is ever open.
    if (!container_.FocusNextBand(from, backwards, true)) {
        SetFocus();
    }
}

bool CZFContainerDlg::PreTranslateKey(const ui::KeyEvent& e, bool down) {
    if (down && e.key == ui::Key::Tab && (e.modifiers & ui::kControlModifier) != 0) {
        SwitchPage((e.modifiers & ui::kShiftModifier) != 0);
        return true;
    }
    return CZFDialogImpl::PreTranslateKey(e, down);
}

ui::LResult CZFContainerDlg::OnPageSpecialKey(ui::Key key) {
    // A page's focused push button keeps Enter: it presses it. Escape it keeps only when it is
    // not its page's default button (one that never takes the default on focus); then nothing
    // happens, taken here so that the dialog's own handling does not cancel either. A focused
    // default button lets Escape cancel the dialog.
    if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget())) {
        if (key == ui::Key::Return) {
            return 0;
        }
        if (key == ui::Key::Escape && !button->isDefault()) {
            return kSpecialKeyDecided;
        }
    }
    if (key == ui::Key::Escape) {
        OnCancel();
        return kSpecialKeyDecided;
    }
    if (key == ui::Key::Return) {
        for (const ButtonRecord& button : buttons_) {
            if (!button.isDefault) {
                continue;
            }
            if (button.id == ui::kIdOk) {
                OnOK();
                return kSpecialKeyDecided;
            }
            if (button.id == ui::kIdCancel) {
                OnCancel();
                return kSpecialKeyDecided;
            }
            // A default button of another kind (a wizard's Next) is not pressed by a page's
            // Enter: the page keeps the key.
            return kSpecialKeyDecided;
        }
        // Without a default button the page keeps the key too; a page has no OK of its own.
        return kSpecialKeyDecided;
    }
    if (key == ui::Key::Tab && ui::IsKeyDown(ui::Key::Control)) {
        SwitchPage(ui::IsKeyDown(ui::Key::Shift));
        return kSpecialKeyDecided;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The temporary container dialog

CTempContainerDlg::CTempContainerDlg(std::uint32_t captionId, std::vector<TempContainerPage> pages,
                                     ui::Window* parent)
    : CZFContainerDlg(kTemplateId, parent), captionId_(captionId), pages_(std::move(pages)) {}

void CTempContainerDlg::AddPages() {
    const std::string caption = ui::LoadString(captionId_);
    if (!caption.empty()) {
        SetText(caption);
    }
    BandId firstId = 0;
    for (const TempContainerPage& page : pages_) {
        if (page.dialog == nullptr) {
            continue;
        }
        if (!page.dialog->Exists() && !page.dialog->CreateChild(&Container())) {
            continue;
        }
        if (page.flag == 0 || firstId == 0) {
            Container().AddBand(captionId_, page.dialog);
            firstId = captionId_;
        } else {
            Container().InsertSubBand(firstId, page.dialog->TemplateId(), page.dialog);
        }
    }
    PostAdjustContainer(false, false);
}

}  // namespace framework
