#include "platform/ui/dialog.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QUiLoader>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "platform/ui/errors.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_widget.h"

namespace ui {

namespace {

std::function<int(Dialog&)>& ModalScript() {
    static std::function<int(Dialog&)> script;
    return script;
}

std::optional<std::uint32_t> ControlId(const QObject* o) {
    const QVariant v = o->property("id");
    bool ok = false;
    const uint id = v.toUInt(&ok);
    if (!v.isValid() || !ok) {
        return std::nullopt;
    }
    return id;
}

void DeleteLayouts(QWidget* w) {
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        DeleteLayouts(child);
    }
    delete w->layout();
}

// A template's top widget is a dialog in the designer's eyes. Made as one, it would take Enter
// and Escape for itself and hide under its own window: it is made a plain form instead, and the
// dialog's own widget alone acts as the dialog.
class TemplateLoader : public QUiLoader {
  public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        if (className == QLatin1String("QDialog")) {
            auto* form = new QWidget(parent);
            form->setObjectName(name);
            return form;
        }
        return QUiLoader::createWidget(className, parent, name);
    }
};

}  // namespace

// The dialog's own widget: a QDialog whose Enter and Escape become commands of the dialog. A
// dialog inside another window (a band, a page, a side panel) never ends itself on them: they
// go on to the window that holds it.
class DialogWidget : public QDialog {
  public:
    DialogWidget(Dialog* owner, QWidget* parent, Qt::WindowFlags flags)
        : QDialog(parent, flags), owner_(owner) {}
    ~DialogWidget() override {
        if (Dialog* o = owner_) {
            owner_ = nullptr;
            o->TearDown(false);
        }
    }
    void Disown() { owner_ = nullptr; }

    void accept() override { Command(kIdOk); }
    void reject() override { Command(kIdCancel); }

  protected:
    bool event(QEvent* e) override {
        if (owner_ != nullptr && e->type() != QEvent::Close &&
            TranslateEvent(owner_, this, e, false)) {
            return true;
        }
        return QDialog::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (!isWindow() && (enter || e->key() == Qt::Key_Escape)) {
            e->ignore();
            return;
        }
        if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The default button is this dialog's own, not one of a dialog held inside it.
            for (QPushButton* button : findChildren<QPushButton*>()) {
                if (button->isDefault() && button->isVisible() && HoldingDialog(button) == this) {
                    if (button->isEnabled()) {
                        button->click();
                    }
                    return;
                }
            }
            // Without a default button Enter is the dialog's OK, as the standard dialog handling
            // has it, while the dialog shows an OK item that can be pressed.
            QWidget* ok = owner_ != nullptr ? owner_->ItemWidget(kIdOk) : nullptr;
            if (ok != nullptr && ok->isEnabled() && ok->isVisibleTo(this)) {
                Command(kIdOk);
            }
            return;
        }
        QDialog::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (owner_ != nullptr) {
            owner_->DispatchClose();
        }
    }
    void paintEvent(QPaintEvent* e) override {
        if (owner_ != nullptr) {
            QPainter painter(this);
            owner_->DispatchPaint(painter, FromQt(e->rect()));
        }
    }

  private:
    static const QWidget* HoldingDialog(const QWidget* w) {
        while (w != nullptr && dynamic_cast<const DialogWidget*>(w) == nullptr) {
            w = w->parentWidget();
        }
        return w;
    }
    void Command(int id) {
        if (owner_ != nullptr) {
            owner_->Send(kCommandMessage, static_cast<WParam>(id));
        }
    }
    Dialog* owner_;
};

namespace {

// The templates hold Qt's own widgets only. A loader loads every designer plug-in under the
// library paths when it is made, and the one installed with Qt brings Qt Quick and Qml into
// the process at the first dialog; it is made with no paths to search.
std::unique_ptr<QUiLoader> MakeTemplateLoader() {
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    auto loader = std::make_unique<TemplateLoader>();
    QCoreApplication::setLibraryPaths(libraryPaths);
    return loader;
}

}  // namespace

Dialog::Dialog(std::uint32_t templateId, Window* owner) : templateId_(templateId), owner_(owner) {}

