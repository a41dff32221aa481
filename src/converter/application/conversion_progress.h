#pragma once
// The progress window of long work of the program (a conversion, a saved picture): the
// framework's progress dialog with two lines above the bar that say what is done (for a
// conversion the source and the target). Cancel, Escape and a request to quit the program stop
// the work at its next step. While it shows, the window it was started over takes no input, so
// that nothing changes the scene under the work; it paints on.

#include <QPointer>
#include <filesystem>
#include <memory>
#include <string>

#include "converter/document/container_export.h"
#include "framework/progress_dialog.h"

class QWidget;

namespace converter {

class CConvProgDialog : public framework::CZFProgressDialog {
  public:
    CConvProgDialog() = default;
    ~CConvProgDialog() override;

    // Shows the dialog over the owner with both paths; false when the program is quitting.
    bool Start(ui::Window* owner, const std::filesystem::path& source,
               const std::filesystem::path& target);
    // The same with a text of its own.
    bool Start(ui::Window* owner, const std::string& text);
    void SetPaths(const std::filesystem::path& source, const std::filesystem::path& target);
    // The text above the bar; the window grows to show all of it.
    void SetMessage(const std::string& text);
    // Moves the bar to done / total; a total of 0 shows the bar busy (the work cannot say how
    // far it is). False once the user cancelled or the program quits.
    converter::ProgressCallback ConversionCallback();
    // Moves the bar to done / total as above.
    bool SetSteps(std::uint64_t done, std::uint64_t total);

  private:
    QPointer<QWidget> heldWindow_;  // the window that takes no input meanwhile
    // Escape in the held window, which has the keys while the progress window is not active.
    std::unique_ptr<QObject> escapeInHeldWindow_;
};

}  // namespace converter
