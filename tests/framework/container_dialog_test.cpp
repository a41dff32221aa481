// Container dialogs and wizards: pages in order, OK asking every page, the single page's
// title, growing to the work area and no further, the centred button row, the big version's
// modal host, and the wizard's page order, buttons and title.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include "container_pages.h"
#include "framework/caption_button.h"
#include "framework/expression.h"
#include "framework/wizard_dialog.h"
#include "platform/ui/screen.h"

namespace framework {
namespace {

using testing::ContainerFixture;
using testing::kColoursBand;
using testing::kTextureBand;
using testing::kTransformBand;

// A page with one text bound to a variable, that can refuse to close.
class TextPage : public CZFDialogImpl {
  public:
    TextPage(std::uint32_t templateId, std::uint32_t editId) : CZFDialogImpl(templateId) {
        AddStringEdit(editId, text);
        OnMessageId(DialogOkToCloseMessage(), [this](ui::WParam, ui::LParam) -> ui::LResult {
            return refuse ? 2 : (ValidateControls() ? 1 : 2);
        });
    }
    std::string text;
    bool refuse = false;
    int entered = 0;
    bool knowsNext = true;
    bool enabled = true;

    bool OnControlCommand(std::uint32_t id, bool* on, bool* shown) override {
        if (id == CZFWizardDlg::kIdNext && !knowsNext) {
            return false;
        }
        return CZFDialogImpl::OnControlCommand(id, on, shown);
    }
    void OnWizardPageEnter(bool) override { ++entered; }
};

// Options of three pages; the first is the dialog's own.
class OptionsDialog : public CZFContainerDlg {
  public:
    OptionsDialog() : CZFContainerDlg(CTempContainerDlg::kTemplateId, nullptr) {}
    ~OptionsDialog() override { Destroy(); }

    TextPage own{testing::kColoursPage, 3101};
    std::vector<std::pair<TextPage*, BandId>> others;
    using CZFContainerDlg::SwitchPage;

