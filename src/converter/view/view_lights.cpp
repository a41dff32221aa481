// The view's lights: light groups, the light manager in the side panel, the light tool, the
// light gizmo's source and the light-buffer options.

#include "converter/application/app.h"
#include "converter/application/conversion_progress.h"
#include "converter/document/conversion_job.h"
#include "converter/document/document.h"
#include "converter/tools/light_pos_tool.h"
#include "converter/view/light_buffer_dialog.h"
#include "converter/view/light_manager.h"
#include "converter/view/view.h"
#include "engine/zv_api.h"
#include "framework/status_line.h"
#include "platform/math/vector.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

// The middle of the depth range, in normalised device coordinates.
constexpr float kMiddleDepth = 0.5f;

// The conversion's progress window over the view while the soft shadows are baked.
class CBakeProgress final : public IK4vPlayerWorkProgress {
  public:
    CBakeProgress(ui::Window* owner, const std::string& scene) : owner_(owner) {
        started_ =
            window_.Start(owner, ui::LoadString(res::str::ConvBakingSoftShadows) + "\n" + scene);
    }
    ~CBakeProgress() override {
        if (window_.Cancelled() && !ui::QuitRequested()) {
            framework::ZFSetStatusText(owner_, ui::LoadString(res::str::ConvSoftShadowsCancelled));
        }
    }
    bool OnStep(float done) override { return started_ && window_.SetProgress(done); }

  private:
    ui::Window* owner_;
    CConvProgDialog window_;
    bool started_ = false;
};

}  // namespace

void Ck4vConvChildView::OnLightGroupCommand(ui::CommandId id) {
    if (id < res::cmd::ConvLightGroupFirst || id > res::cmd::ConvLightGroupThird) {
        return;
    }
    SelectLightGroup(id - res::cmd::ConvLightGroupFirst);
}

void Ck4vConvChildView::RefreshLightTable(std::uint32_t group) {
    Ck4vConversionJob* job = Job();
    if (!player_ || job == nullptr) {
        return;
    }
    std::vector<std::vector<Light_*>> groups;
    if (const std::vector<StandardLights>* table = job->GetNonEmptyList()) {
        for (const StandardLights& lights : *table) {
            std::vector<Light_*>& handles = groups.emplace_back();
            for (const zoruvis::zvhLightWrapper& light : lights) {
                handles.push_back(light.Get());
            }
        }
    }
    player_->SetLightTable(groups);
    player_->SelectLightGroup(group);
}

math::Vec3 Ck4vConvChildView::GetPointInFront() {
    if (!player_) {
        return {};
    }
    const ui::Rect client = player_->ClientRect();
    PickRecord pick = player_->Pick({client.Width() / 2, client.Height() / 2});
    ZVReleaseMaterial(&pick.material);
    if (pick.valid) {
        return pick.hitPoint;
    }
    math::Mat4 inverse;
    if (ZVGetInverseViewProjectionMatrix(player_->EngineView(), &inverse) != base::kOk) {
        return {};
    }
    const math::Vec4 h = math::Transform(math::Vec4{0, 0, kMiddleDepth, 1}, inverse);
    return h.w != 0 ? math::Vec3{h.x / h.w, h.y / h.w, h.z / h.w} : math::Vec3{};
}

void Ck4vConvChildView::RegisterLightManager() {
    RegisterToolDialog(res::cmd::ConvPanelLights, [this]() -> std::unique_ptr<ui::Window> {
        Ck4vConversionJob* job = Job();
        if (job == nullptr || !player_) {
            return nullptr;
        }
        // Soft shadows would be baked again at every change.
        if (player_->ShadowsOn() && player_->SoftShadows()) {
            ui::MessageBox(this, res::str::ConvLightsShadowsOff, ui::kMbOk | ui::kMbIconInformation,
                           res::str::ConvLightsShadowsOff);
            player_->SetShadows(false, false);
        }
        return std::make_unique<CLightManagerDlg>(job, this, job->GetSceneOptionWord() & 3, true);
    });
}

void Ck4vConvChildView::OpenLightManager() {
    OpenToolDialog(res::cmd::ConvPanelLights);
}

void Ck4vConvChildView::AttachLightManager(CLightManagerDlg* dialog) {
    lightManager_ = dialog;
    UpdateRenderSink();
}

void Ck4vConvChildView::ReleaseLightManager(const CLightManagerDlg* dialog) {
    if (const auto* placing = dynamic_cast<const CLightPosTool*>(tool_.get());
        placing != nullptr && placing->Placement() == dialog) {
        EndActiveTool();
    }
    if (lightManager_ == dialog) {
        lightManager_ = nullptr;
        UpdateRenderSink();
    }
}

void Ck4vConvChildView::OnEditedLightChanged(bool rebuild) {
    Ck4vConversionJob* job = Job();
    if (!player_ || job == nullptr) {
        return;
    }
    // The control lights the scene with copies of the lamps: they are made again.
    SetSceneLightGroup(1u << (job->GetSceneOptionWord() & 3));
    if (player_->ShadowsOn()) {
        player_->SetShadows(false, player_->SoftShadows());
    }
    if (rebuild) {
        Post(kViewRebuildScene);
    }
    player_->Redraw();
}

void Ck4vConvChildView::EditLightBufferOptions() {
    Ck4vConversionJob* job = Job();
    CK4VConverterApp* app = CK4VConverterApp::Get();
    if (job == nullptr) {
        return;
    }
    // The dialog edits copies: Cancel leaves the job's options as they were.
    ZVLightBufferOptions options = job->GetLightBufferOptions();
    std::uint32_t flags = job->GetLightBufferFlags();
    CdlgLightBufOptions dialog(options, flags, app != nullptr ? &app->Profile() : nullptr, this);
    if (dialog.DoModal() != ui::kIdOk) {
        return;
    }
    job->GetLightBufferOptions() = options;
    job->GetLightBufferFlags() = flags;
    if (player_) {
        player_->SetLightBufferOptions(options);
    }
}

std::unique_ptr<IK4vPlayerWorkProgress> Ck4vConvChildView::StartBakeProgress() {
    Ck4vConvDoc* document = GetDocument();
    return std::make_unique<CBakeProgress>(this,
                                           document != nullptr ? document->Title() : std::string());
}

}  // namespace converter
