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
#include <charconv>
#include <cmath>
#include <numbers>

#include "framework/app.h"
#include "framework/custom_colour_dialog.h"
#include "framework/expression.h"
#include "geometry2d/unit_table.h"
#include "platform/base/format.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"

namespace framework {

namespace {

constexpr std::uint32_t kStrInvalidNumber = 61730;
constexpr int kSliderSteps = 1000;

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
        ui::PostMessage(Parent()->Ref(), message, reinterpret_cast<ui::WParam>(this), value);
    }
}

// ---------------------------------------------------------------------------------------------
// Check box and radio button

CZFCheckBox::CZFCheckBox(bool& variable, bool inverted)
    : variable_(variable), inverted_(inverted) {}

void CZFCheckBox::OnAttached() {
    if (auto* box = As<QAbstractButton>()) {
        QObject::connect(box, &QAbstractButton::toggled, box, [this](bool on) {
            NotifyParent(CheckBoxStatusChangedMessage(), on ? 1 : 0);
        });
    }
}

bool CZFCheckBox::UpdateData(bool store, bool, CABScopeImpl*) {
    auto* box = As<QAbstractButton>();
    if (box == nullptr) {
        return true;
    }
    if (store) {
        variable_ = box->isChecked() != inverted_;
    } else {
        box->setChecked(variable_ != inverted_);
    }
    return true;
}

std::string CZFCheckBox::ValueText() const {
    auto* box = As<QAbstractButton>();
    return box != nullptr && box->isChecked() != inverted_ ? "1" : "0";
}

void CZFCheckBox::SetValueText(const std::string& text) {
    variable_ = text == "1";
    UpdateData(false, true, nullptr);
}

CZFRadioBtn::CZFRadioBtn(int& variable, int value) : variable_(variable), value_(value) {
    OnMessageId(RadioStatusChangedMessage(), [](ui::WParam, ui::LParam) -> ui::LResult {
        return 1;  // how others recognise a radio button
    });
}

void CZFRadioBtn::OnAttached() {
    if (auto* button = As<QAbstractButton>()) {
        QObject::connect(button, &QAbstractButton::toggled, button, [this](bool on) {
            if (on) {
                NotifyParent(RadioStatusChangedMessage(), 1);
            }
        });
    }
}

bool CZFRadioBtn::UpdateData(bool store, bool, CABScopeImpl*) {
    auto* button = As<QAbstractButton>();
    if (button == nullptr) {
        return true;
    }
    if (store) {
        if (button->isChecked()) {
            variable_ = value_;
        }
    } else {
        button->setChecked(variable_ == value_);
    }
    return true;
}

std::string CZFRadioBtn::ValueText() const {
    auto* button = As<QAbstractButton>();
    return button != nullptr && button->isChecked() ? std::to_string(value_) : std::string();
}

