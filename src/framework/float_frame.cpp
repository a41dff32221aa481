#include "framework/float_frame.h"

#include <QWidget>
#include <algorithm>

#include "framework/dialog_container_messages.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/screen.h"

namespace framework {

namespace {
constexpr std::uint32_t kContainerId = 1;
}  // namespace

ui::Rect ClampRectInto(const ui::Rect& rect, const ui::Rect& area) {
    if (area.IsEmpty()) {
        return rect;
    }
    const ui::Size size{std::min(rect.Width(), area.Width()),
                        std::min(rect.Height(), area.Height())};
    const int left = std::clamp(rect.left, area.left, area.right - size.width);
    const int top = std::clamp(rect.top, area.top, area.bottom - size.height);
    return ui::Rect::FromSize({left, top}, size);
}

CZFDlgContFloatFrmBase::CZFDlgContFloatFrmBase() {
    for (ui::MessageId id : {LayoutEnabledMessage(), SizeChangedMessage()}) {
        OnMessageId(id, [this](ui::WParam, ui::LParam) -> ui::LResult {
            SetTimer(kUpdateTimer, kUpdateDelayMs);
            return 0;
        });
    }
}

CZFDlgContFloatFrmBase::~CZFDlgContFloatFrmBase() {
    Destroy();
}

bool CZFDlgContFloatFrmBase::OnCreate() {
    const ui::Rect inner = ClientRect().Inflate(-kMargin, -kMargin);
    return container_.Create(this, inner, ui::kStyleChild | ui::kStyleVisible, kContainerId);
}

void CZFDlgContFloatFrmBase::OnSize(ui::Size client) {
    (void)client;
    RecalcLayout();
}

void CZFDlgContFloatFrmBase::RecalcLayout() {
    if (container_.Exists()) {
        container_.Move(ClientRect().Inflate(-kMargin, -kMargin));
    }
}

CZFDialogContainer* CZFDlgContFloatFrmBase::FindContainerOf(BandId id) {
    return container_.FindBandIndexById(id) >= 0 ? &container_ : nullptr;
}

CZFDialogContainer* CZFDlgContFloatFrmBase::FindContainerHolding(ui::Window* dialog) {
    return dialog != nullptr && container_.FindBandIndexByDialog(dialog) >= 0 ? &container_
                                                                              : nullptr;
}

void CZFDlgContFloatFrmBase::ShowFloater(bool show) {
    if (show) {
        ShowNoActivate();
    } else {
        Hide();
    }
}

void CZFDlgContFloatFrmBase::UpdateFrameSize() {
    if (!Exists()) {
        return;
    }
    const ui::Size inner{container_.GetPreferredWidth(true), container_.GetPreferredHeight()};
    const ui::Rect now = WindowRect();
    const ui::Size outer{inner.width + 2 * kMargin, inner.height + 2 * kMargin};
    if (outer != now.GetSize()) {
        Move(ui::Rect::FromSize(now.TopLeft(), outer));
    }
    RecalcLayout();
}

void CZFDlgContFloatFrmBase::SetTitle(const std::string& title) {
    title_ = title;
    SetText(title);
}

void CZFDlgContFloatFrmBase::OnTimer(std::uint32_t id) {
    if (id != kUpdateTimer) {
        return;
    }
    KillTimer(kUpdateTimer);
    if (container_.GetBandCount() == 0) {
        ShowFloater(false);
        SetTitle({});
        return;
    }
    UpdateFrameSize();
}

bool CZFDlgContFloatFrame::Create(ui::FrameWindow& parent, CZFMultiDlgContainer* owner,
                                  const ui::Rect& rect, bool show) {
    owner_ = owner;
    const ui::Rect placed = ClampRectInto(rect, ui::WorkAreaNearest(rect.TopLeft()));
    if (!ui::Window::Create(nullptr, placed, 0, ui::kStylePopup, "zfDlgContFloatFrame")) {
        return false;
    }
    if (parent.widget() != nullptr) {
        // Above the main frame, and gone with it.
        widget()->setParent(parent.widget(), Qt::Tool);
        widget()->move(placed.left, placed.top);
        widget()->resize(placed.Width(), placed.Height());
    }
    ShowFloater(show);
    return true;
}

}  // namespace framework
