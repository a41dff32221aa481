#include "converter/application/conversion_progress.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QProgressBar>
#include <QWidget>
#include <functional>
#include <utility>

namespace converter {

namespace {

// The label of the progress template that names the work.
constexpr std::uint32_t kMessageItem = 1001;

// Hears Escape pressed in a window that takes no input and calls the action. The window keeps
// the keys while the progress window shows without being activated, and takes none itself.
class EscapeInWindow : public QObject {
  public:
    EscapeInWindow(QWidget* window, std::function<void()> action)
        : window_(window), action_(std::move(action)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || window_ == nullptr || widget->window() != window_) {
            return false;
        }
        action_();
        return true;
    }

  private:
    QPointer<QWidget> window_;
    std::function<void()> action_;
};

}  // namespace

CConvProgDialog::~CConvProgDialog() {
    escapeInHeldWindow_.reset();
    if (heldWindow_ != nullptr) {
        heldWindow_->setEnabled(true);
    }
}

bool CConvProgDialog::Start(ui::Window* owner, const std::filesystem::path& source,
                            const std::filesystem::path& target) {
    return Start(owner, source.string() + "\n" + target.string());
}

bool CConvProgDialog::Start(ui::Window* owner, const std::string& text) {
    // Shown once it is as large as its text: a window manager applies a later resize only when
    // it answers, and the window would stand clipped until the work next lets it paint.
    if (!CZFProgressDialog::Start(owner, 0, 0, true)) {
        return false;
    }
    if (owner != nullptr && owner->widget() != nullptr && owner->widget()->window()->isEnabled()) {
        heldWindow_ = owner->widget()->window();
        heldWindow_->setEnabled(false);
        escapeInHeldWindow_ =
            std::make_unique<EscapeInWindow>(heldWindow_.data(), [this] { OnCancel(); });
    }
    SetMessage(text);
    ShowNoActivate();
    return PumpMessages();
}

void CConvProgDialog::SetPaths(const std::filesystem::path& source,
                               const std::filesystem::path& target) {
    SetMessage(source.string() + "\n" + target.string());
}

void CConvProgDialog::SetMessage(const std::string& text) {
    SetItemText(kMessageItem, text);
    // A longer text widens the window at once, not only from its next layout.
    if (QWidget* window = widget()) {
        if (window->layout() != nullptr) {
            window->layout()->activate();
        }
        const QSize fitted = window->size().expandedTo(window->sizeHint());
        if (fitted != window->size()) {
            window->resize(fitted);
            PlaceWindow();
        }
    }
}

bool CConvProgDialog::SetSteps(std::uint64_t done, std::uint64_t total) {
    auto* bar = widget() != nullptr ? widget()->findChild<QProgressBar*>() : nullptr;
    if (bar != nullptr) {
        if (total == 0) {
            bar->setRange(0, 0);
            return PumpMessages();
        }
        if (bar->maximum() == 0) {
            SetRange(0, kSteps);
        }
    }
    return SetProgress(static_cast<float>(static_cast<double>(std::min(done, total)) / total));
}

ProgressCallback CConvProgDialog::ConversionCallback() {
    return [this](std::uint64_t done, std::uint64_t total) { return SetSteps(done, total); };
}

}  // namespace converter