  protected:
    void AddPages() override {
        own.CreateChild(&Container());
        AddPage(&own, kColoursBand);
        for (auto& [page, id] : others) {
            page->CreateChild(&Container());
            AddPage(page, id);
        }
    }
};

class ContainerDialogs : public ContainerFixture {
  protected:
    void Type(ui::Dialog& page, std::uint32_t id, const char* text) {
        ui::Window* edit = page.GetItem(id);
        ASSERT_NE(edit, nullptr);
        edit->SetText(text);
    }
};

TEST_F(ContainerDialogs, OkAsksEveryPageAndStoresTheirValuesUnlessOneRefuses) {
    TextPage texture(testing::kTexturePage, 3201);
    TextPage transform(testing::kTransformPage, 3501);
    OptionsDialog dialog;
    dialog.others = {{&texture, kTextureBand}, {&transform, kTransformBand}};
    ASSERT_TRUE(dialog.CreateModeless());
    CZFDialogContainer& c = dialog.Container();
    ASSERT_EQ(c.GetBandCount(), 3);
    EXPECT_EQ(c.GetBandDialogByIndex(0), &dialog.own) << "the dialog's own page first";
    EXPECT_EQ(c.GetBandDialogByIndex(1), &texture);
    EXPECT_EQ(c.GetBandDialogByIndex(2), &transform);
    EXPECT_EQ(c.GetBandFlagsByIndex(0) & kBandSinglePage, 0u);

    // Ctrl+Tab goes from page to page.
    dialog.own.GetItem(3101)->SetFocus();
    dialog.SwitchPage(false);
    QWidget* focus = dialog.widget()->focusWidget();
    EXPECT_TRUE(focus == texture.widget() || texture.widget()->isAncestorOf(focus));

    Type(dialog.own, 3101, "red");
    Type(texture, 3201, "wood.jpg");
    Type(transform, 3501, "2");
    transform.refuse = true;
    dialog.Send(ui::kCommandMessage, ui::kIdOk);
    EXPECT_EQ(dialog.Result(), 0) << "a page said no";
    EXPECT_EQ(app.GetProfileString("Container Layouts", "7d5"), "") << "no layout saved";
    transform.refuse = false;
    dialog.Send(ui::kCommandMessage, ui::kIdOk);
    EXPECT_EQ(dialog.Result(), ui::kIdOk);
    EXPECT_EQ(dialog.own.text, "red");
    EXPECT_EQ(texture.text, "wood.jpg");
    EXPECT_EQ(transform.text, "2");
    EXPECT_EQ(app.GetProfileString("Container Layouts", "7d5").size(), 2 * (4 + 3 * 16u));
}

TEST_F(ContainerDialogs, ASinglePageNamesTheDialogAndASecondBringsTheCaptionsBack) {
    OptionsDialog dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    CZFDialogContainer& c = dialog.Container();
    ASSERT_EQ(c.GetBandCount(), 1);
    EXPECT_EQ(dialog.Text(), "Base colours") << "the caption string's second line";
    EXPECT_NE(c.GetBandFlagsByIndex(0) & kBandSinglePage, 0u);
    EXPECT_FALSE(c.GetBandRecord(0)->caption->IsVisible());
    EXPECT_EQ(dialog.own.RectInParent().top, 0) << "no caption above the page";
    EXPECT_EQ(dialog.HelpContextId(), BandCaptionStringId(kColoursBand));

    TextPage texture(testing::kTexturePage, 3201);
    texture.CreateChild(&c);
    dialog.AddPage(&texture, kTextureBand);
    EXPECT_EQ(c.GetBandFlagsByIndex(0) & kBandSinglePage, 0u);
    EXPECT_EQ(c.GetBandFlagsByIndex(1) & kBandSinglePage, 0u);
    EXPECT_TRUE(c.GetBandRecord(0)->caption->widget()->isVisibleTo(c.widget()));
}

TEST_F(ContainerDialogs, AContainerDialogWearsItsIconAndMakesThePagesItIsHanded) {
    OptionsDialog dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_FALSE(dialog.widget()->windowIcon().isNull()) << "icon 2008";

    EXPECT_EQ(dialog.AddPage(std::unique_ptr<CZFDialogImpl>()), nullptr);
    // A page whose template does not exist goes at once.
    struct Counted : CZFDialogImpl {
        Counted(std::uint32_t templateId, int* gone) : CZFDialogImpl(templateId), gone(gone) {}
        ~Counted() override { ++*gone; }
        int* gone;
    };
    int gone = 0;
    EXPECT_EQ(dialog.AddPage(std::make_unique<Counted>(39999, &gone)), nullptr);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(dialog.Container().GetBandCount(), 1);

    // A page made from its template goes first, under its template's id.
    CZFDialogImpl* made = dialog.AddPage(std::make_unique<Counted>(testing::kTexturePage, &gone));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->Exists());
    CZFDialogContainer& c = dialog.Container();
    ASSERT_EQ(c.GetBandCount(), 2);
    EXPECT_EQ(c.GetBandDialogByIndex(0), made);
    EXPECT_EQ(c.GetBandRecord(0)->id, testing::kTexturePage);
    EXPECT_EQ(c.GetBandFlagsByIndex(1) & kBandSinglePage, 0u) << "two pages now";
    dialog.Destroy();
    EXPECT_EQ(gone, 1) << "the dialog keeps the page while it lives";
}

TEST_F(ContainerDialogs, TheContentHeightIsThePagesOwnNotTheirBands) {
    CZFDialogContainer& c = MakeContainer(false, 600);
    testing::Page& page = AddPage(testing::kTexturePage);
    c.AddBand(kTextureBand, &page, kBandVariableHeight);
    c.SetBandHeight(&page, 450);
    const int caption = c.GetBandRecord(0)->caption->RectInParent().Height();
    ASSERT_GT(page.GetContentHeight(), 0);
    EXPECT_LT(page.GetContentHeight(), 450);
    EXPECT_EQ(c.GetContentHeight(), caption + page.GetContentHeight());
}

TEST_F(ContainerDialogs, ADialogWithoutPagesKeepsItsTitleAndAsksNobodyToTakeTornPages) {
    CZFContainerDlg dialog(CTempContainerDlg::kTemplateId, nullptr);
    ASSERT_TRUE(dialog.CreateModeless());
    EXPECT_EQ(dialog.Container().GetBandCount(), 0);
    dialog.UpdateSinglePageMode();
    EXPECT_EQ(dialog.Text(), "Options") << "the template's title";
    EXPECT_EQ(dialog.GetExplorerDropInterface(), nullptr) << "no selector container to take them";
    dialog.Destroy();
}

TEST_F(ContainerDialogs, TheDialogGrowsToItsPagesButNoFurtherThanTheWorkArea) {
    TextPage tall(testing::kTexturePage, 3201);
    OptionsDialog dialog;
    dialog.others = {{&tall, kTextureBand}};
    ASSERT_TRUE(dialog.CreateModeless());
    Settle();
    const ui::Rect work = ui::WorkAreaNearest(dialog.Container().WindowRect().TopLeft());
    EXPECT_LT(dialog.WindowRect().Height(), work.Height());
    tall.Resize({240, 5000});
    dialog.Container().SetBandHeight(&tall, 5000);
    dialog.Container().ActivateBand(&tall, true);
    dialog.PostAdjustContainer(false, false);
    Settle();
    EXPECT_EQ(dialog.widget()->frameGeometry().height(), work.Height());

    // The button row stays centred at the bottom.
    const QWidget* ok = dialog.ItemWidget(ui::kIdOk);
    const QWidget* cancel = dialog.ItemWidget(ui::kIdCancel);
    const int gap = cancel->x() - ok->x();
    dialog.Resize({600, 400});
    const int rowWidth = cancel->geometry().right() + 1 - ok->x();
    EXPECT_EQ(ok->x(), 600 / 2 - rowWidth / 2);
    EXPECT_EQ(cancel->x() - ok->x(), gap);
    EXPECT_EQ(400 - (ok->y() + ok->height()), 10) << "the template's margin below";
}

TEST_F(ContainerDialogs, TheBigVersionRunsInItsOwnDialogWhileTheBandIsHidden) {
    struct Counted : TextPage {
        explicit Counted(int* gone) : TextPage(testing::kTransformPage, 3501), gone(gone) {}
        ~Counted() override { ++*gone; }
        int* gone;
    };
    struct Small : TextPage {
        Small() : TextPage(testing::kTransformPage, 3501) {}
        bool HasBigAlternateVersion() const override { return true; }
        std::unique_ptr<CZFDialogImpl> CreateBigAlternateVersion(bool) override {
            return std::make_unique<Counted>(&gone);
        }
        int gone = 0;
    };
    CZFDialogContainer& c = MakeContainer();
    auto small = std::make_unique<Small>();
    small->CreateChild(&c);
    c.AddBand(kTransformBand, small.get());
    EXPECT_NE(c.GetBandFlagsByIndex(0) & kBandHasBigVersion, 0u);
    bool hiddenMeanwhile = false;
    std::string title;
    ui::Dialog::SetModalScript([&](ui::Dialog& host) {
        hiddenMeanwhile = c.GetBandRecord(0)->hidden;
        title = host.Text();
        return ui::kIdOk;
    });
    small->Send(DoBigAlternateVersionMessage());
    ui::Dialog::SetModalScript({});
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_EQ(title, "Transform");
    EXPECT_FALSE(c.GetBandRecord(0)->hidden) << "shown again";
    EXPECT_EQ(small->gone, 1) << "the big version is deleted after it ran";
    c.RemoveBand(small.get());
}

// A wizard of three pages whose middle one is off.
class ThreePageWizard : public CZFWizardDlg {
  public:
    ThreePageWizard() : CZFWizardDlg(nullptr) {}
    ~ThreePageWizard() override { Destroy(); }
    bool IsPageEnabled(ui::Window* page) override { return page != &second; }
    std::uint32_t* GetDontShowAgainFlag() override { return withFlag ? &dontShow : nullptr; }

