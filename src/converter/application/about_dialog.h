#pragma once
// The about box: the program's icon beside its name and version.

#include "framework/dialog_impl.h"

namespace converter {

inline constexpr char kProgramVersion[] = "1.0.0.4";

class CAboutDlg : public framework::CZFDialogImpl {
  public:
    explicit CAboutDlg(ui::Window* owner = nullptr);

  protected:
    // The version line of the template is a format whose one argument is the version.
    bool OnInitDialog() override;
};

}  // namespace converter