Dialog::~Dialog() {
    items_.clear();
    Destroy();
}

void Dialog::SetModalScript(std::function<int(Dialog&)> script) {
    ModalScript() = std::move(script);
}

QWidget* Dialog::CreateWidget(QWidget* parent) {
    const auto bytes = Resources::Get().Template(templateId_);
    if (!bytes) {
        return nullptr;
    }
    Qt::WindowFlags flags = child_ ? Qt::Widget : Qt::Dialog;
    auto* widget = new DialogWidget(this, parent, flags);
    if (child_) {
        // A dialog widget makes itself a window unless told otherwise.
        widget->setWindowFlags(Qt::Widget);
    }
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<QUiLoader> loader = MakeTemplateLoader();
    QWidget* form = loader->load(&buffer, widget);
    if (form == nullptr) {
        widget->Disown();
        delete widget;
        return nullptr;
    }
    form->setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    widget->setWindowTitle(form->windowTitle());
    form_ = form;
    return widget;
}

bool Dialog::Build(Window* parent, const Rect* rect, std::uint32_t id, bool child) {
    child_ = child;
    result_ = 0;
    quietDepth_ = 0;  // a scope that outlived the last window of this dialog counts no more
    // Without a rectangle the size comes from the template: created empty, then fitted to
    // its layout in OnCreate.
    return Create(parent, rect != nullptr ? *rect : Rect{}, id,
                  child ? std::uint32_t(kStyleChild) : std::uint32_t(kStylePopup));
}

bool Dialog::OnCreate() {
    if (form_ == nullptr) {
        return false;
    }
    QWidget* w = widget();
    // Laying out a child shrinks the form to the child's empty rectangle: its size is taken
    // first.
    const QSize templateSize = form_->size();
    // Laying out gives an empty dialog its minimum size already: whether it was created
    // empty is decided before.
    const bool fitToLayout = ClientRect().IsEmpty();
    if (w->layout() != nullptr) {
        w->layout()->activate();
    }
    if (fitToLayout) {
        w->resize(w->sizeHint().expandedTo(templateSize));
        // The layouts placed the controls at the minimum size; they place them again.
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (c->layout() != nullptr) {
                c->layout()->invalidate();
            }
        }
        if (w->layout() != nullptr) {
            w->layout()->invalidate();
        }
    }
    if (w->layout() != nullptr) {
        w->layout()->activate();
    }
    // The dialog hears the pointer over its own background, as every window does.
    w->setMouseTracking(true);
    form_->setMouseTracking(true);
    // Make every geometry real before the dialog may take the layout away.
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (c->layout() != nullptr) {
            c->layout()->activate();
        }
    }
    if (PlacesControlsItself()) {
        FreezeLayout();
    }
    ConnectControls();
    bool focus = true;
    Guarded("dialog init", [&] { focus = OnInitDialog(); });
    if (focus) {
        for (std::uint32_t item : ItemIds()) {
            QWidget* c = ItemWidget(item);
            if (c != nullptr && c->isEnabled() && c->focusPolicy() != Qt::NoFocus &&
                qobject_cast<QAbstractButton*>(c) == nullptr) {
                c->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    return true;
}

// Keeps each control at the place the layout gave it and lets the dialog move it from there.
void Dialog::FreezeLayout() {
    QWidget* w = widget();
    std::vector<std::pair<QWidget*, QRect>> places;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        places.emplace_back(c, c->geometry());
    }
    DeleteLayouts(w);
    for (auto& [c, r] : places) {
        c->setGeometry(r);
    }
    layoutFrozen_ = true;
}

void Dialog::OnSize(Size client) {
    if (layoutFrozen_ && form_ != nullptr && form_->parentWidget() == widget()) {
        form_->resize(std::max(form_->width(), client.width),
                      std::max(form_->height(), client.height));
    }
}

void Dialog::ConnectControls() {
    WindowRef self = Ref();
    auto changed = [self](std::uint32_t id) {
        return [self, id] {
            if (auto* d = static_cast<Dialog*>(self.get())) {
                d->ReportControlChanged(id);
            }
        };
    };
    for (QWidget* c : form_->findChildren<QWidget*>()) {
        const auto id = ControlId(c);
        if (!id) {
            continue;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            const std::uint32_t command = *id;
            QObject::connect(b, &QAbstractButton::clicked, b, [self, command] {
                if (Window* d = self.get()) {
                    d->Send(kCommandMessage, command);
                }
            });
            if (b->isCheckable()) {
                // Of a group of radio buttons only the one chosen tells of the change.
                QObject::connect(b, &QAbstractButton::toggled, b,
                                 [b, report = changed(*id)](bool on) {
                                     if (on || !b->autoExclusive()) {
                                         report();
                                     }
                                 });
            }
        } else if (auto* e = qobject_cast<QLineEdit*>(c)) {
            QObject::connect(e, &QLineEdit::textEdited, e, changed(*id));
        } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
            QObject::connect(combo, &QComboBox::activated, combo, changed(*id));
        } else if (auto* s = qobject_cast<QAbstractSlider*>(c)) {
            QObject::connect(s, &QAbstractSlider::valueChanged, s, [s, report = changed(*id)] {
                if (!s->property(kReportedByPartnerProperty).isValid()) {
                    report();
                }
            });
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(c)) {
            QObject::connect(p, &QPlainTextEdit::textChanged, p, changed(*id));
        } else if (auto* spin = qobject_cast<QSpinBox*>(c)) {
            QObject::connect(spin, &QSpinBox::valueChanged, spin, changed(*id));
        }
    }
}