    TextPage first{testing::kColoursPage, 3101};
    TextPage second{testing::kTexturePage, 3201};
    TextPage third{testing::kTransformPage, 3501};
    bool withFlag = false;
    std::uint32_t dontShow = 0;

  protected:
    void AddPages() override {
        for (auto [page, id] : {std::pair{&first, kColoursBand}, std::pair{&second, kTextureBand},
                                std::pair{&third, kTransformBand}}) {
            page->CreateChild(&Container());
            AddPage(page, id);
        }
    }
};

TEST_F(ContainerDialogs, TheWizardPassesDisabledPagesAndCountsOnlyTheOthers) {
    ThreePageWizard wizard;
    ASSERT_TRUE(wizard.CreateModeless());
    ASSERT_EQ(wizard.CurrentPage(), &wizard.first);
    EXPECT_EQ(wizard.Text(), "Colours (page 1 of 2)");
    EXPECT_TRUE(wizard.first.IsVisible());
    EXPECT_FALSE(wizard.third.IsVisible());
    EXPECT_EQ(wizard.ItemWidget(CZFWizardDlg::kIdDontShowAgain), nullptr) << "no flag, no box";
    EXPECT_FALSE(wizard.ItemWidget(CZFWizardDlg::kIdBack)->isEnabled());
    EXPECT_TRUE(wizard.ItemWidget(CZFWizardDlg::kIdNext)->isEnabled());

    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
    EXPECT_EQ(wizard.CurrentPage(), &wizard.third);
    EXPECT_EQ(wizard.Text(), "Transform (page 2 of 2)");
    EXPECT_TRUE(wizard.third.IsVisible());
    EXPECT_FALSE(wizard.first.IsVisible());
    EXPECT_FALSE(wizard.ItemWidget(CZFWizardDlg::kIdNext)->isEnabled()) << "no page after it";
    EXPECT_EQ(wizard.third.entered, 1);
    // Next without a next page keeps the page.
    wizard.Next();
    EXPECT_EQ(wizard.CurrentPage(), &wizard.third);
    EXPECT_TRUE(wizard.third.IsVisible());

    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdBack);
    EXPECT_EQ(wizard.CurrentPage(), &wizard.first);
    wizard.Back();
    EXPECT_EQ(wizard.CurrentPage(), &wizard.first) << "no page before the first";
    EXPECT_TRUE(wizard.first.IsVisible());