void CZFRadioBtn::SetValueText(const std::string& text) {
    if (text == std::to_string(value_)) {
        variable_ = value_;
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
        variable_ = edit->text().toStdString();
    } else {
        edit->setText(Q(variable_));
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
    const std::string suffix = Suffix();
    if (!suffix.empty() && body.size() >= suffix.size() &&
        body.compare(body.size() - suffix.size(), suffix.size(), suffix) == 0) {
        body.erase(body.size() - suffix.size());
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

bool CZFNumberEdit::UpdateData(bool store, bool silent, CABScopeImpl* scope) {
    auto* edit = As<QLineEdit>();
    if (edit == nullptr) {
        return true;
    }
    if (!store) {
        edit->setText(Q(Display(Get())));
        MoveSlider(Get());
        return true;
    }
    const auto value = Parse(edit->text().toStdString(), scope);
    if (!value) {
        if (!silent) {
            ui::MessageBox(this, kStrInvalidNumber, ui::kMbOk | ui::kMbIconWarning);
            edit->setFocus();
            edit->selectAll();
        }
        return false;
    }
    Set(*value);
    edit->setText(Q(Display(Get())));
    MoveSlider(Get());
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
    movingSlider_ = true;
    slider->setValue(static_cast<int>(std::lround(t * kSliderSteps)));
    movingSlider_ = false;
}

void CZFNumberEdit::OnAttached() {
    auto* edit = As<QLineEdit>();
    if (edit != nullptr) {
        QObject::connect(edit, &QLineEdit::editingFinished, edit,
                         [this] { NotifyParent(EditFocusChangedMessage(), 0); });
    }
    if (QAbstractSlider* slider = Slider()) {
        slider->setRange(0, kSliderSteps);
        QObject::connect(slider, &QAbstractSlider::valueChanged, slider, [this](int position) {
            if (movingSlider_) {
                return;
            }
            const double span = *range_.maximum - *range_.minimum;
            movingSlider_ = true;
            Set(Clamp(*range_.minimum + span * position / kSliderSteps));
            if (auto* e = As<QLineEdit>()) {
                e->setText(Q(Display(Get())));
            }
            movingSlider_ = false;
        });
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

CZFComboBox::CZFComboBox(int& variable) : variable_(variable) {}

void CZFComboBox::AddItem(const std::string& text, int data) {
    entries_.emplace_back(text, data);
    if (auto* combo = As<QComboBox>()) {
        combo->addItem(Q(text), data);
    }
}

void CZFComboBox::Fill() {
    auto* combo = As<QComboBox>();
    combo->clear();
    for (const auto& [text, data] : entries_) {
        combo->addItem(Q(text), data);
    }
}

void CZFComboBox::OnAttached() {
    auto* combo = As<QComboBox>();
    if (combo == nullptr) {
        return;
    }
    if (!entries_.empty()) {
        Fill();
    }
    if (pendingSelection_ >= 0) {
        combo->setCurrentIndex(pendingSelection_);
    }
    QObject::connect(combo, &QComboBox::activated, combo,
                     [this](int) { NotifyParent(ComboBoxChangedMessage(), 1); });
}

void CZFComboBox::SetCurSel(int index) {
    pendingSelection_ = index >= 0 && index < Count() ? index : -1;
    if (auto* combo = As<QComboBox>()) {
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

int CZFComboBox::FindItemData(int data) const {
    for (int i = Count() - 1; i >= 0; --i) {
        if (entries_[static_cast<std::size_t>(i)].second == data) {
            return i;
        }
    }
    return -1;
}

bool CZFComboBox::UpdateData(bool store, bool, CABScopeImpl*) {
    auto* combo = As<QComboBox>();
    if (combo == nullptr) {
        return true;
    }
    if (store) {
        variable_ = combo->currentIndex() >= 0 ? combo->currentData().toInt() : -1;
    } else {
        combo->setCurrentIndex(combo->findData(variable_));
    }
    return true;
}

std::string CZFComboBox::ValueText() const {
    auto* combo = As<QComboBox>();
    return combo != nullptr && combo->currentIndex() >= 0
               ? std::to_string(combo->currentData().toInt())
               : std::string();
}

void CZFComboBox::SetValueText(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) {
        variable_ = value;
        UpdateData(false, true, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Colour button

CZFColorPickButton::CZFColorPickButton(std::uint32_t& argb, bool withAlpha, Mode mode)
    : variable_(argb), withAlpha_(withAlpha), mode_(mode), colour_(QColor::fromRgba(argb)) {}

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
        CZFCustomColorDlg palette(variable_, withAlpha_, Parent());
        const bool picked = palette.DoModal() == ui::kIdOk;
        pickerOpen_ = false;
        if (picked) {
            PickColour(QColor::fromRgba(variable_));
        } else {
            // "More Colours..." may have changed the colour already and told about it.
            UpdateData(false, true, nullptr);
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
    colour_ = colour;
    variable_ = colour.rgba();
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
    if (store) {
        variable_ = colour_.rgba();
    } else {
        colour_ = QColor::fromRgba(variable_);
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
        variable_ = value;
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
    label->setPixmap(QPixmap::fromImage(
        image_.scaled(target, keepProportions_ ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio,
                      Qt::SmoothTransformation)));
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
