#include "framework/window_animation.h"

#include <QApplication>
#include <QPropertyAnimation>
#include <QWidget>

#include "framework/app.h"
#include "platform/base/registry.h"
#include "platform/ui/window.h"

namespace framework {

std::uint32_t WindowAnimationFlags(bool show, SlideDirection direction, bool fade) {
    if (fade) {
        return show ? kAnimateActivate | kAnimateCentre : kAnimateBlend | kAnimateHide;
    }
    struct Row {
        std::uint32_t show, hide;
    };
    static constexpr Row kRows[] = {
        {kAnimateSlide | kAnimateActivate | kAnimateHorizontalPositive,
         kAnimateBlend | kAnimateHide | kAnimateHorizontalNegative},
        {kAnimateSlide | kAnimateActivate | kAnimateVerticalPositive,
         kAnimateBlend | kAnimateHide | kAnimateVerticalNegative},
        {kAnimateSlide | kAnimateActivate | kAnimateHorizontalNegative,
         kAnimateBlend | kAnimateHide | kAnimateHorizontalPositive},
        {kAnimateSlide | kAnimateActivate | kAnimateVerticalNegative,
         kAnimateBlend | kAnimateHide | kAnimateVerticalPositive},
    };
    const Row& row = kRows[static_cast<int>(direction) & 3];
    return show ? row.show : row.hide;
}

bool WindowAnimationAllowed() {
    static const bool allowed = [] {
        CZFWinAppImpl* app = ZFGetApp();
        const std::string key = app != nullptr
                                    ? "Software\\" + app->GetCompanyName() + "\\zoruware Engine"
                                    : std::string("Software\\zoruware\\zoruware Engine");
        return base::Registry::CurrentUser().GetDword(key, "OverrideWindowAnimation").value_or(0) ==
               0;
    }();
    return allowed;
}

void AnimateShowWindow(ui::Window& window, bool show, SlideDirection direction, int timeMs) {
    QWidget* widget = window.widget();
    if (widget == nullptr) {
        return;
    }
    if (!WindowAnimationAllowed() || !QApplication::isEffectEnabled(Qt::UI_AnimateMenu) ||
        timeMs <= 0) {
        window.Show(show);
        return;
    }
    const std::uint32_t flags =
        WindowAnimationFlags(show, direction, QApplication::isEffectEnabled(Qt::UI_FadeMenu));
    if ((flags & (kAnimateBlend | kAnimateCentre)) != 0) {
        auto* fade = new QPropertyAnimation(widget, "windowOpacity", widget);
        fade->setDuration(timeMs);
        fade->setStartValue(show ? 0.0 : 1.0);
        fade->setEndValue(show ? 1.0 : 0.0);
        if (show) {
            widget->setWindowOpacity(0.0);
            window.Show(true);
        } else {
            QObject::connect(fade, &QPropertyAnimation::finished, widget, [widget] {
                widget->hide();
                widget->setWindowOpacity(1.0);
            });
        }
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    // A slide: the window grows out of the edge it comes from.
    const QRect end = widget->geometry();
    QRect start = end;
    if ((flags & kAnimateHorizontalPositive) != 0) {
        start.setWidth(1);
    } else if ((flags & kAnimateHorizontalNegative) != 0) {
        start.setLeft(end.right());
    } else if ((flags & kAnimateVerticalPositive) != 0) {
        start.setHeight(1);
    } else {
        start.setTop(end.bottom());
    }
    auto* slide = new QPropertyAnimation(widget, "geometry", widget);
    slide->setDuration(timeMs);
    slide->setStartValue(start);
    slide->setEndValue(end);
    window.Show(true);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace framework
