#include "framework/progress_dialog.h"

#include <QProgressBar>
#include <QWidget>
#include <QWindow>

#include "platform/ui/application.h"
#include "platform/ui/resources.h"

namespace framework {

CZFProgressDialog* CZFProgressDialog::current_ = nullptr;

CZFProgressDialog::CZFProgressDialog(std::uint32_t templateId, std::uint32_t barItemId)
    : CZFDialogImpl(templateId, nullptr, nullptr, 1), barItemId_(barItemId) {}

CZFProgressDialog::~CZFProgressDialog() {
    Finish();
}

QProgressBar* CZFProgressDialog::Bar() const {
    return qobject_cast<QProgressBar*>(ItemWidget(barItemId_));
}

void CZFProgressDialog::SetRange(int low, int high) {
    if (QProgressBar* bar = Bar()) {
        bar->setRange(low & 0xFFFF, high & 0xFFFF);
    }
}

int CZFProgressDialog::Position() const {
    QProgressBar* bar = Bar();
    return bar != nullptr ? bar->value() : -1;
}

bool CZFProgressDialog::PumpMessages() {
    if (!ui::PumpPendingMessages()) {
        if (!cancelled_) {
            // The main loop must still hear that the program is quitting.
            cancelled_ = true;
            ui::PostQuitMessage(0);
        }
        return false;
    }
    return !cancelled_;
}

void CZFProgressDialog::PlaceWindow() {
    CenterWindow(centreOn_);
    if ((dx_ != 0 || dy_ != 0) && widget() != nullptr) {
        widget()->move(widget()->pos() + QPoint(dx_, dy_));
    }
}

bool CZFProgressDialog::Start(ui::Window* centreOn, int dx, int dy, bool hidden) {
    centreOn_ = centreOn;
    dx_ = dx;
    dy_ = dy;
    if (!CreateModeless(nullptr)) {
        return false;
    }
    // The window stays above the one it was started over, which a click (the work holds it)
    // would otherwise raise over Cancel. It has no parent widget: it takes input while that
    // window takes none.
    QWidget* window = widget();
    QWidget* over = centreOn != nullptr && centreOn->widget() != nullptr
                        ? centreOn->widget()->window()
                        : nullptr;
    if (window != nullptr && over != nullptr && over->windowHandle() != nullptr) {
        const bool shown = window->isVisible();
        window->hide();
        window->winId();
        window->windowHandle()->setTransientParent(over->windowHandle());
        if (shown && !hidden) {
            ShowNoActivate();
        }
    }
    if (hidden) {
        Hide();
    }
    PumpMessages();
    SetRange(0, kSteps);
    if (textId_ != 0) {
        SetText(ui::LoadString(textId_));
    }
    if (!hidden) {
        ShowNoActivate();
    }
    PumpMessages();
    return PumpMessages();
}

bool CZFProgressDialog::SetProgress(float fraction) {
    if (fraction > 0.0f && Exists() && !IsVisible()) {
        ShowNoActivate();
    }
    PumpMessages();
    if (QProgressBar* bar = Bar()) {
        bar->setValue(static_cast<int>((scale_ * fraction + offset_) * kSteps));
    }
    return PumpMessages();
}

bool CZFProgressDialog::SetProgressEx(float fraction, int argument) {
    OnProgressArgument(argument);
    return SetProgress(fraction);
}

void CZFProgressDialog::Finish() {
    if (current_ == this) {
        current_ = nullptr;
    }
    Destroy();
}

void CZFProgressDialog::OnCancel() {
    cancelled_ = true;  // the dialog stays until the operation finishes it
}

int CZFProgressDialog::ProgressCallback(float fraction) {
    return current_ != nullptr && current_->SetProgress(fraction) ? 1 : 0;
}

int CZFProgressDialog::ProgressCallbackEx(float fraction, int argument) {
    return current_ != nullptr && current_->SetProgressEx(fraction, argument) ? 1 : 0;
}

CZFProgressDialog::Callback CZFProgressDialog::GetProgressCallback() {
    current_ = this;
    return &ProgressCallback;
}

CZFProgressDialog::CallbackEx CZFProgressDialog::GetProgressCallbackEx() {
    current_ = this;
    return &ProgressCallbackEx;
}

}  // namespace framework
