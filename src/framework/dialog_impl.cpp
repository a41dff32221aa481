#include "framework/dialog_impl.h"

#include <QApplication>

#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QWidget>

#include "framework/app.h"
#include "framework/container_dialog.h"
#include "framework/dialog_container_messages.h"
#include "framework/expression.h"
#include "framework/focus_bar_grip.h"
#include "framework/wizard_dialog.h"
#include "platform/base/format.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "platform/ui/screen.h"

namespace framework {

namespace {

// Marks a control deleted at initialisation until Qt has deleted it.
constexpr const char* kDeletedProperty = "deletedOnInit";
constexpr std::string_view kPositionSection = "dlgPosDflt";
constexpr std::string_view kPositionX = "dblClkX";
constexpr std::string_view kPositionY = "dblClkY";
constexpr ui::LResult kOkToClose = 1;
constexpr ui::LResult kNotOkToClose = 2;

}  // namespace

ui::MessageId DialogOkToCloseMessage() {
    return ui::RegisterMessage("ZFWmDlgOkToClose");
}

ui::MessageId IsDialogImplMessage() {
    return ui::RegisterMessage("ZF_WM_ISDIALOGIMPL");
}

ui::MessageId SetTimeoutMessage() {
    return ui::RegisterMessage("ZFWmSetTimeout");
}

ui::MessageId NoDialogSpecialKeyMessage() {
    return ui::RegisterMessage("ZF_WM_NO_DIALOGSPECIALKEY");
}

ui::MessageId DialogSpecialKeyMessage() {
    return ui::RegisterMessage("ZF_WM_DIALOGSPECIALKEY");
}

CZFDialogImpl* ZFGetDialogImpl(ui::Window* window) {
    if (window == nullptr || window->Send(IsDialogImplMessage()) == 0) {
        return nullptr;
    }
    return dynamic_cast<CZFDialogImpl*>(window);
}

// ---------------------------------------------------------------------------------------------
// Items

ui::Window* CZFDialogBase::GetItem(std::uint32_t id) {
    if (itemProvider_ != nullptr) {
        if (ui::Window* lent = itemProvider_->FindItem(id)) {
            return lent;
        }
    }
    return ui::Dialog::GetItem(id);
}

void CZFDialogBase::ShowItem(std::uint32_t id, bool show) {
    if (itemProvider_ != nullptr && itemProvider_->ShowItem(id, show)) {
        return;
    }
    if (ui::Window* item = GetItem(id)) {
        item->Show(show);
    }
}

void CZFDialogBase::EnableItem(std::uint32_t id, bool enable) {
    if (ui::Window* item = GetItem(id)) {
        item->Enable(enable);
    }
}

void CZFDialogBase::SetItemText(std::uint32_t id, std::string_view text) {
    SetWindowTextIfChanged(GetItem(id), text);
}

bool CZFDialogBase::IsDialogVisible() const {
    return itemProvider_ != nullptr ? itemProvider_->IsVisible(*this) : IsVisible();
}

void CZFDialogBase::DestroyItem(std::uint32_t id) {
    if (ui::Window* item = GetItem(id)) {
        item->Destroy();
    }
}

void CZFDialogBase::SetWindowTextIfChanged(ui::Window* window, std::string_view text) {
    if (window == nullptr || !window->Exists() || window->Text() == text) {
        return;
    }
    window->SetText(text);
    if (window->IsVisible()) {
        window->Invalidate();
    }
}

// ---------------------------------------------------------------------------------------------
// Placement

CZFDialogBase::CZFDialogBase(std::uint32_t templateId, ui::Window* owner)
    : ui::Dialog(templateId, owner) {}

bool CZFDialogBase::MoveToPosition(int x, int y, bool clamp) {
    if (!Exists()) {
        return false;
    }
    if ((Style() & ui::kStyleChild) != 0) {
        // A child dialog goes where it is told, in its parent's coordinates.
        MoveTo(Parent() != nullptr ? Parent()->ScreenToClient(ui::Point{x, y}) : ui::Point{x, y});
        return true;
    }
    // Positions of top-level dialogs are those of their outer frame.
    const QRect frame = widget()->frameGeometry();
    if (clamp) {
        const ui::Rect moved{x, y, x + frame.width(), y + frame.height()};
        const ui::Rect clamped = ui::ClampRectToRect(moved, ui::WorkAreaNearest({x, y}));
        x = clamped.left;
        y = clamped.top;
    }
    widget()->move(x, y);
    return true;
}

void CZFDialogBase::PlaceWindow() {
    CZFWinAppImpl* app = ZFGetApp();
    switch (placementMode_) {
        case kPlaceAsTemplate:
            return;
        case kPlaceAtCursor: {
            const QPoint at = QCursor::pos();
            MoveToPosition(at.x(), at.y(), true);
            return;
        }
        case kPlaceAtMainWindow:
            if (app != nullptr && app->MainWindow() != nullptr && app->MainWindow()->Exists()) {
                const ui::Rect main = app->MainWindow()->WindowRect();
                MoveToPosition(main.left, main.top, true);
                return;
            }
            break;
        case kPlaceAtStoredPoint: {
            const int x =
                app != nullptr ? app->GetProfileInt(kPositionSection, kPositionX, -1) : -1;
            const int y =
                app != nullptr ? app->GetProfileInt(kPositionSection, kPositionY, -1) : -1;
            if (x >= 0 && y >= 0) {
                MoveToPosition(x, y, true);
                return;
            }
            break;
        }
        default:
            break;
    }
    CenterWindow(Owner());
}

void CZFDialogBase::SaveDefaultPosition(int reason) {
    (void)reason;  // OK and Cancel store alike
    CZFWinAppImpl* app = ZFGetApp();
    if (placementMode_ != kPlaceAtStoredPoint || app == nullptr || !Exists()) {
        return;
    }
    const QPoint at = widget()->frameGeometry().topLeft();
    app->WriteProfileInt(kPositionSection, kPositionX, at.x());
    app->WriteProfileInt(kPositionSection, kPositionY, at.y());
}

// ---------------------------------------------------------------------------------------------
// Controls

CZFDialogImpl::CZFDialogImpl(std::uint32_t templateId, ui::Window* owner,
                             std::shared_ptr<CABScopeImpl> dataObject, std::uint32_t tileImageId,
                             std::uint32_t bandImageId, std::uint32_t smallBandImageId)
    : CZFDialogBase(templateId, owner), dataObject_(std::move(dataObject)) {
    background_.SetImages(tileImageId, bandImageId, smallBandImageId);
    OnMessageId(DrawChildBackgroundMessage(), [this](ui::WParam w, ui::LParam l) -> ui::LResult {
        auto* painter = reinterpret_cast<QPainter*>(w);
        const auto* screen = reinterpret_cast<const ui::Rect*>(l);
        if (painter != nullptr && screen != nullptr) {
            background_.Draw(*this, *painter, ScreenToClient(*screen));
        }
        return 1;
    });
    if (!dataObject_) {
        if (CZFWinAppImpl* app = ZFGetApp()) {
            dataObject_ = app->GetExpressionEvaluator();
        }
    }
    OnMessageId(BandIsStandardMessage(), [this](ui::WParam w, ui::LParam) -> ui::LResult {
        background_.SetStandardBand(w == 1);
        return 0;
    });
    OnMessageId(UpdateDisplayMessage(), [this](ui::WParam w, ui::LParam l) -> ui::LResult {
        OnUpdateDisplay(w, l);
        return 0;
    });
    OnMessageId(DialogOkToCloseMessage(), [this](ui::WParam, ui::LParam) -> ui::LResult {
        return ValidateControls() ? kOkToClose : kNotOkToClose;
    });
    OnMessageId(IsDialogImplMessage(), [this](ui::WParam, ui::LParam) -> ui::LResult {
        return reinterpret_cast<ui::LResult>(this);
    });
    Commands().On(kIdLoadValues, [this] { LoadControlValues(); });
    Commands().On(kIdSaveValues, [this] { SaveControlValues(); });
    Commands().On(kIdHelp, [this] {
        if (CZFWinAppImpl* app = ZFGetApp()) {
            app->WinHelp(HelpContextId(), 1);
        }
    });
    OnMessageId(DoBigAlternateVersionMessage(), [this](ui::WParam, ui::LParam) -> ui::LResult {
        if (HasBigAlternateVersion() && !IsBigAlternateVersion()) {
            SwitchToBigAlternateVersion();
        }
        return 0;
    });
    ForwardNoticesToGrip();
}

void CZFDialogImpl::ForwardNoticesToGrip() {
    const auto on = [this](ui::MessageId message,
                           ui::LResult (CZFDialogImpl::*handler)(ui::WParam, ui::LParam)) {
        OnMessageId(message, [this, handler](ui::WParam w, ui::LParam l) -> ui::LResult {
            return (this->*handler)(w, l);
        });
    };
    on(EditFocusChangedMessage(), &CZFDialogImpl::OnEditFocusChanged);
    on(CheckBoxStatusChangedMessage(), &CZFDialogImpl::OnCheckBoxStatusChanged);
    on(ComboBoxFocusChangedMessage(), &CZFDialogImpl::OnComboBoxFocusChanged);
    on(ComboBoxChangedMessage(), &CZFDialogImpl::OnComboBoxChanged);
    on(RadioStatusChangedMessage(), &CZFDialogImpl::OnRadioStatusChanged);
    on(CmdUIMessage(), &CZFDialogImpl::OnCmdUI);
    OnMessageId(ScreenPositionChangedMessage(), [this](ui::WParam, ui::LParam) -> ui::LResult {
        if (grip_) {
            grip_->Send(FocusBarGripRealignMessage());
        }
        return 0;
    });
}

namespace {

ui::Window* NoticeControl(ui::WParam w) {
    return reinterpret_cast<CZFControl*>(w);
}

}  // namespace

ui::LResult CZFDialogImpl::OnEditFocusChanged(ui::WParam w, ui::LParam l) {
    return grip_ ? grip_->OnFocusChanged(NoticeControl(w), l != 0) : 0;
}

ui::LResult CZFDialogImpl::OnComboBoxFocusChanged(ui::WParam w, ui::LParam l) {
    return grip_ ? grip_->OnFocusChanged(NoticeControl(w), l != 0) : 0;
}

ui::LResult CZFDialogImpl::OnCheckBoxStatusChanged(ui::WParam w, ui::LParam l) {
    return grip_ ? grip_->OnCheckBoxChanged(NoticeControl(w), static_cast<int>(l)) : 0;
}

ui::LResult CZFDialogImpl::OnComboBoxChanged(ui::WParam w, ui::LParam l) {
    return grip_ ? grip_->OnComboBoxChanged(NoticeControl(w), l != 0) : 0;
}

ui::LResult CZFDialogImpl::OnRadioStatusChanged(ui::WParam w, ui::LParam) {
    return grip_ ? grip_->OnRadioChanged(NoticeControl(w)) : 0;
}

ui::LResult CZFDialogImpl::OnCmdUI(ui::WParam, ui::LParam) {
    return grip_ ? grip_->OnCmdUI() : 0;
}

CZFDialogImpl::~CZFDialogImpl() {
    grip_.reset();
    Destroy();  // the controls let go of their items first
}

CZFCheckBox* CZFDialogImpl::AddCheckBox(std::uint32_t id, bool& variable, bool inverted) {
    return AddControl(std::make_unique<CZFCheckBox>(variable, inverted), id);
}

CZFCheckBox* CZFDialogImpl::AddCheckBox(std::uint32_t id, std::uint8_t& variable, bool inverted) {
    return AddControl(std::make_unique<CZFCheckBox>(variable, inverted), id);
}

CZFCheckBox* CZFDialogImpl::AddCheckBoxEx(std::uint32_t id, std::uint8_t& variable,
                                          std::vector<std::uint32_t> dependents, bool inverted) {
    CZFCheckBox* box = AddCheckBox(id, variable, inverted);
    box->SetDependents(std::move(dependents));
    return box;
}

CZFCheckBox* CZFDialogImpl::AddCheckBoxEx(std::uint32_t id, std::uint32_t& flags,
                                          std::uint32_t mask, std::vector<std::uint32_t> dependents,
                                          bool inverted) {
    CZFCheckBox* box = AddControl(std::make_unique<CZFCheckBox>(flags, mask, inverted), id);
    box->SetDependents(std::move(dependents));
    return box;
}

CZFRadioBtn* CZFDialogImpl::AddRadioButton(std::uint32_t id, IntegerRef variable,
                                           std::int64_t value, std::vector<std::uint32_t> enables,
                                           std::vector<std::uint32_t> disables) {
    CZFRadioBtn* button = AddControl(std::make_unique<CZFRadioBtn>(variable, value), id);
    button->SetDependents(std::move(enables), std::move(disables));
    return button;
}

CZFStringEdit* CZFDialogImpl::AddStringEdit(std::uint32_t id, std::string& variable,
                                            int maxLength) {
    return AddControl(std::make_unique<CZFStringEdit>(variable, maxLength), id);
}

CZFLongEdit* CZFDialogImpl::AddLongEdit(std::uint32_t id, std::int32_t& variable,
                                        CZFNumberEdit::Range range, std::uint32_t sliderId) {
    return AddControl(std::make_unique<CZFLongEdit>(variable, range, sliderId), id);
}

CZFFloatEdit* CZFDialogImpl::AddFloatEdit(std::uint32_t id, float& variable, int decimals,
                                          CZFNumberEdit::Range range, std::uint32_t sliderId) {
    return AddControl(std::make_unique<CZFFloatEdit>(variable, decimals, range, sliderId), id);
}

CZFDoubleEdit* CZFDialogImpl::AddDoubleEdit(std::uint32_t id, double& variable, int decimals,
                                            CZFNumberEdit::Range range, std::uint32_t sliderId) {
    return AddControl(std::make_unique<CZFDoubleEdit>(variable, decimals, range, sliderId), id);
}

CZFUFloatEdit* CZFDialogImpl::AddUnitFloatEdit(std::uint32_t id, float& variable,
                                               std::uint32_t unitId, CZFNumberEdit::Range range,
                                               std::uint32_t sliderId) {
    return AddControl(std::make_unique<CZFUFloatEdit>(variable, unitId, range, sliderId), id);
}

CZFAngleEdit* CZFDialogImpl::AddAngleEdit(std::uint32_t id, float& radians,
                                          std::uint32_t sliderId) {
    return AddControl(std::make_unique<CZFAngleEdit>(radians, sliderId), id);
}

CZFComboBox* CZFDialogImpl::AddComboBox(std::uint32_t id, int& variable) {
    return AddControl(std::make_unique<CZFComboBox>(variable), id);
}

CZFColorPickButton* CZFDialogImpl::AddColorPickButton(std::uint32_t id, std::uint32_t& argb,
                                                      bool withAlpha,
                                                      CZFColorPickButton::Mode mode) {
    return AddControl(std::make_unique<CZFColorPickButton>(argb, withAlpha, mode), id);
}

CZFColorPickButton* CZFDialogImpl::AddColorPickButton(std::uint32_t id, gfx::ColorValue& colour,
                                                      bool withAlpha,
                                                      CZFColorPickButton::Mode mode) {
    return AddControl(std::make_unique<CZFColorPickButton>(colour, withAlpha, mode), id);
}

CZFImageButton* CZFDialogImpl::AddImageButton(
    std::uint32_t id, const std::uint32_t (&images)[CZFImageButton::kStateCount]) {
    CZFImageButton* button = AddControl(std::make_unique<CZFImageButton>(), id);
    button->LoadImages(images);
    return button;
}

CZFImageViewer* CZFDialogImpl::AddImageViewer(std::uint32_t id) {
    return AddControl(std::make_unique<CZFImageViewer>(), id, kNotInProfile);
}

CZFMaterialPickButton* CZFDialogImpl::AddMaterialPickButton(std::uint32_t id,
                                                            std::uint32_t ownerData) {
    CZFMaterialPickButton* button =
        AddControl(std::make_unique<CZFMaterialPickButton>(), id, kNotInProfile);
    button->SetOwnerData(ownerData);
    return button;
}

void CZFDialogImpl::SetInitialControlState(std::uint32_t id, InitialState state) {
    initialStates_.push_back({id, state});
}

void CZFDialogImpl::SetUpControls() {
    if (controlsSetUp_) {
        return;
    }
    CreateControls();
    for (Registered& r : controls_) {
        // A control whose item the template lacks stays without a window and is passed over.
        QWidget* item = ItemWidget(r.id);
        if (item != nullptr && r.control->Attach(item, r.id)) {
            r.control->OnAttached();
            r.control->Send(WasSubclassedMessage());
        }
    }
    for (std::uint32_t id : {kIdLoadValues, kIdSaveValues}) {
        if (ItemWidget(id) != nullptr) {
            const std::string text = ui::LoadString(id);
            SetItemText(id, text.substr(0, text.find('\n')));
        }
    }
    controlsSetUp_ = true;
    CreateFocusBarGrip();
    SubclassStrayStatics();
}

void CZFDialogImpl::CreateFocusBarGrip() {
    // Asked once a run, the first time any dialog gets here.
    static const bool focusBars = ZFIsFeatureAvailable(kCapabilityFocusBar);
    if (focusBars && !grip_ && TemplateId() != 0 && HasFocusBar(TemplateId())) {
        grip_ = std::make_unique<CZFFocusbarGrip>(*this);
    }
}

void CZFDialogImpl::SubclassStrayStatics() {
    if (widget() == nullptr) {
        return;
    }
    // On a plain background of the window colour a static may just as well fill itself.
    const std::optional<QColor> uniform = background_.UniformColour(*this);
    const bool plain = uniform && *uniform == widget()->palette().color(QPalette::Window);
    for (QWidget* w : widget()->findChildren<QWidget*>()) {
        if ((qobject_cast<QLabel*>(w) == nullptr && qobject_cast<QGroupBox*>(w) == nullptr) ||
            ui::Window::FromWidget(w) != this || w->property(kDeletedProperty).toBool()) {
            continue;  // another kind, a control of its own, one of an embedded dialog or gone
        }
        auto label = std::make_unique<CZFStatic>();
        const QVariant id = w->property("id");
        if (label->Attach(w, id.isValid() ? id.toUInt() : 0)) {
            label->SetPlainBackground(plain);
            statics_.push_back(std::move(label));
        }
    }
}

void CZFDialogImpl::SendToControls(ui::WParam wParam, ui::LParam lParam) {
    for (Registered& r : controls_) {
        if (r.control->Exists()) {
            r.control->Send(SetTimeoutMessage(), wParam, lParam);
        }
    }
}

bool CZFDialogImpl::PreTranslateKey(const ui::KeyEvent& e, bool down) {
    if (down && (e.key == ui::Key::Tab || e.key == ui::Key::Return || e.key == ui::Key::Escape)) {
        return HandleDialogSpecialKey(e.key);
    }
    return false;
}

bool CZFDialogImpl::HandleDialogSpecialKey(ui::Key key) {
    const auto code = static_cast<ui::WParam>(key);
    QWidget* focus = QApplication::focusWidget();
    ui::Window* control = focus != nullptr ? ui::Window::FromWidget(focus) : nullptr;
    if (control != nullptr && control != this) {
        std::uint32_t consumed = 1;
        if (control->Send(NoDialogSpecialKeyMessage(), code,
                          reinterpret_cast<ui::LParam>(&consumed)) == kSpecialKeyDecided) {
            return consumed != 0;
        }
    }
    if (IsModal() || (Style() & ui::kStyleChild) == 0) {
        return false;  // the dialog's own handling follows
    }
    ui::Window* parent = Parent();
    return parent != nullptr && parent->Send(DialogSpecialKeyMessage(), code) == kSpecialKeyDecided;
}

bool CZFDialogImpl::ExchangeControlData(bool save, bool silent) {
    if (!Exists()) {
        return true;
    }
    SetUpControls();
    // What loading puts into the controls is no change of the user's.
    std::optional<QuietChanges> quiet;
    if (!save) {
        quiet.emplace(this);
    }
    const ui::WParam flags = (save ? kUpdateStore : 0) | (silent ? kUpdateSilent : 0);
    bool all = true;
    for (Registered& r : controls_) {
        if (!r.control->Exists()) {
            continue;
        }
        const bool accepted = r.control->Send(UpdateDataMessage(), flags,
                                              reinterpret_cast<ui::LParam>(dataObject_.get())) != 0;
        all = all && accepted;
        if (!accepted && save && !silent) {
            break;
        }
    }
    return all;
}

int CZFDialogImpl::GetContentHeight() const {
    std::optional<int> top;
    int bottom = 0;
    for (std::uint32_t id : ItemIds()) {
        const QWidget* item = ItemWidget(id);
        if (item == nullptr || item->isHidden()) {
            continue;
        }
        const ui::Rect r = ItemRect(id);
        top = std::min(top.value_or(r.top), r.top);
        bottom = std::max(bottom, r.bottom);
    }
    if (!top) {
        return Exists() ? WindowRect().Height() : 0;
    }
    return bottom + std::max(0, *top);
}

bool CZFDialogImpl::ValidateControls() {
    SetUpControls();
    for (Registered& r : controls_) {
        if (r.control->Exists() &&
            r.control->Send(UpdateDataMessage(), kUpdateStore,
                            reinterpret_cast<ui::LParam>(dataObject_.get())) == 0) {
            return false;
        }
    }
    return true;
}

std::string CZFDialogImpl::GetValuesSection() const {
    return base::Format("Defaul Dlg Contents %x", TemplateId());
}

bool CZFDialogImpl::ForEachStoredControl(
    const std::function<void(CZFWinAppImpl&, const std::string& section, const std::string& key,
                             CZFControl&)>& visit) {
    CZFWinAppImpl* app = ZFGetApp();
    if (app == nullptr) {
        return false;
    }
    SetUpControls();
    const std::string section = GetValuesSection();
    for (Registered& r : controls_) {
        if ((r.flags & kNotInProfile) == 0 && r.control->Exists()) {
            visit(*app, section, base::Format("CV%x", r.id), *r.control);
        }
    }
    return true;
}

bool CZFDialogImpl::SaveControlValues() {
    return ForEachStoredControl([](CZFWinAppImpl& app, const std::string& section,
                                   const std::string& key, CZFControl& control) {
        std::string text;
        control.Send(SaveOrLoadMessage(), 1, reinterpret_cast<ui::LParam>(&text));
        if (!text.empty()) {  // empty values are not kept
            app.WriteProfileString(section, key, text);
        }
    });
}

bool CZFDialogImpl::LoadControlValues() {
    const bool done = ForEachStoredControl([](CZFWinAppImpl& app, const std::string& section,
                                              const std::string& key, CZFControl& control) {
        std::string text = app.GetProfileString(section, key);
        if (!text.empty()) {
            control.Send(SaveOrLoadMessage(), 0, reinterpret_cast<ui::LParam>(&text));
        }
    });
    if (done) {
        OnUpdateDisplay(0, 0);
    }
    return done;
}

// ---------------------------------------------------------------------------------------------
// Initialisation and closing

ui::Rect CZFDialogImpl::ChildrenBounds() const {
    ui::Rect bounds;
    for (QWidget* child : widget()->findChildren<QWidget*>()) {
        if (child->property("id").isValid()) {
            const QPoint at = child->mapTo(widget(), QPoint(0, 0));
            bounds = bounds.Union(
                ui::Rect::FromSize({at.x(), at.y()}, {child->width(), child->height()}));
        }
    }
    return bounds;
}

void CZFDialogImpl::ApplyInitialStates() {
    const ui::Rect before = ChildrenBounds();
    bool deleted = false;
    for (const InitialRecord& record : initialStates_) {
        QWidget* item = ItemWidget(record.id);
        if (item == nullptr) {
            continue;
        }
        if (item->hasFocus()) {
            item->nextInFocusChain()->setFocus();
        }
        switch (record.state) {
            case kDisable:
                item->setEnabled(false);
                break;
            case kHide:
                item->hide();
                break;
            case kDelete:
                item->hide();
                item->setProperty("id", QVariant());
                item->setProperty(kDeletedProperty, true);
                item->deleteLater();
                deleted = true;
                break;
        }
    }
    if (!deleted) {
        return;
    }
    if (widget()->layout() != nullptr) {
        // A laid-out dialog closes the gap itself; it only has to shrink to its new hint.
        widget()->layout()->activate();
        Resize({ClientRect().Width(), widget()->sizeHint().height()});
        return;
    }
    const ui::Rect after = ChildrenBounds();
    const int dl = after.left - before.left;
    const int dt = after.top - before.top;
    const int dr = after.right - before.right;
    const int db = after.bottom - before.bottom;
    ui::Size size = ClientRect().GetSize();
    size.width -= std::max(0, dl) - std::min(0, dr);
    size.height -= std::max(0, dt) - std::min(0, db);
    if (dl > 0 || dt > 0) {
        for (QWidget* child : widget()->findChildren<QWidget*>()) {
            if (child->property("id").isValid()) {
                child->move(child->pos() - QPoint(std::max(0, dl), std::max(0, dt)));
            }
        }
    }
    // The minimum a deleted layout left behind would keep the old size.
    widget()->setMinimumSize(0, 0);
    Resize(size);
}

void CZFDialogImpl::FitToContents() {
    const ui::Rect bounds = ChildrenBounds();
    const QPoint shift(bounds.left - fitMargin_, bounds.top - fitMargin_);
    if (!shift.isNull()) {
        for (QWidget* child : widget()->findChildren<QWidget*>()) {
            if (child->property("id").isValid()) {
                child->move(child->pos() - shift);
            }
        }
    }
    widget()->setMinimumSize(0, 0);
    Resize({bounds.Width() + 2 * fitMargin_, bounds.Height() + 2 * fitMargin_});
}

bool CZFDialogImpl::OnInitDialog() {
    if (!initialStates_.empty()) {
        ApplyInitialStates();
    }
    if (fitToContents_) {
        FitToContents();
    }
    UpdateData(false);
    return true;
}

void CZFDialogImpl::OnOK() {
    if (VetoCloseButton(ui::kIdOk, ItemWidget(ui::kIdOk) != nullptr ? this : nullptr)) {
        return;
    }
    if (!UpdateData(true)) {
        return;  // the refusing control told the user
    }
    SaveDefaultPosition(ui::kIdOk);
    EndDialog(ui::kIdOk);
}

void CZFDialogImpl::OnPaint(QPainter& painter, const ui::Rect& dirty) {
    if (!dirty.IsEmpty()) {
        background_.Draw(*this, painter, ClientRect());
    }
}

void CZFDialogImpl::OnSize(ui::Size client) {
    ui::Dialog::OnSize(client);
    if (client != paintedSize_) {
        paintedSize_ = client;
        background_.DropCache();
    }
}

void CZFDialogImpl::OnMove(ui::Point topLeft) {
    (void)topLeft;
    if ((Style() & ui::kStyleChild) != 0) {
        background_.DropCache();
    }
}

void CZFDialogImpl::OnCancel() {
    if (VetoCloseButton(ui::kIdCancel, ItemWidget(ui::kIdCancel) != nullptr ? this : nullptr)) {
        return;
    }
    SaveDefaultPosition(ui::kIdCancel);
    EndDialog(ui::kIdCancel);
}

// ---------------------------------------------------------------------------------------------
// Mouse pass-through

void CZFDialogImpl::PassMouseToParent(ui::WParam kind, const ui::MouseEvent& e) {
    if (Parent() == nullptr) {
        return;
    }
    DialogMousePoint point{e.screen.x, e.screen.y, e.buttons};
    Parent()->Send(ParentIsDialogContainerMessage(), kind, reinterpret_cast<ui::LParam>(&point));
}

void CZFDialogImpl::OnMouseMove(const ui::MouseEvent& e) {
    PassMouseToParent(kPassMouseMove, e);
}

void CZFDialogImpl::OnMouseDown(const ui::MouseEvent& e) {
    if (e.button == ui::kLeftButton && ChildFromPoint(e.pos, true, true) == this) {
        PassMouseToParent(kPassButtonDown, e);
    }
}

void CZFDialogImpl::OnMouseUp(const ui::MouseEvent& e) {
    if (e.button == ui::kLeftButton && ChildFromPoint(e.pos, true, false) == this) {
        PassMouseToParent(kPassButtonUp, e);
    }
}

void CZFDialogImpl::OnSetCursor(ui::Point client) {
    (void)client;
    if (Parent() != nullptr && (Style() & ui::kStyleChild) != 0) {
        DialogMousePoint none;
        Parent()->Send(ParentIsDialogContainerMessage(), kPassSetCursor,
                       reinterpret_cast<ui::LParam>(&none));
    }
}

// ---------------------------------------------------------------------------------------------
// As a wizard's page

bool CZFDialogImpl::OnControlCommand(std::uint32_t id, bool* enabled, bool* shown) {
    switch (id) {
        case CZFWizardDlg::kIdDontShowAgain:
        case CZFWizardDlg::kIdBack:
        case CZFWizardDlg::kIdNext:
            *enabled = true;
            *shown = true;
            return true;
        case CZFWizardDlg::kIdFinish:
            *enabled = ExchangeControlData(true, true);
            *shown = true;
            return true;
        default:
            return false;
    }
}

void CZFDialogImpl::NotifyWizardUpdate(bool updateTitle) {
    for (ui::Window* w = Parent(); w != nullptr; w = w->Parent()) {
        w->Post(UpdateWizardMessage(), updateTitle ? 1 : 0, 0);
        if (w != Parent()) {
            break;  // the parent and the parent's parent
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The big alternate version

void CZFDialogImpl::SwitchToBigAlternateVersion() {
    std::unique_ptr<CZFDialogImpl> big = CreateBigAlternateVersion(true);
    if (!big) {
        return;
    }
    big->SetBigAlternateVersion(true);
    ui::Window* parent = Parent();
    const auto self = reinterpret_cast<ui::LParam>(static_cast<ui::Window*>(this));
    const auto captionId =
        parent != nullptr
            ? static_cast<std::uint32_t>(parent->Send(SetBandVisibleMessage(), 0, self))
            : 0;
    {
        CTempContainerDlg host(captionId, {{big.get(), 0}}, parent);
        host.DoModal();
        // The copy goes before its host, whose container held it.
        host.Container().RemoveBand(big.get());
        big.reset();
    }
    if (parent != nullptr) {
        parent->Send(SetBandVisibleMessage(), 1, self);
    }
    ExchangeControlData(false, true);
}

}  // namespace framework
