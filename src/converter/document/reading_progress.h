#pragma once
// While a file is read, the window keeps painting; a read that goes on for more than a moment
// shows a dialog with a bar, whose Cancel stops it. A reader in a process of its own cannot say
// how far it is, and its bar shows busy; a reader that can moves the bar. Meanwhile the views
// show their last frames.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "converter/document/container_export.h"
#include "platform/mesh/child_process.h"
#include "platform/ui/application.h"

class QProgressDialog;

namespace converter {

class ReadingProgress {
  public:
    explicit ReadingProgress(const std::filesystem::path& path);
    ~ReadingProgress();
    ReadingProgress(const ReadingProgress&) = delete;
    ReadingProgress& operator=(const ReadingProgress&) = delete;

    // The hook for a reader in a process of its own; valid while this object lives.
    mesh::ChildWaitHook Hook();
    // Moves the bar to done / total (a total of 0 shows it busy); answers false once the read
    // is cancelled. Valid while this object lives.
    ProgressCallback Steps();
    // Whether the dialog has been shown (for tests of long reads).
    bool Shown() const { return dialog_ != nullptr; }
    // Whether the user called the read off, or the program is quitting.
    bool Cancelled() const { return cancelled_; }

  private:
    bool KeepWaiting(std::uint64_t done, std::uint64_t total);

    std::string text_;
    std::string title_;  // the file's name
    std::chrono::steady_clock::time_point start_;
    std::unique_ptr<QProgressDialog> dialog_;
    bool cancelled_ = false;
    ui::FrameHold frameHold_;
};

}  // namespace converter