    // A page that does not know Next hides it and turns it off.
    wizard.first.knowsNext = false;
    wizard.Send(UpdateWizardMessage(), 0);
    EXPECT_FALSE(wizard.ItemWidget(CZFWizardDlg::kIdNext)->isEnabled());
    EXPECT_FALSE(wizard.ItemWidget(CZFWizardDlg::kIdNext)->isVisibleTo(wizard.widget()));

    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdFinish);
    EXPECT_EQ(wizard.Result(), ui::kIdOk);
}

TEST_F(ContainerDialogs, TheWizardsBoxSetsItsFlagWhenItFinishes) {
    ThreePageWizard wizard;
    wizard.withFlag = true;
    ASSERT_TRUE(wizard.CreateModeless());
    ASSERT_NE(wizard.ItemWidget(CZFWizardDlg::kIdDontShowAgain), nullptr);
    EXPECT_TRUE(wizard.IsItemChecked(CZFWizardDlg::kIdDontShowAgain)) << "checked while 0";
    wizard.CheckItem(CZFWizardDlg::kIdDontShowAgain, false);
    wizard.Finish();
    EXPECT_EQ(wizard.dontShow, 1u);

    // Storing the place an OK leaves stores the box as well; a Cancel does not.
    ThreePageWizard again;
    again.withFlag = true;
    ASSERT_TRUE(again.CreateModeless());
    again.CheckItem(CZFWizardDlg::kIdDontShowAgain, false);
    again.SaveDefaultPosition(ui::kIdCancel);
    EXPECT_EQ(again.dontShow, 0u);
    again.SaveDefaultPosition(ui::kIdOk);
    EXPECT_EQ(again.dontShow, 1u);
}

