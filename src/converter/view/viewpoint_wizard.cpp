#include "converter/view/viewpoint_wizard.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

#include "converter/application/app.h"
#include "converter/application/main_frame.h"
#include "converter/document/document.h"
#include "converter/tools/click_tools.h"
#include "converter/tools/three_point_tool.h"
#include "converter/view/view.h"
#include "engine/render/background.h"
#include "engine/resources/background_blob.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

Ck4vConvMainFrame* MainFrame() {
    CK4VConverterApp* app = CK4VConverterApp::Get();
    return app != nullptr ? app->MainFrame() : nullptr;
}

constexpr char kWizardSection[] = "POV Wizard";

// The fit measures the clicked spots against the whole picture laid over the window: a picture
// fitted through the view, or a plain one that shows all of itself (not cut to a part).
bool SuitsTheViewpointWizards(const BackgroundSettings* background) {
    return background != nullptr &&
           (background->kind == background_kind::kProjectedFit ||
            (background->kind == background_kind::kPicture && background->cropped == 0));
}
constexpr char kDontShowHintKey[] = "Dont show hint";

struct PageOfStep {
    int step;
    std::uint32_t templateId;
};
constexpr PageOfStep kPages[] = {
    {0, res::dlg::ConvWizardPageStart},
    {2, res::dlg::ConvWizardPageFirstPair},
    {4, res::dlg::ConvWizardPageSecondPair},
    {6, res::dlg::ConvWizardPageThirdPair},
};

// The pictures of the pages' viewers.
struct PagePicture {
    std::uint32_t templateId;
    std::uint32_t viewer;
    std::uint32_t image;
};
// The viewer that shows the background picture on the first and the last page.
constexpr std::uint32_t kPictureViewer = 922;
constexpr PagePicture kPagePictures[] = {
    {res::dlg::ConvWizardPageStart, 923, res::img::WizardOverview},
    {res::dlg::ConvWizardPageStart, 924, res::img::WizardSurface},
    {res::dlg::ConvWizardPageStart, kPictureViewer, res::img::WizardPicture},
    {res::dlg::ConvWizardPageFirstPair, 925, res::img::WizardFirstPair},
    {res::dlg::ConvWizardPageSecondPair, 925, res::img::WizardSecondPair},
    {res::dlg::ConvWizardPageThirdPair, 923, res::img::WizardThirdPair},
    {res::dlg::ConvWizardPageThirdPair, 924, res::img::WizardDone},
    {res::dlg::ConvWizardPageThirdPair, kPictureViewer, res::img::WizardPicture},
};

struct HintOfStep {
    int step;
    std::uint32_t image;
    std::uint32_t title;
    std::uint32_t text;
};
constexpr HintOfStep kHints[] = {
    {0, res::img::WizardOverview, res::str::ConvHintStartTitle, res::str::ConvHintStartText},
    {2, res::img::WizardFirstPair, res::str::ConvHintFirstSurfaceTitle,
     res::str::ConvHintFirstSurfaceText},
    {3, res::img::WizardFirstPair, res::str::ConvHintFirstSpotTitle,
     res::str::ConvHintFirstSpotText},
    {4, res::img::WizardSecondPair, res::str::ConvHintSecondSurfaceTitle,
     res::str::ConvHintSecondSurfaceText},
    {5, res::img::WizardSecondPair, res::str::ConvHintSecondSpotTitle,
     res::str::ConvHintSecondSpotText},
    {6, res::img::WizardThirdPair, res::str::ConvHintThirdSurfaceTitle,
     res::str::ConvHintThirdSurfaceText},
    {7, res::img::WizardDone, res::str::ConvHintThirdSpotTitle, res::str::ConvHintThirdSpotText},
};

void SetLabelText(framework::CZFDialogImpl& dialog, std::uint32_t id, std::uint32_t text) {
    if (auto* label = qobject_cast<QLabel*>(dialog.ItemWidget(id))) {
        label->setText(QString::fromStdString(ui::LoadString(text)));
    }
}

}  // namespace

std::uint32_t CWizPovPage::TemplateOfStep(int step) {
    for (const PageOfStep& page : kPages) {
        if (page.step == step) {
            return page.templateId;
        }
    }
    return 0;
}

