#pragma once
// CZFContainerDlg: a dialog whose client area is a dialog container of page dialogs, with the
// template's own buttons in a row centred at the bottom.
//
// The dialog grows and shrinks with what its container wants (never beyond the work area),
// asks every page before OK closes it (a page answering 2 to "ZFWmDlgOkToClose" keeps it
// open), switches pages with Ctrl+Tab, and keeps the container's layout in the profile under
// its help id. With a single page the page's caption is hidden and its second line becomes
// the dialog's title.
//
// CTempContainerDlg runs a list of pages modally under one caption: the host of a dialog's big
// alternate version.

#include <memory>
#include <string>
#include <vector>

#include "framework/dialog_container.h"
#include "framework/dialog_impl.h"

namespace framework {

ui::MessageId AdjustContainerMessage();

class CZFContainerDlg : public CZFDialogImpl {
  public:
    CZFContainerDlg(std::uint32_t templateId, ui::Window* parent, bool tabMode = false,
                    std::shared_ptr<CABScopeImpl> dataObject = nullptr);
    ~CZFContainerDlg() override;

    // The dialogs' large icon.
    static constexpr std::uint32_t kIconId = 2008;

    CZFDialogContainer& Container() { return container_; }
    // Appends a page; the dialog must exist as a window (a child of Container() or anywhere).
    bool AddPage(ui::Window* page, BandId id, std::uint32_t flags = 0);
    // Makes the page's window from its template and puts it first, with the template id as
    // band id; the dialog keeps the page. Null, the page gone, when its window cannot be made.
    CZFDialogImpl* AddPage(std::unique_ptr<CZFDialogImpl> page);

    // The caption is the string's second line (the whole string without one); the string id
    // becomes the help id. Nothing when the string is missing.
    virtual void SetTitleFromResource(std::uint32_t stringId);
    // Who takes pages torn off the dialog: the main window's answer to
    // "wmZFDC_GetExplorerDropIf", or null.
    virtual CZFDialogContainerCallback* GetExplorerDropInterface();
    // Whether a template item is one of the bottom row's buttons; all are.
    virtual bool IsLayoutButton(std::uint32_t id) {
        (void)id;
        return true;
    }
    // Whether a page takes part; all do (the wizard skips disabled pages).
    virtual bool IsPageEnabled(ui::Window* page) {
        (void)page;
        return true;
    }
    virtual void RestoreLayout();
    virtual void SaveLayout();
    // Derived dialogs add their pages here.
    virtual void AddPages() {}
    // Whether the pages' own content height decides the dialog's height rather than the
    // container's preferred height.
    virtual bool PrefersOwnHeight() { return false; }
    // Asks for a size adjustment later (keeping the position, laying out again).
    bool PostAdjustContainer(bool keepPosition, bool relayout);
    virtual void UpdateSinglePageMode();

    std::uint32_t HelpContextId() const override { return helpId_; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSize(ui::Size client) override;
    bool PreTranslateKey(const ui::KeyEvent& e, bool down) override;
    bool PlacesControlsItself() const override { return true; }
    // Goes to the next (or previous) page from the focused window.
    void SwitchPage(bool backwards);

  private:
    struct ButtonRecord {
        std::uint32_t id;
        ui::Point offset;  // from the row's top-left corner
        bool isDefault = false;
    };
    void CollectButtons();
    void PlaceButtons(ui::Size client);
    void AdjustContainer(bool keepPosition, bool relayout);
    ui::LResult OnPageSpecialKey(ui::Key key);

    CZFDialogContainer container_;
    std::vector<ButtonRecord> buttons_;
    int buttonMargin_ = 0;
    int buttonRowWidth_ = 0;
    int buttonRowHeight_ = 0;
    std::uint32_t helpId_ = 0;
    // Set-up has run: pages added from now on change single-page mode themselves.
    bool setUp_ = false;
    std::vector<std::unique_ptr<CZFDialogImpl>> ownPages_;
};

// A page of a temporary container dialog: flag 0 makes it a band, any other flag a sub-band of
// the first.
struct TempContainerPage {
    CZFDialogImpl* dialog = nullptr;
    std::uint32_t flag = 0;
};

class CTempContainerDlg : public CZFContainerDlg {
  public:
    static constexpr std::uint32_t kTemplateId = 2005;

    CTempContainerDlg(std::uint32_t captionId, std::vector<TempContainerPage> pages,
                      ui::Window* parent);

  protected:
    void AddPages() override;

  private:
    std::uint32_t captionId_;
    std::vector<TempContainerPage> pages_;
};

}  // namespace framework