// A wizard whose last page holds a number.
class NumberWizard : public CZFWizardDlg {
  public:
    explicit NumberWizard(std::shared_ptr<CABScopeImpl> dataObject = nullptr)
        : CZFWizardDlg(nullptr, std::move(dataObject)) {
        first.AddLongEdit(3102, firstNumber);
        last.AddLongEdit(3502, number);
    }
    ~NumberWizard() override { Destroy(); }

    TextPage first{testing::kColoursPage, 3101};
    TextPage last{testing::kTransformPage, 3501};
    std::int32_t firstNumber = 1;
    std::int32_t number = 1;

  protected:
    void AddPages() override {
        for (auto [page, id] :
             {std::pair{&first, kColoursBand}, std::pair{&last, kTransformBand}}) {
            page->CreateChild(&Container());
            AddPage(page, id);
        }
    }
};

TEST_F(ContainerDialogs, NextAndFinishStoreThePageAndStayOnABadNumber) {
    int complaints = 0;
    ui::SetMessageBoxScript([&](const ui::MessageBoxRequest&) {
        ++complaints;
        return ui::kIdOk;
    });
    NumberWizard wizard;
    ASSERT_TRUE(wizard.CreateModeless());
    Type(wizard.first, 3101, "oak");
    Type(wizard.first, 3102, "three");
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
    EXPECT_EQ(wizard.CurrentPage(), &wizard.first) << "a bad number keeps the page";
    EXPECT_EQ(complaints, 1);
    Type(wizard.first, 3102, "3");
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
    ASSERT_EQ(wizard.CurrentPage(), &wizard.last);
    EXPECT_EQ(wizard.first.text, "oak") << "Next stores the page it leaves";
    EXPECT_EQ(wizard.firstNumber, 3);

    Type(wizard.last, 3502, "seven");
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdFinish);
    EXPECT_EQ(wizard.Result(), 0) << "a bad number keeps the wizard open";
    EXPECT_EQ(complaints, 2);
    EXPECT_EQ(wizard.CurrentPage(), &wizard.last);

    Type(wizard.last, 3501, "pine");
    Type(wizard.last, 3502, "7");
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdFinish);
    ui::SetMessageBoxScript({});
    EXPECT_EQ(wizard.Result(), ui::kIdOk);
    EXPECT_EQ(wizard.number, 7) << "typed on the last page just before Finish";
    EXPECT_EQ(wizard.last.text, "pine");
}

TEST_F(ContainerDialogs, ThePagesReadTheirExpressionsWithTheWizardsDataObject) {
    auto scope = CABScopeImpl::CreateRootScope();
    scope->DefineConstant("SHELVES", 6);
    NumberWizard wizard(scope);
    ASSERT_TRUE(wizard.CreateModeless());
    EXPECT_EQ(wizard.first.GetUpdatedDataObject(), scope);
    Type(wizard.first, 3102, "SHELVES*2");
    wizard.Send(ui::kCommandMessage, CZFWizardDlg::kIdNext);
    ASSERT_EQ(wizard.CurrentPage(), &wizard.last) << "the name is known";
    EXPECT_EQ(wizard.firstNumber, 12);
}

}  // namespace
}  // namespace framework
