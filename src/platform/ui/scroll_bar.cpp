#include "platform/ui/scroll_bar.h"

#include <QAbstractSlider>
#include <QScrollBar>
#include <algorithm>

namespace ui {

namespace {

// Qt's slider actions and the requests they stand for.
struct ActionRequest {
    int action;
    ScrollRequest request;
};
constexpr ActionRequest kActionRequests[] = {
    {QAbstractSlider::SliderSingleStepSub, kScrollLineUp},
    {QAbstractSlider::SliderSingleStepAdd, kScrollLineDown},
    {QAbstractSlider::SliderPageStepSub, kScrollPageUp},
    {QAbstractSlider::SliderPageStepAdd, kScrollPageDown},
    {QAbstractSlider::SliderMove, kScrollThumbTrack},
    {QAbstractSlider::SliderToMinimum, kScrollTop},
    {QAbstractSlider::SliderToMaximum, kScrollBottom},
};

}  // namespace

bool ScrollBar::Create(Window* parent, const Rect& rect, std::uint32_t id, std::uint32_t style) {
    return Window::Create(parent, rect, id, style);
}

QWidget* ScrollBar::CreateWidget(QWidget* parent) {
    auto* bar = new QScrollBar(Qt::Vertical, parent);
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar,
                     [this](int action) { Request(action); });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [this, bar] {
        if (Parent() != nullptr) {
            Parent()->Send(kScrollMessage, PackScrollRequest(kScrollThumbPosition, bar->value()),
                           reinterpret_cast<LParam>(this));
        }
    });
    return bar;
}

void ScrollBar::Request(int qtAction) {
    auto* bar = static_cast<QScrollBar*>(widget());
    const auto* found =
        std::find_if(std::begin(kActionRequests), std::end(kActionRequests),
                     [qtAction](const ActionRequest& a) { return a.action == qtAction; });
    if (bar == nullptr || Parent() == nullptr || found == std::end(kActionRequests)) {
        return;
    }
    // Qt has moved the slider already; the parent decides where it really goes.
    const int thumb = bar->sliderPosition();
    const int before = bar->value();
    bar->setSliderPosition(before);
    Parent()->Send(kScrollMessage, PackScrollRequest(found->request, thumb),
                   reinterpret_cast<LParam>(this));
}

void ScrollBar::SetScrollInfo(const Info& info) {
    auto* bar = static_cast<QScrollBar*>(widget());
    if (bar == nullptr) {
        return;
    }
    const QSignalBlocker quiet(bar);
    bar->setRange(info.minimum, std::max(info.minimum, info.maximum - info.page));
    bar->setPageStep(std::max(1, info.page));
    bar->setValue(info.position);
    bar->setSliderPosition(info.position);
}

ScrollBar::Info ScrollBar::GetScrollInfo() const {
    const auto* bar = static_cast<const QScrollBar*>(widget());
    if (bar == nullptr) {
        return {};
    }
    return {bar->minimum(), bar->maximum() + bar->pageStep(), bar->pageStep(), bar->value()};
}

}  // namespace ui