void Dialog::ReportControlChanged(std::uint32_t id) {
    if (quietDepth_ == 0) {
        Guarded("control changed", [&] { OnControlChanged(id); });
    }
}

Dialog::QuietChanges::QuietChanges(Dialog* dialog)
    : dialog_(dialog != nullptr ? dialog->Ref() : WindowRef()) {
    if (dialog != nullptr) {
        ++dialog->quietDepth_;
    }
}

Dialog::QuietChanges::~QuietChanges() {
    if (auto* dialog = static_cast<Dialog*>(dialog_.get())) {
        --dialog->quietDepth_;
    }
}

int Dialog::DoModal() {
    if (!Build(nullptr, nullptr, 0, false)) {
        return -1;
    }
    modal_ = true;
    if (owner_ != nullptr && owner_->widget() != nullptr) {
        widget()->setParent(owner_->widget(), widget()->windowFlags());
    }
    PlaceWindow();
    int result = 0;
    if (ModalScript()) {
        const int answer = ModalScript()(*this);
        result = result_ != 0 ? result_ : answer;
    } else if (result_ == 0) {  // a dialog that ended while it initialised never shows
        auto* dialog = static_cast<QDialog*>(widget());
        dialog->setModal(true);
        dialog->exec();
        result = result_ != 0 ? result_ : kIdCancel;
    } else {
        result = result_;
    }
    modal_ = false;
    Destroy();
    return result;
}

bool Dialog::CreateModeless(Window* owner) {
    if (owner != nullptr) {
        owner_ = owner;
    }
    if (!Build(nullptr, nullptr, 0, false)) {
        return false;
    }
    if (owner_ != nullptr && owner_->widget() != nullptr) {
        widget()->setParent(owner_->widget(), widget()->windowFlags());
    }
    PlaceWindow();
    Show();
    return true;
}

bool Dialog::CreateChild(Window* parent, const Rect* rect, std::uint32_t id) {
    if (parent == nullptr) {
        return false;
    }
    if (!Build(parent, rect, id, true)) {
        return false;
    }
    Show();
    return true;
}

void Dialog::EndDialog(int result) {
    result_ = result;
    if (widget() == nullptr) {
        return;
    }
    if (modal_) {
        static_cast<QDialog*>(widget())->done(result);
    } else {
        Hide();
    }
}

bool Dialog::OnCommand(CommandId id) {
    if (ExecuteCommand(id)) {
        return true;
    }
    if (id == static_cast<CommandId>(kIdOk)) {
        OnOK();
        return true;
    }
    if (id == static_cast<CommandId>(kIdCancel)) {
        OnCancel();
        return true;
    }
    return false;
}

