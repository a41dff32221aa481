#include "converter/document/reading_progress.h"

#include <QApplication>
#include <QProgressDialog>
#include <algorithm>

#include "platform/base/format.h"
#include "platform/ui/application.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

// Reads that end sooner show no dialog, so that opening a small file does not flash one.
constexpr auto kQuietTime = std::chrono::milliseconds(300);
constexpr int kSteps = 1000;

}  // namespace

// The dialog names the file by its name alone: a long folder would stretch it across the screen.
ReadingProgress::ReadingProgress(const std::filesystem::path& path)
    : text_(base::Format(ui::LoadString(res::str::ConvReadingFile), path.filename().string())),
      title_(path.filename().string()),
      start_(std::chrono::steady_clock::now()) {}

ReadingProgress::~ReadingProgress() = default;

mesh::ChildWaitHook ReadingProgress::Hook() {
    return [this] { return KeepWaiting(0, 0); };
}

ProgressCallback ReadingProgress::Steps() {
    return [this](std::uint64_t done, std::uint64_t total) { return KeepWaiting(done, total); };
}

bool ReadingProgress::KeepWaiting(std::uint64_t done, std::uint64_t total) {
    if (cancelled_) {
        return false;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return true;  // no window to keep painting
    }
    if (dialog_ == nullptr && std::chrono::steady_clock::now() - start_ < kQuietTime) {
        // Paint, but take no input yet: nothing may start another command while this one waits.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    }
    if (dialog_ == nullptr) {
        // A window of its own: the window active now may be a closing file prompt, which would
        // take a child dialog with it.
        dialog_ = std::make_unique<QProgressDialog>(
            QString::fromStdString(text_),
            QString::fromStdString(ui::LoadString(res::str::ConvProgressCancel)), 0, 0);
        dialog_->setWindowTitle(QString::fromStdString(title_));
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoReset(false);
        dialog_->setAutoClose(false);
        dialog_->show();
    }
    if (total == 0) {
        dialog_->setRange(0, 0);
    } else {
        dialog_->setRange(0, kSteps);
        dialog_->setValue(static_cast<int>(std::min(done, total) * kSteps / total));
    }
    // The dialog is modal: only its Cancel takes input while the read goes on.
    cancelled_ = !ui::PumpPendingMessages() || dialog_->wasCanceled();
    return !cancelled_;
}

}  // namespace converter
