#pragma once
// A tab control: a row of tabs along the top and a framed display area below it, into which
// the owner places child windows. Clicking a tab selects it and then posts kNotifyMessage
// (the control's id, kNotifyClick) to the parent.

#include <QFont>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/window.h"

class QTabBar;

namespace ui {

// (control id, notification code); the numbers are the window system's.
inline constexpr MessageId kNotifyMessage = 0x004E;
inline constexpr LParam kNotifyClick = -2;

class TabControl : public Window {
  public:
    TabControl();
    ~TabControl() override;

    // The tab gets the text and carries the value; index past the end appends.
    void InsertItem(int index, const std::string& text, std::intptr_t value);
    void DeleteAllItems();
    int ItemCount() const;
    std::string ItemText(int index) const;
    std::intptr_t ItemValue(int index) const;
    void SetCurSel(int index);
    // -1 without tabs.
    int GetCurSel() const;
    void SetTabFont(const QFont& font);
    // The display area of a window rectangle, or (larger) the window rectangle a display area
    // needs. Both in the same coordinates.
    Rect AdjustRect(bool larger, const Rect& rect) const;
    // The display area in client coordinates.
    Rect DisplayRect() const { return AdjustRect(false, ClientRect()); }
    // The tab row's rectangle of a tab, in client coordinates.
    Rect TabRect(int index) const;

  protected:
    bool OnCreate() override;
    void OnSize(Size client) override;
    void OnPaint(QPainter& painter, const Rect& dirty) override;
    void OnDestroy() override;

  private:
    int TabRowHeight() const;

    QTabBar* tabs_ = nullptr;
    std::vector<std::intptr_t> values_;
};

}  // namespace ui
