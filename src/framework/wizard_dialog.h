#pragma once
// CZFWizardDlg: a container dialog that shows one page at a time, moved by Back, Next and
// Finish. The pages decide: each answers for every wizard button whether it is enabled and
// shown (OnControlCommand; a page that does not know a button hides it), may refuse to move
// on (CanClose, CanGoBack, CanFinishWizard) and hears when it is entered and left. Disabled
// pages (IsPageEnabled) are passed over, but the first page is band 0's always. The title
// carries the page's caption and its position among the enabled pages.
//
// A derived wizard that gives a flag (GetDontShowAgainFlag) gets box 2402, checked while the
// flag is false; without one the box is taken away.

#include "framework/container_dialog.h"

namespace framework {

ui::MessageId UpdateWizardMessage();
ui::MessageId MakeFirstPageCurrentMessage();

class CZFWizardDlg : public CZFContainerDlg {
  public:
    static constexpr std::uint32_t kTemplateId = 2401;
    enum Control : std::uint32_t {
        kIdDontShowAgain = 2402,
        kIdBack = 12323,
        kIdNext = 12324,
        kIdFinish = 12325,
    };
    // The format of the title's page position ("page %d of %d").
    static constexpr std::uint32_t kPagePositionString = 2400;

    // The data object (the application's evaluator when null) is what every page reads its
    // expressions with.
    explicit CZFWizardDlg(ui::Window* parent, std::shared_ptr<CABScopeImpl> dataObject = nullptr,
                          bool tabbed = false);

    // False turns the wizard into a plain container dialog.
    void SetWizardMode(bool on) { wizardMode_ = on; }
    bool WizardMode() const { return wizardMode_; }
    CZFDialogImpl* CurrentPage() const { return current_; }

    virtual std::uint32_t* GetDontShowAgainFlag() { return nullptr; }
    virtual std::uint32_t GetCurrentPageTemplateId();
    virtual void OnPageChanged() {}
    bool IsPageEnabled(ui::Window* page) override {
        (void)page;
        return true;
    }
    CZFDialogContainerCallback* GetExplorerDropInterface() override;
    std::uint32_t HelpContextId() const override;

    // The page order: the bands' dialogs in band order.
    CZFDialogImpl* FirstPage();
    CZFDialogImpl* NextPage(CZFDialogImpl* page);
    CZFDialogImpl* PrevPage(CZFDialogImpl* page);
    // Leaves the current page for the target; a null target only refreshes the buttons.
    void GoToPage(CZFDialogImpl* page, bool backwards);
    void UpdateButtons();
    void UpdateTitle();

    void Back();
    void Next();
    void Finish();
    // Closing with OK also stores the do-not-show-again box.
    void SaveDefaultPosition(int reason) override;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;

  private:
    void UpdateButton(std::uint32_t id, bool allowEnable, bool allowShow);
    void StoreDontShowAgain();
    // The pages evaluate their fields' expressions with the wizard's data object.
    void HandDataObjectToPages();
    CZFDialogImpl* PageOfBand(int index);

    bool wizardMode_ = true;
    CZFDialogImpl* current_ = nullptr;
};

}  // namespace framework
