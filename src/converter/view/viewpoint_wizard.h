#pragma once
// The viewpoint wizard's dialogs: the pages that explain the surface steps, the hint that the
// side panel shows while the user clicks, and the quick wizard's one hint.

#include <cstdint>

#include "framework/dialog_impl.h"

namespace converter {

class Ck4vConvChildView;

// A page of the guided wizard; the page of a step (0, 2, 4 or 6), or none (0) for another.
class CWizPovPage : public framework::CZFDialogImpl {
  public:
    static std::uint32_t TemplateOfStep(int step);
    CWizPovPage(std::uint32_t templateId, ui::Window* owner);

  protected:
    bool OnInitDialog() override;
};

// The quick wizard's hint, with the check box that turns it off for good.
class CSilentPovWizDlg : public framework::CZFDialogImpl {
  public:
    static constexpr std::uint32_t kIdDontShow = 927;
    static constexpr std::uint32_t kIdIcon = 928;
    CSilentPovWizDlg(bool& dontShowAgain, ui::Window* owner);

  protected:
    bool OnInitDialog() override;
};

// The side panel's hint for a step: a picture and two lines. Start (before the first step)
// and End are sent to the view as its commands.
class CPovWizHintDlg : public framework::CZFDialogImpl {
  public:
    static constexpr std::uint32_t kIdPicture = 925;
    static constexpr std::uint32_t kIdTitle = 937;
    static constexpr std::uint32_t kIdText = 938;
    static constexpr std::uint32_t kIdStart = 1105;
    static constexpr std::uint32_t kIdEnd = 1106;
    CPovWizHintDlg(Ck4vConvChildView* view, int step);
    int Step() const { return step_; }

  protected:
    bool OnInitDialog() override;
    bool OnCommand(ui::CommandId id) override;

  private:
    Ck4vConvChildView* view_;
    int step_;
};

}  // namespace converter
