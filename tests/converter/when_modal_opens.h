#pragma once
// For tests driven with the real mouse: a script that runs once a modal dialog of a given type
// is up, inside the dialog's own modal loop.

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <functional>

#include "platform/ui/window.h"

namespace converter::testing {

template <typename DialogType>
class WhenModalOpens {
  public:
    explicit WhenModalOpens(std::function<void(DialogType&)> script) : script_(std::move(script)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<DialogType*>(
                ui::Window::FromWidget(QApplication::activeModalWidget()));
            if (dialog != nullptr && !ran_) {
                ran_ = true;
                timer_.stop();
                script_(*dialog);
            }
        });
        timer_.start(100);
    }
    bool Ran() const { return ran_; }

  private:
    std::function<void(DialogType&)> script_;
    QTimer timer_;
    bool ran_ = false;
};

}  // namespace converter::testing
