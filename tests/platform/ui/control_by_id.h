#pragma once
// Finds a control by its id among the descendants of any widget: the controls of a dialog's
// pages, or of a panel that a file prompt was given. A dialog's own controls are reached with
// ui::Dialog::ItemWidget.

#include <QVariant>
#include <QWidget>
#include <cstdint>

namespace ui::testing {

// The first control of type T whose id property holds `id`; null when there is none.
template <class T = QWidget>
T* ControlById(const QWidget& parent, std::uint32_t id) {
    for (T* control : parent.findChildren<T*>()) {
        bool isNumber = false;
        if (control->property("id").toUInt(&isNumber) == id && isNumber) {
            return control;
        }
    }
    return nullptr;
}

}  // namespace ui::testing
