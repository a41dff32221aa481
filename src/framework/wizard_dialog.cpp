#include "framework/wizard_dialog.h"

#include <QApplication>
#include <QWidget>

#include "framework/app.h"
#include "platform/base/format.h"
#include "platform/ui/resources.h"

namespace framework {

namespace {
// The application option that gives every wizard a tabbed container.
constexpr std::uint32_t kOptionTabbedWizards = 1;
}  // namespace

ui::MessageId UpdateWizardMessage() {
    return ui::RegisterMessage("ZORUWARE::WM_UPDATE_WIZARD");
}

ui::MessageId MakeFirstPageCurrentMessage() {
    return ui::RegisterMessage("ZORUWARE::WM_MAKE_FIRST_CURRENT");
}

CZFWizardDlg::CZFWizardDlg(ui::Window* parent, std::shared_ptr<CABScopeImpl> dataObject,
                           bool tabbed)
    : CZFContainerDlg(kTemplateId, parent, tabbed || ZFIsFeatureAvailable(kOptionTabbedWizards),
                      std::move(dataObject)) {
    OnMessageId(UpdateWizardMessage(), [this](ui::WParam w, ui::LParam) -> ui::LResult {
        UpdateButtons();
        if (w != 0) {
            UpdateTitle();
        }
        return 1;
    });
    OnMessageId(MakeFirstPageCurrentMessage(), [this](ui::WParam, ui::LParam) -> ui::LResult {
        Update();
        GoToPage(FirstPage(), false);
        return 0;
    });
    Commands().On(kIdBack, [this] { Back(); });
    Commands().On(kIdNext, [this] { Next(); });
    Commands().On(kIdFinish, [this] { Finish(); });
}

std::uint32_t CZFWizardDlg::GetCurrentPageTemplateId() {
    return wizardMode_ && current_ != nullptr ? current_->GetTemplateId() : 0;
}

CZFDialogContainerCallback* CZFWizardDlg::GetExplorerDropInterface() {
    // Pages of a wizard stay in it.
    return wizardMode_ ? nullptr : CZFContainerDlg::GetExplorerDropInterface();
}

std::uint32_t CZFWizardDlg::HelpContextId() const {
    if (wizardMode_ && current_ != nullptr) {
        return current_->GetTemplateId();
    }
    return CZFContainerDlg::HelpContextId();
}

// ---------------------------------------------------------------------------------------------
// Page order

CZFDialogImpl* CZFWizardDlg::PageOfBand(int index) {
    return ZFGetDialogImpl(Container().GetBandDialogByIndex(index));
}

CZFDialogImpl* CZFWizardDlg::FirstPage() {
    return PageOfBand(0);
}

CZFDialogImpl* CZFWizardDlg::NextPage(CZFDialogImpl* page) {
    if (page == nullptr) {
        return FirstPage();
    }
    bool passed = false;
    for (int i = 0; i < Container().GetBandCount(); ++i) {
        CZFDialogImpl* candidate = PageOfBand(i);
        if (passed && candidate != nullptr && IsPageEnabled(candidate)) {
            return candidate;
        }
        passed = passed || candidate == page;
    }
    return nullptr;
}

CZFDialogImpl* CZFWizardDlg::PrevPage(CZFDialogImpl* page) {
    const int at = Container().FindBandIndexByDialog(page);
    if (Container().GetBandCount() < 2 || at < 0) {
        return nullptr;
    }
    for (int i = at - 1; i >= 0; --i) {
        CZFDialogImpl* candidate = PageOfBand(i);
        if (candidate != nullptr && IsPageEnabled(candidate)) {
            return candidate;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Moving between pages

void CZFWizardDlg::GoToPage(CZFDialogImpl* page, bool backwards) {
    if (!wizardMode_) {
        return;
    }
    if (page == nullptr) {
        // Nowhere to go: the current page stays.
        UpdateButtons();
        return;
    }
    CZFDialogContainer& container = Container();
    if (current_ != nullptr) {
        container.SetBandVisibleById(container.GetBandIdOfDialog(current_), false);
        current_->OnWizardPageLeave(backwards);
    } else {
        for (int i = 0; i < container.GetBandCount(); ++i) {
            container.SetBandVisibleByIndex(i, false);
        }
    }
    current_ = page;
    OnPageChanged();
    UpdateTitle();
    container.SetBandVisibleById(container.GetBandIdOfDialog(current_), true);
    current_->OnWizardPageEnter(backwards);
    UpdateButtons();
    // A taller page makes the wizard taller, in place.
    PostAdjustContainer(true, true);
}

void CZFWizardDlg::UpdateButton(std::uint32_t id, bool allowEnable, bool allowShow) {
    QWidget* item = ItemWidget(id);
    if (item == nullptr) {
        return;
    }
    bool enabled = false;
    bool shown = false;
    if (current_ != nullptr && current_->OnControlCommand(id, &enabled, &shown)) {
        enabled = enabled && allowEnable;
        shown = shown && allowShow;
    }
    if ((!enabled || !shown) && item->hasFocus()) {
        item->nextInFocusChain()->setFocus();
    }
    item->setEnabled(enabled);
    item->setVisible(shown);
}

void CZFWizardDlg::UpdateButtons() {
    if (!wizardMode_) {
        return;
    }
    UpdateButton(kIdDontShowAgain, true, true);
    UpdateButton(kIdFinish, true, true);
    UpdateButton(kIdNext, current_ != nullptr && NextPage(current_) != nullptr, true);
    UpdateButton(kIdBack, current_ != nullptr && PrevPage(current_) != nullptr, true);
    CZFDialogContainer& container = Container();
    for (CZFDialogImpl* page = FirstPage(); page != nullptr; page = NextPage(page)) {
        container.SetBandVisibleById(container.GetBandIdOfDialog(page), page == current_);
    }
}

void CZFWizardDlg::UpdateTitle() {
    if (!wizardMode_ || current_ == nullptr) {
        return;
    }
    const std::string caption =
        ui::LoadString(BandCaptionStringId(Container().GetBandIdOfDialog(current_)));
    if (caption.empty()) {
        return;
    }
    int count = 0;
    int position = 0;
    for (CZFDialogImpl* page = FirstPage(); page != nullptr; page = NextPage(page)) {
        ++count;
        if (page == current_) {
            position = count;
        }
    }
    const std::string format = ui::LoadString(kPagePositionString);
    SetText(caption.substr(0, caption.find('\n')) + " (" +
            base::Format(format.c_str(), position, count) + ")");
}

void CZFWizardDlg::Back() {
    if (current_ != nullptr && current_->CanGoBack()) {
        GoToPage(PrevPage(current_), true);
    }
}

void CZFWizardDlg::Next() {
    if (current_ == nullptr) {
        return;
    }
    if (current_->IsFinalWizardPage()) {
        Finish();
        return;
    }
    CZFDialogImpl* next = NextPage(current_);
    if (current_->CanClose()) {
        GoToPage(next, false);
    }
}

void CZFWizardDlg::Finish() {
    if (current_ == nullptr || !current_->CanFinishWizard()) {
        return;
    }
    // The pages left by Next have stored their values; the current page stores its own, or
    // what was typed on it last would be lost. A value it refuses keeps the wizard open.
    if (!current_->CanClose()) {
        return;
    }
    StoreDontShowAgain();
    // Finishing asks no other page whether the dialog may close: that was the pages' Finish
    // state.
    EndDialog(ui::kIdOk);
}

void CZFWizardDlg::HandDataObjectToPages() {
    auto hand = [this](ui::Window* dialog) {
        if (CZFDialogImpl* page = ZFGetDialogImpl(dialog)) {
            page->SetDataObject(GetUpdatedDataObject());
        }
    };
    for (int i = 0; i < Container().GetBandCount(); ++i) {
        const BandRecord* band = Container().GetBandRecord(i);
        hand(band->dialog);
        for (const BandRecord& sub : band->subBands) {
            hand(sub.dialog);
        }
    }
}

void CZFWizardDlg::SaveDefaultPosition(int reason) {
    if (reason == ui::kIdOk) {
        StoreDontShowAgain();
    }
    CZFContainerDlg::SaveDefaultPosition(reason);
}

void CZFWizardDlg::StoreDontShowAgain() {
    std::uint32_t* flag = wizardMode_ ? GetDontShowAgainFlag() : nullptr;
    if (flag != nullptr) {
        *flag = IsItemChecked(kIdDontShowAgain) ? 0 : 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Initialisation and closing

bool CZFWizardDlg::OnInitDialog() {
    CZFContainerDlg::OnInitDialog();
    HandDataObjectToPages();
    if (wizardMode_) {
        Container().SetDropTargetMode(0);
        if (std::uint32_t* flag = GetDontShowAgainFlag()) {
            CheckItem(kIdDontShowAgain, *flag == 0);
        } else if (QWidget* box = ItemWidget(kIdDontShowAgain)) {
            box->hide();
            box->setProperty("id", QVariant());
            box->deleteLater();
        }
        GoToPage(FirstPage(), false);
    }
    UpdateSinglePageMode();
    PostAdjustContainer(false, false);
    return true;
}

void CZFWizardDlg::OnOK() {
    StoreDontShowAgain();
    CZFContainerDlg::OnOK();
}

}  // namespace framework
