#pragma once
// While a file is read by a reader in a process of its own, the window keeps painting; a read
// that goes on for more than a moment shows a dialog whose Cancel stops it.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/mesh/child_process.h"

class QProgressDialog;

namespace converter {

class ReadingProgress {
  public:
    explicit ReadingProgress(const std::filesystem::path& path);
    ~ReadingProgress();
    ReadingProgress(const ReadingProgress&) = delete;
    ReadingProgress& operator=(const ReadingProgress&) = delete;

    // The hook for the reader; valid while this object lives.
    mesh::ChildWaitHook Hook();
    // Whether the dialog has been shown (for tests of long reads).
    bool Shown() const { return dialog_ != nullptr; }

  private:
    bool KeepWaiting();

    std::string text_;
    std::string title_;  // the file's name
    std::chrono::steady_clock::time_point start_;
    std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace converter
