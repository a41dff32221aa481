#include "framework/controls.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

#include "engine/resources/colour_words.h"
#include "framework/app.h"
#include "framework/custom_colour_dialog.h"
#include "framework/dialog_impl.h"
#include "framework/expression.h"
#include "geometry2d/unit_table.h"
#include "persistence/checkerboard.h"
#include "platform/base/format.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

namespace framework {

namespace {

constexpr std::uint32_t kStrInvalidNumber = 61730;
constexpr int kSliderSteps = 1000;
constexpr int kCheckerCell = 8;
constexpr int kSpinBuddyWidth = 14;
constexpr const char* kSpinBuddyName = "spinBuddy";
constexpr const char* kSpinDirectionProperty = "spinDirection";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

ui::MessageId UpdateDataMessage() {
    return ui::RegisterMessage("ZFWmUpdateData");
}
ui::MessageId SaveOrLoadMessage() {
    return ui::RegisterMessage("ZFWmSaveOrLoad");
}
ui::MessageId WasSubclassedMessage() {
    return ui::RegisterMessage("ZF_WM_WAS_SUBCLASSED");
}
ui::MessageId UpdateDisplayMessage() {
    return ui::RegisterMessage("ZFWmUpdateDisplay");
}
ui::MessageId CheckBoxStatusChangedMessage() {
    return ui::RegisterMessage("ZFCheckBoxStatusChanged");
}
ui::MessageId RadioStatusChangedMessage() {
    return ui::RegisterMessage("ZFRadioStatusChanged");
}
ui::MessageId EditFocusChangedMessage() {
    return ui::RegisterMessage("ZFEditFocusChanged");
}
ui::MessageId ComboBoxChangedMessage() {
    return ui::RegisterMessage("ZFComboBoxChanged");
}
ui::MessageId ComboBoxFocusChangedMessage() {
    return ui::RegisterMessage("ZFComboBoxFocusChanged");
}
ui::MessageId CmdUIMessage() {
    return ui::RegisterMessage("ZFCmdUI");
}

// ---------------------------------------------------------------------------------------------

CZFControl::CZFControl() {
    OnMessageId(UpdateDataMessage(), [this](ui::WParam w, ui::LParam l) -> ui::LResult {
        return UpdateData((w & kUpdateStore) != 0, (w & kUpdateSilent) != 0,
                          reinterpret_cast<CABScopeImpl*>(l))
                   ? 1
                   : 0;
    });
    OnMessageId(SaveOrLoadMessage(), [this](ui::WParam w, ui::LParam l) -> ui::LResult {
        auto* text = reinterpret_cast<std::string*>(l);
        if (text == nullptr) {
            return 0;
        }
        if (w == 1) {
            *text = ValueText();
        } else {
            SetValueText(*text);
        }
        return 1;
    });
}

void CZFControl::NotifyParent(ui::MessageId message, ui::LParam value) {
    if (Parent() != nullptr) {
        const auto self = reinterpret_cast<ui::WParam>(this);
        ui::PostMessage(Parent()->Ref(), message, self, value);
        // Whatever mirrors the dialog's controls refreshes after a change.
        ui::PostMessage(Parent()->Ref(), CmdUIMessage(), self, 0);
    }
}

CZFControl::Loading::Loading(const CZFControl& control)
    : blocker_(control.widget()), quiet_(control.OwningDialog()) {}

ui::Dialog* CZFControl::OwningDialog() const {
    for (QWidget* w = widget() != nullptr ? widget()->parentWidget() : nullptr; w != nullptr;
         w = w->parentWidget()) {
        if (auto* dialog = dynamic_cast<ui::Dialog*>(ui::Window::FromWidget(w))) {
            return dialog;
        }
    }
    return nullptr;
}

void CZFControl::EnableItems(const std::vector<std::uint32_t>& ids, bool enable) const {
    ui::Dialog* dialog = OwningDialog();
    if (dialog == nullptr) {
        return;
    }
    // A framework dialog may lend its items from a host.
    auto* framework = dynamic_cast<CZFDialogBase*>(dialog);
    for (std::uint32_t id : ids) {
        if (framework != nullptr) {
            framework->EnableItem(id, enable);
        } else {
            dialog->EnableItem(id, enable);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Check box and radio button

CZFCheckBox::CZFCheckBox(bool& variable, bool inverted)
    : read_([&variable] { return variable; }),
      write_([&variable](bool on) { variable = on; }),
      inverted_(inverted) {}

CZFCheckBox::CZFCheckBox(std::uint8_t& variable, bool inverted)
    : read_([&variable] { return variable != 0; }),
      write_([&variable](bool on) { variable = on ? 1 : 0; }),
      inverted_(inverted) {}

CZFCheckBox::CZFCheckBox(std::uint32_t& flags, std::uint32_t mask, bool inverted)
    : read_([&flags, mask] { return (flags & mask) != 0; }),
      write_([&flags, mask](bool on) { flags = on ? flags | mask : flags & ~mask; }),
      inverted_(inverted) {}

void CZFCheckBox::OnAttached() {
    if (auto* box = As<QAbstractButton>()) {
        QObject::connect(box, &QAbstractButton::toggled, box, [this](bool on) {
            ApplyDependents();
            NotifyParent(CheckBoxStatusChangedMessage(), on ? 1 : 0);
        });
    }
}

bool CZFCheckBox::Checked() const {
    return read_() != inverted_;
}

void CZFCheckBox::ApplyDependents() const {
    if (auto* box = As<QAbstractButton>(); box != nullptr && !dependents_.empty()) {
        EnableItems(dependents_, box->isChecked());
    }
}

bool CZFCheckBox::UpdateData(bool store, bool, CABScopeImpl*) {
    auto* box = As<QAbstractButton>();
    if (box == nullptr) {
        return true;
    }
    if (store) {
        if (box->isChecked() != Checked()) {
            write_(box->isChecked() != inverted_);
        }
    } else {
        const Loading loading(*this);
        box->setChecked(Checked());
        ApplyDependents();
    }
    return true;
}

std::string CZFCheckBox::ValueText() const {
    auto* box = As<QAbstractButton>();
    return box != nullptr && box->isChecked() != inverted_ ? "1" : "0";
}

void CZFCheckBox::SetValueText(const std::string& text) {
    write_(text == "1");
    UpdateData(false, true, nullptr);
}

CZFRadioBtn::CZFRadioBtn(IntegerRef variable, std::int64_t value)
    : variable_(variable), value_(value) {
    OnMessageId(RadioStatusChangedMessage(), [](ui::WParam, ui::LParam) -> ui::LResult {
        return 1;  // how others recognise a radio button
    });
}

void CZFRadioBtn::SetDependents(std::vector<std::uint32_t> enables,
                                std::vector<std::uint32_t> disables) {
    enables_ = std::move(enables);
    disables_ = std::move(disables);
}

void CZFRadioBtn::OnAttached() {
    if (auto* button = As<QAbstractButton>()) {
        QObject::connect(button, &QAbstractButton::toggled, button, [this](bool on) {
            if (on) {
                ApplyDependents();
                NotifyParent(RadioStatusChangedMessage(), 1);
            }
        });
    }
}

void CZFRadioBtn::ApplyDependents() const {
    if (auto* button = As<QAbstractButton>(); button != nullptr && button->isChecked()) {
        EnableItems(enables_, true);
        EnableItems(disables_, false);
    }
}

bool CZFRadioBtn::UpdateData(bool store, bool, CABScopeImpl*) {
    auto* button = As<QAbstractButton>();
    if (button == nullptr) {
        return true;
    }
    if (store) {
        if (button->isChecked() && variable_.Get() != value_) {
            variable_.Set(value_);
        }
    } else {
        // The button that loses its check to this one reports nothing either: the dialog's
        // changes are quiet, and a radio button tells only of being chosen.
        const Loading loading(*this);
        button->setChecked(variable_.Get() == value_);
        ApplyDependents();
    }
    return true;
}

std::string CZFRadioBtn::ValueText() const {
    auto* button = As<QAbstractButton>();
    return button != nullptr && button->isChecked() ? std::to_string(value_) : std::string();
}

void CZFRadioBtn::SetValueText(const std::string& text) {
    if (text == std::to_string(value_)) {
        variable_.Set(value_);
        UpdateData(false, true, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// String edit

CZFStringEdit::CZFStringEdit(std::string& variable, int maxLength)
    : variable_(variable), maxLength_(maxLength) {}

void CZFStringEdit::OnAttached() {
    if (auto* edit = As<QLineEdit>(); edit != nullptr && maxLength_ > 0) {
        edit->setMaxLength(maxLength_);
    }
}

bool CZFStringEdit::UpdateData(bool store, bool, CABScopeImpl*) {
    auto* edit = As<QLineEdit>();
    if (edit == nullptr) {
        return true;
    }
    if (store) {
        // Untouched, the edit may show less than the variable holds (cut to the edit's length).
        if (!shownText_ || edit->text() != *shownText_) {
            variable_ = edit->text().toStdString();
            shownText_ = edit->text();
        }
    } else {
        const Loading loading(*this);
        edit->setText(Q(variable_));
        shownText_ = edit->text();
    }
    return true;
}

std::string CZFStringEdit::ValueText() const {
    auto* edit = As<QLineEdit>();
    return edit != nullptr ? edit->text().toStdString() : std::string();
}

void CZFStringEdit::SetValueText(const std::string& text) {
    variable_ = text;
    UpdateData(false, true, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Numeric edits

CZFNumberEdit::CZFNumberEdit(Range range, std::uint32_t sliderId, int decimals)
    : range_(range), sliderId_(sliderId), decimals_(decimals) {}

double CZFNumberEdit::Clamp(double value) const {
    if (range_.minimum && value < *range_.minimum) {
        value = *range_.minimum;
    }
    if (range_.maximum && value > *range_.maximum) {
        value = *range_.maximum;
    }
    return value;
}

std::string CZFNumberEdit::Display(double stored) const {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, ToShown(stored),
                                      std::chars_format::fixed, decimals_);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    // Trailing zeros say nothing: "2.500" reads "2.5", "3.000" reads "3".
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') {
            text.pop_back();
        }
        if (!text.empty() && text.back() == '.') {
            text.pop_back();
        }
    }
    if (text == "-0") {
        text = "0";
    }
    return text + Suffix();
}

std::optional<double> CZFNumberEdit::Parse(const std::string& text, CABScopeImpl* scope) const {
    std::string body = text;
    while (!body.empty() && std::isspace(static_cast<unsigned char>(body.back()))) {
        body.pop_back();
    }
    // The unit may be typed after the number as it is shown ("40 %") or without the blank
    // ("40%", "2.5m").
    std::string unit = Suffix();
    unit.erase(0, unit.find_first_not_of(' '));
    if (!unit.empty() && body.size() >= unit.size() &&
        body.compare(body.size() - unit.size(), unit.size(), unit) == 0) {
        body.erase(body.size() - unit.size());
    }
    std::shared_ptr<CABScopeImpl> fallback;
    if (scope == nullptr) {
        if (CZFWinAppImpl* app = ZFGetApp()) {
            fallback = app->GetExpressionEvaluator();
        } else {
            fallback = CABScopeImpl::CreateRootScope();
        }
        scope = fallback.get();
    }
    const auto shown = scope->Evaluate(body);
    if (!shown) {
        return std::nullopt;
    }
    return Clamp(FromShown(*shown));
}

bool CZFNumberEdit::KeepsTypedText() const {
    auto* edit = As<QLineEdit>();
    if (edit == nullptr || !edit->hasFocus() || !edit->isModified()) {
        return false;
    }
    const auto typed = Parse(edit->text().toStdString(), nullptr);
    return typed && Display(*typed) == Display(Get());
}

void CZFNumberEdit::ShowValue() {
    auto* edit = As<QLineEdit>();
    if (edit == nullptr) {
        return;
    }
    const Loading loading(*this);
    MoveSlider(Get());
    if (KeepsTypedText()) {
        shownText_ = edit->text().toStdString();
        return;
    }
    shownText_ = Display(Get());
    // The same text again would lose the cursor and the selection the user made.
    if (edit->text() != Q(*shownText_)) {
        edit->setText(Q(*shownText_));
    }
    edit->setModified(false);
}

bool CZFNumberEdit::UpdateData(bool store, bool silent, CABScopeImpl* scope) {
    auto* edit = As<QLineEdit>();
    if (edit == nullptr) {
        return true;
    }
    if (!store) {
        ShowValue();
        return true;
    }
    const std::string text = edit->text().toStdString();
    if (shownText_ && text == *shownText_) {
        return true;  // untouched: the variable keeps its exact value
    }
    const auto value = Parse(text, scope);
    if (!value) {
        if (!silent) {
            ui::MessageBox(this, kStrInvalidNumber, ui::kMbOk | ui::kMbIconWarning);
            edit->setFocus();
            edit->selectAll();
        }
        return false;
    }
    Set(*value);
    ShowValue();
    return true;
}

std::string CZFNumberEdit::ValueText() const {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, Get());
    return std::string(buffer, result.ec == std::errc() ? result.ptr : buffer);
}

void CZFNumberEdit::SetValueText(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) {
        Set(Clamp(value));
        UpdateData(false, true, nullptr);
    }
}

void CZFNumberEdit::SetRange(Range range) {
    range_ = range;
    Set(Clamp(Get()));
    UpdateData(false, true, nullptr);
}

void CZFNumberEdit::SetValue(double value) {
    Set(Clamp(value));
    UpdateData(false, true, nullptr);
}

QAbstractSlider* CZFNumberEdit::Slider() const {
    if (sliderId_ == 0 || widget() == nullptr || !range_.minimum || !range_.maximum) {
        return nullptr;
    }
    QWidget* top = widget()->window();
    for (auto* slider : top->findChildren<QAbstractSlider*>()) {
        if (slider->property("id").toUInt() == sliderId_) {
            return slider;
        }
    }
    return nullptr;
}

void CZFNumberEdit::MoveSlider(double stored) {
    QAbstractSlider* slider = Slider();
    if (slider == nullptr || movingSlider_ || *range_.maximum <= *range_.minimum) {
        return;
    }
    const double t = (stored - *range_.minimum) / (*range_.maximum - *range_.minimum);
    const QSignalBlocker quiet(slider);
    slider->setValue(static_cast<int>(std::lround(t * kSliderSteps)));
}

void CZFNumberEdit::OnSliderMoved(int position) {
    if (movingSlider_) {
        return;
    }
    const double span = *range_.maximum - *range_.minimum;
    movingSlider_ = true;
    Set(Clamp(*range_.minimum + span * position / kSliderSteps));
    ShowValue();
    movingSlider_ = false;
    // The user moved the value: the dialog hears it as a change of the edit.
    if (ui::Dialog* dialog = OwningDialog()) {
        dialog->ReportControlChanged(Id());
    }
}

void CZFNumberEdit::SetUpdateDelay(int milliseconds, bool on) {
    updateDelayMs_ = on ? std::optional<int>(std::max(0, milliseconds)) : std::nullopt;
    updateTimer_.setSingleShot(true);
    updateTimer_.setInterval(updateDelayMs_.value_or(0));
    if (!on) {
        updateTimer_.stop();
    }
}

bool CZFNumberEdit::UpdateValue() {
    auto* edit = As<QLineEdit>();
    if (edit == nullptr) {
        return false;
    }
    const std::string text = edit->text().toStdString();
    const auto value = Parse(text, nullptr);
    if (!value) {
        return false;
    }
    Set(*value);
    shownText_ = text;  // the user's text stays while they type
    MoveSlider(Get());
    return true;
}

void CZFNumberEdit::OnTextEdited() {
    if (!updateDelayMs_) {
        return;
    }
    if (*updateDelayMs_ == 0) {
        UpdateValue();
    } else {
        updateTimer_.start();
    }
}

void CZFNumberEdit::OnEditingFinished() {
    auto* edit = As<QLineEdit>();
    if (edit != nullptr && edit->isModified()) {
        updateTimer_.stop();
        if (const auto typed = Parse(edit->text().toStdString(), nullptr)) {
            if (updateDelayMs_) {
                UpdateValue();  // the last keys count now, not after the delay
            }
            edit->setModified(false);
            if (Display(*typed) == Display(Get())) {
                ShowValue();  // taken already: the field shows what is stored
            } else {
                // Taken when the dialog stores its values; until then the field shows what the
                // store will make of the text.
                const Loading loading(*this);
                edit->setText(Q(Display(*typed)));
            }
        }
    }
    NotifyParent(EditFocusChangedMessage(), 0);
}

void CZFNumberEdit::OnFocus(bool gained) {
    if (gained) {
        NotifyParent(EditFocusChangedMessage(), 1);
    }
}

void CZFNumberEdit::SetSpinBuddy(bool on) {
    spinBuddy_ = on;
    if (auto* edit = As<QLineEdit>()) {
        if (QWidget* arrows = edit->findChild<QWidget*>(kSpinBuddyName)) {
            arrows->setVisible(on);
            edit->setTextMargins(0, 0, on ? arrows->width() : 0, 0);
        } else if (on) {
            MakeSpinBuddy();
        }
    }
}

void CZFNumberEdit::MakeSpinBuddy() {
    auto* edit = As<QLineEdit>();
    if (edit == nullptr) {
        return;
    }
    // The arrows live inside the field, so they go wherever the field is moved.
    auto* arrows = new QWidget(edit);
    arrows->setObjectName(kSpinBuddyName);
    const int width = kSpinBuddyWidth;
    const int half = std::max(1, edit->height() / 2);
    for (int direction : {1, -1}) {
        auto* arrow = new QToolButton(arrows);
        arrow->setArrowType(direction > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setGeometry(0, direction > 0 ? 0 : half, width, edit->height() - half);
        arrow->setProperty(kSpinDirectionProperty, direction);
        QObject::connect(arrow, &QToolButton::clicked, arrow,
                         [this, direction] { StepBy(direction); });
    }
    arrows->setGeometry(edit->width() - width, 0, width, edit->height());
    edit->setTextMargins(0, 0, width, 0);
    arrows->show();
}

void CZFNumberEdit::StepBy(int direction) {
    const double step = decimals_ >= 1 ? 0.1 : 1.0;
    SetValue(FromShown(ToShown(Get()) + direction * step));
    UpdateValue();
}

void CZFNumberEdit::OnAttached() {
    auto* edit = As<QLineEdit>();
    if (edit != nullptr && spinBuddy_) {
        MakeSpinBuddy();
    }
    if (edit != nullptr) {
        QObject::connect(edit, &QLineEdit::editingFinished, edit, [this] { OnEditingFinished(); });
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this] { OnTextEdited(); });
        QObject::connect(&updateTimer_, &QTimer::timeout, edit, [this] { UpdateValue(); });
    }
    if (QAbstractSlider* slider = Slider()) {
        slider->setRange(0, kSliderSteps);
        slider->setProperty(ui::kReportedByPartnerProperty, Id());
        QObject::connect(slider, &QAbstractSlider::valueChanged, slider,
                         [this](int position) { OnSliderMoved(position); });
        MoveSlider(Get());
    }
}

CZFLongEdit::CZFLongEdit(std::int32_t& variable, Range range, std::uint32_t sliderId)
    : CZFNumberEdit(range, sliderId, 0), variable_(variable) {}

void CZFLongEdit::Set(double value) {
    constexpr double kLowest = -2147483648.0;
    constexpr double kHighest = 2147483647.0;
    variable_ = static_cast<std::int32_t>(std::clamp(std::round(value), kLowest, kHighest));
}

CZFFloatEdit::CZFFloatEdit(float& variable, int decimals, Range range, std::uint32_t sliderId)
    : CZFNumberEdit(range, sliderId, decimals), variable_(variable) {}

CZFDoubleEdit::CZFDoubleEdit(double& variable, int decimals, Range range, std::uint32_t sliderId)
    : CZFNumberEdit(range, sliderId, decimals), variable_(variable) {}

CZFUFloatEdit::CZFUFloatEdit(float& variable, std::uint32_t unitId, Range range,
                             std::uint32_t sliderId)
    : CZFFloatEdit(variable, static_cast<int>(geometry2d::BuildUnitTable(unitId).decimals), range,
                   sliderId),
      unitId_(unitId) {}

void CZFUFloatEdit::SetUnit(std::uint32_t unitId, int decimals) {
    unitId_ = unitId;
    SetDecimals(decimals >= 0 ? decimals
                              : static_cast<int>(geometry2d::BuildUnitTable(unitId).decimals));
    UpdateData(false, true, nullptr);
}

double CZFUFloatEdit::ToShown(double stored) const {
    return geometry2d::FromBaseUnit(stored, unitId_).value_or(stored);
}

double CZFUFloatEdit::FromShown(double shown) const {
    return geometry2d::BuildUnitTable(unitId_).factor != 0 ? geometry2d::ToBaseUnit(shown, unitId_)
                                                           : shown;
}

std::string CZFUFloatEdit::Suffix() const {
    const std::string& text = geometry2d::BuildUnitTable(unitId_).shortText;
    return text.empty() ? text : " " + text;
}

namespace {
constexpr double kFullTurn = 2 * std::numbers::pi;
}

CZFAngleEdit::CZFAngleEdit(float& radians, std::uint32_t sliderId)
    : CZFFloatEdit(radians, 1, {-kFullTurn, kFullTurn}, sliderId) {}

double CZFAngleEdit::ToShown(double stored) const {
    return stored * 180.0 / std::numbers::pi;
}

double CZFAngleEdit::FromShown(double shown) const {
    return shown * std::numbers::pi / 180.0;
}

// ---------------------------------------------------------------------------------------------
// Combo box

CZFComboBox::CZFComboBox(IntegerRef variable) : variable_(variable) {}

void CZFComboBox::AddItem(const std::string& text, std::int64_t data) {
    entries_.emplace_back(text, data);
    if (auto* combo = As<QComboBox>()) {
        const Loading loading(*this);
        combo->addItem(Q(text));
    }
}

void CZFComboBox::ResetContent() {
    entries_.clear();
    pendingSelection_ = -1;
    if (auto* combo = As<QComboBox>()) {
        const Loading loading(*this);
        combo->clear();
    }
}

void CZFComboBox::FillWidget() {
    auto* combo = As<QComboBox>();
    const Loading loading(*this);
    combo->clear();
    for (const auto& entry : entries_) {
        combo->addItem(Q(entry.first));
    }
    combo->setCurrentIndex(pendingSelection_);
}

void CZFComboBox::OnAttached() {
    auto* combo = As<QComboBox>();
    if (combo == nullptr) {
        return;
    }
    FillWidget();
    QObject::connect(combo, &QComboBox::activated, combo,
                     [this](int) { NotifyParent(ComboBoxChangedMessage(), 1); });
}

void CZFComboBox::OnFocus(bool gained) {
    NotifyParent(ComboBoxFocusChangedMessage(), gained ? 1 : 0);
}

void CZFComboBox::SetCurSel(int index) {
    pendingSelection_ = index >= 0 && index < Count() ? index : -1;
    if (auto* combo = As<QComboBox>()) {
        const Loading loading(*this);
        combo->setCurrentIndex(pendingSelection_);
    }
}

int CZFComboBox::GetCurSel() const {
    auto* combo = As<QComboBox>();
    return combo != nullptr ? combo->currentIndex() : pendingSelection_;
}

std::string CZFComboBox::GetItemText(int index) const {
    return index >= 0 && index < Count() ? entries_[static_cast<std::size_t>(index)].first
                                         : std::string();
}

std::optional<std::int64_t> CZFComboBox::GetItemData(int index) const {
    if (index < 0 || index >= Count()) {
        return std::nullopt;
    }
    return entries_[static_cast<std::size_t>(index)].second;
}

int CZFComboBox::FindItemData(std::int64_t data) const {
    for (int i = Count() - 1; i >= 0; --i) {
        if (entries_[static_cast<std::size_t>(i)].second == data) {
            return i;
        }
    }
    return -1;
}

bool CZFComboBox::UpdateData(bool store, bool, CABScopeImpl*) {
    if (store) {
        const std::optional<std::int64_t> chosen = GetItemData(GetCurSel());
        if (!chosen) {
            return AcceptsNoSelection();  // the variable stays as it was
        }
        variable_.Set(*chosen);
        return true;
    }
    SetCurSel(FindItemData(variable_.Get()));
    return true;
}

std::string CZFComboBox::ValueText() const {
    const std::optional<std::int64_t> chosen = GetItemData(GetCurSel());
    return chosen ? std::to_string(*chosen) : std::string();
}

void CZFComboBox::SetValueText(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) {
        variable_.Set(value);
        UpdateData(false, true, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Colour button

CZFColorPickButton::CZFColorPickButton(std::uint32_t& argb, bool withAlpha, Mode mode)
    : argbVariable_(&argb), withAlpha_(withAlpha), mode_(mode) {
    ReadVariable();
}

CZFColorPickButton::CZFColorPickButton(gfx::ColorValue& colour, bool withAlpha, Mode mode)
    : floatVariable_(&colour), withAlpha_(withAlpha), mode_(mode) {
    ReadVariable();
}

void CZFColorPickButton::ReadVariable() {
    if (floatVariable_ != nullptr) {
        const gfx::ColorValue& c = *floatVariable_;
        argb_ = ColorToArgb(c.r, c.g, c.b, c.a);
    } else {
        argb_ = *argbVariable_;
    }
    colour_ = QColor::fromRgba(argb_);
}

void CZFColorPickButton::WriteVariable() {
    if (floatVariable_ != nullptr) {
        const ColourF c = ColorToFloat4(argb_);
        // Without alpha on the button, the variable's own alpha stays exact.
        *floatVariable_ = {c.r, c.g, c.b, withAlpha_ ? c.a : floatVariable_->a};
    } else {
        *argbVariable_ = argb_;
    }
}

void CZFColorPickButton::OnAttached() {
    auto* button = As<QAbstractButton>();
    if (button == nullptr) {
        return;
    }
    QObject::connect(button, &QAbstractButton::clicked, button, [this] { OpenPicker(); });
    ShowColour();
}

void CZFColorPickButton::OpenPicker() {
    if (pickerOpen_) {
        return;
    }
    pickerOpen_ = true;
    if (mode_ == Mode::kPalette) {
        const std::uint32_t before = argb_;
        CZFCustomColorDlg palette(argb_, withAlpha_, Parent());
        const bool picked = palette.DoModal() == ui::kIdOk;
        pickerOpen_ = false;
        if (picked) {
            PickColour(QColor::fromRgba(argb_));
        } else if (argb_ != before) {
            // "More Colours..." changed the colour already and told about it.
            WriteVariable();
            colour_ = QColor::fromRgba(argb_);
            ShowColour();
        }
        return;
    }
    const QColorDialog::ColorDialogOptions options =
        withAlpha_ ? QColorDialog::ShowAlphaChannel : QColorDialog::ColorDialogOptions();
    const QColor picked = QColorDialog::getColor(colour_, widget(), {}, options);
    pickerOpen_ = false;
    if (picked.isValid()) {  // a cancelled dialog keeps the colour and tells nobody
        PickColour(picked);
    }
}

void CZFColorPickButton::PickColour(QColor colour) {
    if (!withAlpha_) {
        colour.setAlpha(qAlpha(argb_));  // a picker without alpha answers opaque colours
    }
    colour_ = colour;
    argb_ = colour.rgba();
    WriteVariable();
    ShowColour();
    ui::Window* to = notify_ ? notify_.get() : Parent();
    if (to != nullptr) {
        to->Send(UpdateDisplayMessage(), reinterpret_cast<ui::WParam>(this), 0);
    }
}

ui::Window* CZFColorPickButton::ZFWndSetValueGetParent(ui::Window* notify) {
    notify_ = notify != nullptr ? notify->Ref() : ui::WindowRef();
    return Parent();
}

void CZFColorPickButton::ShowColour() {
    auto* button = As<QAbstractButton>();
    if (button == nullptr) {
        return;
    }
    const int side = std::max(8, button->fontMetrics().height() - 2);
    QPixmap swatch(side * 2, side);
    swatch.fill(colour_);
    QPainter(&swatch).drawRect(0, 0, side * 2 - 1, side - 1);
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
}

bool CZFColorPickButton::UpdateData(bool store, bool, CABScopeImpl*) {
    // A picked colour is written at once; a store has nothing left to take.
    if (!store) {
        ReadVariable();
        ShowColour();
    }
    return true;
}

std::string CZFColorPickButton::ValueText() const {
    return base::Format("%u", static_cast<std::uint32_t>(colour_.rgba()));
}

void CZFColorPickButton::SetValueText(const std::string& text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) {
        argb_ = value;
        WriteVariable();
        UpdateData(false, true, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Static

void CZFStatic::SetPlainBackground(bool plain) {
    plain_ = plain;
    if (QWidget* w = widget()) {
        w->setAutoFillBackground(plain);
    }
}

// ---------------------------------------------------------------------------------------------
// Button

CZFButton::~CZFButton() {
    autoDelete_ = false;  // being deleted already
    Destroy();
}

void CZFButton::PostNcDestroy() {
    if (autoDelete_) {
        delete this;
    }
}

// ---------------------------------------------------------------------------------------------
// Image button and viewer

void CZFImageButton::LoadImages(const std::uint32_t (&ids)[kStateCount]) {
    for (int i = 0; i < kStateCount; ++i) {
        images_[i] = ids[i] != 0 ? ui::Resources::Get().Image(ids[i]) : QImage();
    }
    ShowImages();
}

void CZFImageButton::SetImages(const QImage (&images)[kStateCount]) {
    for (int i = 0; i < kStateCount; ++i) {
        images_[i] = images[i];
    }
    ShowImages();
}

void CZFImageButton::SizeToImage() {
    auto* button = As<QAbstractButton>();
    if (button == nullptr || images_[0].isNull()) {
        return;
    }
    // The frame the style draws around an icon-only button, measured on the button itself.
    const QString text = button->text();
    button->setText({});
    const QSize hint = button->sizeHint();
    button->setText(text);
    button->resize(hint.expandedTo(images_[0].size()));
}

void CZFImageButton::SetAlternate(bool on) {
    alternate_ = on;
    if (auto* button = As<QAbstractButton>()) {
        button->setCheckable(true);
        button->setChecked(on);
    }
}

void CZFImageButton::ShowImages() {
    auto* button = As<QAbstractButton>();
    if (button == nullptr || images_[0].isNull()) {
        return;
    }
    if (alternate_) {
        button->setCheckable(true);
        button->setChecked(true);
    }
    const auto pick = [&](int i) {
        return QPixmap::fromImage(images_[i].isNull() ? images_[0] : images_[i]);
    };
    QIcon icon;
    icon.addPixmap(pick(0), QIcon::Normal, QIcon::Off);
    icon.addPixmap(pick(1), QIcon::Active, QIcon::Off);
    icon.addPixmap(pick(2), QIcon::Selected, QIcon::Off);
    icon.addPixmap(pick(3), QIcon::Disabled, QIcon::Off);
    icon.addPixmap(pick(4), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(images_[0].size());
}

void CZFImageViewer::SetImage(const QImage& image) {
    image_ = image;
    ShowImage();
}

void CZFImageViewer::OnSize(ui::Size) {
    ShowImage();
}

void CZFImageViewer::ShowImage() {
    auto* label = As<QLabel>();
    if (label == nullptr) {
        return;
    }
    if (image_.isNull()) {
        label->setPixmap({});
        return;
    }
    label->setAlignment(Qt::AlignCenter);
    QSize target = label->size();
    if (!enlargeSmall_) {
        target = target.boundedTo(image_.size());
    }
    QImage shown =
        image_.scaled(target, keepProportions_ ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio,
                      Qt::SmoothTransformation);
    if (checkerBackground_ && shown.hasAlphaChannel()) {
        QImage composed(shown.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&composed);
        persistence::FillCheckerboard(painter, composed.width(), composed.height(), kCheckerCell,
                                      kCheckerCell);
        painter.drawImage(0, 0, shown);
        painter.end();
        shown = composed;
    }
    label->setPixmap(QPixmap::fromImage(shown));
}

void CZFImageViewer::SetCheckerBackground(bool on) {
    checkerBackground_ = on;
    ShowImage();
}

void CZFImageViewer::SetEnlargeSmall(bool on) {
    enlargeSmall_ = on;
    ShowImage();
}

void CZFImageViewer::SetKeepProportions(bool on) {
    keepProportions_ = on;
    ShowImage();
}

}  // namespace framework