CWizPovPage::CWizPovPage(std::uint32_t templateId, ui::Window* owner)
    : CZFDialogImpl(templateId, owner) {
    for (const PagePicture& picture : kPagePictures) {
        if (picture.templateId != templateId) {
            continue;
        }
        framework::CZFImageViewer* viewer = AddImageViewer(picture.viewer);
        viewer->SetImage(ui::Resources::Get().Image(picture.image));
        if (picture.viewer == kPictureViewer) {
            // The picture stands for the whole window: it fills its box, in the box's shape.
            viewer->SetEnlargeSmall(true);
            viewer->SetKeepProportions(false);
        }
    }
}

bool CWizPovPage::OnInitDialog() {
    return CZFDialogImpl::OnInitDialog();
}

CSilentPovWizDlg::CSilentPovWizDlg(bool& dontShowAgain, ui::Window* owner)
    : CZFDialogImpl(res::dlg::ConvSilentWizardHint, owner) {
    AddCheckBox(kIdDontShow, dontShowAgain);
}

bool CSilentPovWizDlg::OnInitDialog() {
    const bool result = CZFDialogImpl::OnInitDialog();
    if (auto* icon = qobject_cast<QLabel*>(ItemWidget(kIdIcon))) {
        icon->setPixmap(
            QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    }
    return result;
}

CPovWizHintDlg::CPovWizHintDlg(Ck4vConvChildView* view, int step)
    : CZFDialogImpl(res::dlg::ConvViewpointHint, nullptr), view_(view), step_(step) {
    framework::CZFImageViewer* picture = AddImageViewer(kIdPicture);
    for (const HintOfStep& hint : kHints) {
        if (hint.step == step) {
            picture->SetImage(ui::Resources::Get().Image(hint.image));
        }
    }
    // Start begins the clicking; once it has begun only End is offered.
    if (step >= 2) {
        DeleteControlOnInit(kIdStart);
    }
}

bool CPovWizHintDlg::OnInitDialog() {
    const bool result = CZFDialogImpl::OnInitDialog();
    for (const HintOfStep& hint : kHints) {
        if (hint.step != step_) {
            continue;
        }
        SetLabelText(*this, kIdTitle, hint.title);
        SetLabelText(*this, kIdText, hint.text);
    }
    return result;
}

bool CPovWizHintDlg::OnCommand(ui::CommandId id) {
    if ((id == kIdStart || id == kIdEnd) && view_ != nullptr) {
        view_->PostCommand(id);
        return true;
    }
    return CZFDialogImpl::OnCommand(id);
}

// --- The view's side of the wizards ----------------------------------------------------------

void Ck4vConvChildView::RegisterViewpointWizard() {
    auto& commands = Commands();
    commands.On(res::cmd::ConvViewpointWizard, [this] { OnViewpointWizard(false); });
    commands.On(res::cmd::ConvSilentViewpointWizard, [this] { OnViewpointWizard(true); });
    for (ui::CommandId id : {res::cmd::ConvViewpointWizard, res::cmd::ConvSilentViewpointWizard}) {
        commands.OnUpdate(id, [this](ui::CommandUI& item) {
            item.Enable(player_ != nullptr && Job() != nullptr);
        });
    }
    commands.On(res::cmd::ConvStartPicking, [this] {
        if (tool_) {
            tool_->OnStartCommand();
        }
    });
    commands.OnUpdate(res::cmd::ConvStartPicking,
                      [this](ui::CommandUI& item) { item.Enable(tool_ != nullptr); });
    commands.On(res::cmd::ConvSnapToCorners, [this] {
        if (tool_) {
            tool_->OnToggleCommand();
        }
    });
    commands.OnUpdate(res::cmd::ConvSnapToCorners, [this](ui::CommandUI& item) {
        const auto* tool = dynamic_cast<const CTool3PointViewing*>(tool_.get());
        item.Enable(tool != nullptr);
        item.SetCheck(tool != nullptr && tool->SnapsToCorners() ? 1 : 0);
    });
    OnMessageId(kViewSurfaceStep, [this](ui::WParam step, ui::LParam) {
        const std::uint32_t page = CWizPovPage::TemplateOfStep(static_cast<int>(step));
        if (page != 0 && CWizPovPage(page, this).DoModal() == ui::kIdOk) {
            ShowViewpointHint(static_cast<int>(step));
        } else {
            EndActiveTool();
        }
        return 0;
    });
    OnMessageId(kViewPickingStep, [this](ui::WParam step, ui::LParam) {
        ShowViewpointHint(static_cast<int>(step));
        return 0;
    });
    OnMessageId(kViewThreePointEnded, [this](ui::WParam, ui::LParam) {
        // An end heard while a newer run is active is the old run's: the new one keeps its
        // hint and its fading.
        if (dynamic_cast<CTool3PointViewing*>(ActiveTool()) != nullptr) {
            return 0;
        }
        brightnessOverride_ = false;
        brightnessFactor_ = kSurfaceBrightness;
        RebuildShownObjects();
        CloseViewpointHint();
        return 0;
    });
}

void Ck4vConvChildView::OnViewpointWizard(bool silent) {
    Ck4vConvDoc* document = GetDocument();
    if (document == nullptr || !player_) {
        return;
    }
    const auto backgroundMissing = [&] {
        if (SuitsTheViewpointWizards(document->GetBackgroundSettings())) {
            return false;
        }
        ui::MessageBox(this,
                       ui::LoadString(res::str::ConvNeedsPictureBackground) + "\n" +
                           ui::LoadString(res::str::ConvNeedsPictureBackgroundHow),
                       ui::kMbOk | ui::kMbIconError, {}, res::str::ConvNeedsPictureBackground);
        return true;
    };
    if (backgroundMissing()) {
        return;
    }
    CK4VConverterApp* app = CK4VConverterApp::Get();
    if (silent) {
        if (app == nullptr || app->GetProfileInt(kWizardSection, kDontShowHintKey, 0) == 0) {
            bool dontShowAgain = false;
            if (CSilentPovWizDlg(dontShowAgain, this).DoModal() != ui::kIdOk) {
                return;
            }
            if (dontShowAgain && app != nullptr) {
                app->WriteProfileInt(kWizardSection, kDontShowHintKey, 1);
            }
        }
    } else if (CWizPovPage(CWizPovPage::TemplateOfStep(0), this).DoModal() != ui::kIdOk) {
        return;
    }
    if (silent && backgroundMissing()) {
        return;  // the background may have changed while the hint stood open
    }
    EndActiveTool();
    LayThePictureAsAPlainBackground(*document);
    // The scene is dimmed so that the background picture shows through it.
    brightnessFactor_ = kSurfaceBrightness;
    brightnessOverride_ = true;
    RebuildShownObjects();
    SetActiveTool(std::make_unique<CTool3PointViewing>(player_.get(), this, silent));
    ShowViewpointHint(0);
}

void Ck4vConvChildView::LayThePictureAsAPlainBackground(Ck4vConvDoc& document) {
    BackgroundSettings* background = document.GetBackgroundSettings();
    if (background == nullptr || background->kind != background_kind::kProjectedFit) {
        return;
    }
    // The wizards fit the camera over the picture laid as a plain background.
    background->kind = background_kind::kPicture;
    document.SetModified(true);
    UpdateBackground();
}

void Ck4vConvChildView::ShowViewpointHint(int step) {
    Ck4vConvMainFrame* frame = MainFrame();
    if (frame == nullptr) {
        return;
    }
    const bool hintShown =
        dynamic_cast<CPovWizHintDlg*>(frame->SidePanel().FullDialog()) != nullptr;
    const bool wasVisible = CloseToolDialogs(true);
    if (!hintShown) {
        sidePanelBeforeHint_ = wasVisible;
    }
    auto hint = std::make_unique<CPovWizHintDlg>(this, step);
    if (!hint->CreateChild(frame)) {
        return;
    }
    ShowToolDialog(std::move(hint));
    SetSidePanelVisible(true);
    if (player_) {
        player_->SetFocus();
    }
}

bool Ck4vConvChildView::CloseViewpointHint() {
    Ck4vConvMainFrame* frame = MainFrame();
    if (frame == nullptr ||
        dynamic_cast<CPovWizHintDlg*>(frame->SidePanel().FullDialog()) == nullptr) {
        return false;
    }
    ShowToolDialog(nullptr);
    SetSidePanelVisible(sidePanelBeforeHint_);
    if (player_) {
        player_->SetFocus();
    }
    return true;
}

}  // namespace converter
