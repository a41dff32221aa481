#pragma once
// The progress window of a conversion: the framework's progress dialog with the source and the
// target named above the bar. Cancel, and a request to quit the program, stop the conversion at
// its next step.

#include <filesystem>

#include "converter/document/container_export.h"
#include "framework/progress_dialog.h"

namespace converter {

class CConvProgDialog : public framework::CZFProgressDialog {
  public:
    CConvProgDialog() = default;

    // Shows the dialog over the owner with both paths; false when the program is quitting.
    bool Start(ui::Window* owner, const std::filesystem::path& source,
               const std::filesystem::path& target);
    void SetPaths(const std::filesystem::path& source, const std::filesystem::path& target);
    // Moves the bar to done / total; false once the user cancelled or the program quits.
    converter::ProgressCallback ConversionCallback();
};

}  // namespace converter