QWidget* Dialog::ItemWidget(std::uint32_t id) const {
    if (form_ == nullptr) {
        return nullptr;
    }
    for (QWidget* c : form_->findChildren<QWidget*>()) {
        if (ControlId(c) == id) {
            return c;
        }
    }
    return nullptr;
}

std::vector<std::uint32_t> Dialog::ItemIds() const {
    std::vector<std::uint32_t> ids;
    if (form_ == nullptr) {
        return ids;
    }
    // Tab order: follow the focus chain from the form.
    QWidget* start = form_;
    QWidget* w = start->nextInFocusChain();
    std::vector<QWidget*> seen;
    while (w != nullptr && w != start && std::find(seen.begin(), seen.end(), w) == seen.end()) {
        seen.push_back(w);
        if (form_->isAncestorOf(w)) {
            if (auto id = ControlId(w)) {
                ids.push_back(*id);
            }
        }
        w = w->nextInFocusChain();
    }
    // Controls that take no focus (labels) follow in creation order.
    for (QWidget* c : form_->findChildren<QWidget*>()) {
        if (auto id = ControlId(c); id && std::find(ids.begin(), ids.end(), *id) == ids.end()) {
            ids.push_back(*id);
        }
    }
    return ids;
}

Window* Dialog::GetItem(std::uint32_t id) {
    if (auto it = items_.find(id); it != items_.end() && it->second->Exists()) {
        return it->second.get();
    }
    QWidget* w = ItemWidget(id);
    if (w == nullptr) {
        return nullptr;
    }
    if (Window* existing = Window::FromWidget(w); existing != nullptr && existing->widget() == w) {
        return existing;  // the caller's own window object took the control over
    }
    auto item = std::make_unique<Window>();
    if (!item->Attach(w, id)) {
        return nullptr;
    }
    Window* raw = item.get();
    items_[id] = std::move(item);
    return raw;
}

Rect Dialog::ItemRect(std::uint32_t id) const {
    QWidget* w = ItemWidget(id);
    if (w == nullptr || widget() == nullptr) {
        return {};
    }
    return Rect::FromSize(FromQt(w->mapTo(widget(), QPoint(0, 0))), FromQt(w->size()));
}

void Dialog::SetItemText(std::uint32_t id, std::string_view text) {
    if (Window* item = GetItem(id)) {
        item->SetText(text);
    }
}

std::string Dialog::ItemText(std::uint32_t id) const {
    QWidget* w = ItemWidget(id);
    if (w == nullptr) {
        return {};
    }
    if (Window* existing = Window::FromWidget(w); existing != nullptr && existing->widget() == w) {
        return existing->Text();
    }
    Window probe;
    probe.Attach(w, id);
    std::string text = probe.Text();
    probe.Destroy();
    return text;
}

void Dialog::EnableItem(std::uint32_t id, bool enable) {
    if (QWidget* w = ItemWidget(id)) {
        w->setEnabled(enable);
    }
}

void Dialog::ShowItem(std::uint32_t id, bool show) {
    if (QWidget* w = ItemWidget(id)) {
        w->setVisible(show);
    }
}

void Dialog::CheckItem(std::uint32_t id, bool checked) {
    if (auto* b = qobject_cast<QAbstractButton*>(ItemWidget(id))) {
        b->setChecked(checked);
    }
}

bool Dialog::IsItemChecked(std::uint32_t id) const {
    auto* b = qobject_cast<QAbstractButton*>(ItemWidget(id));
    return b != nullptr && b->isChecked();
}

void Dialog::CenterWindow(Window* over) {
    if (widget() == nullptr || child_) {
        return;
    }
    Rect area;
    if (over != nullptr && over->IsVisible()) {
        area = over->WindowRect();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = FromQt(screen->availableGeometry());
    }
    const Size size = ClientRect().GetSize();
    widget()->move(area.left + (area.Width() - size.width) / 2,
                   area.top + (area.Height() - size.height) / 2);
}

}  // namespace ui
