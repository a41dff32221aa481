#pragma once
// The focus-bar grip: a small picture button in the top corner of a dialog whose template has a
// focus bar. A click opens (or closes) the external focus bar, a window as high as the dialog
// that stands beside the dialog's parent: on its left, or on its right with the grip's picture
// mirrored when there is no room on the left. The dialog hands the grip its controls' notices,
// which the bar's buttons follow; "ZFCmdUI" refills the bar once 100 ms have passed without
// another. The application's grip hook realigns each grip when its dialog, the dialog's parent
// or the parent's parent moves or changes size, and when the dialog shows or hides.

#include <QImage>
#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/window.h"

namespace framework {

class CZFDialogImpl;
class CZFExternalFocusBarDlg;
class CZFFocusbar;

ui::MessageId FocusBarGripRealignMessage();
ui::MessageId ScreenPositionChangedMessage();

class CZFFocusbarGrip : public ui::Window {
  public:
    static constexpr std::uint32_t kControlId = 2215;
    static constexpr std::uint32_t kImageId = 3374;
    static constexpr std::uint32_t kRefillTimer = 1;
    static constexpr int kRefillDelayMs = 100;
    // Space between the external bar and the dialog's parent.
    static constexpr int kGap = 3;

    // Makes the button in the dialog and the external bar for the dialog's template.
    explicit CZFFocusbarGrip(CZFDialogImpl& dialog);
    ~CZFFocusbarGrip() override;
    CZFFocusbarGrip(const CZFFocusbarGrip&) = delete;
    CZFFocusbarGrip& operator=(const CZFFocusbarGrip&) = delete;

    // Every live grip, in creation order.
    static const std::vector<CZFFocusbarGrip*>& Grips();

    CZFDialogImpl& Dialog() const { return dialog_; }
    CZFExternalFocusBarDlg* External() const { return external_.get(); }
    CZFFocusbar* Bar() const;
    bool IsOpen() const { return open_; }
    bool IsMirrored() const { return mirrored_; }
    const QImage& ShownImage() const { return shown_; }
    int Refills() const { return refills_; }

    // The dialog's notices; each answers 0.
    ui::LResult OnFocusChanged(ui::Window* control, bool gained);
    ui::LResult OnCheckBoxChanged(ui::Window* control, int state);
    ui::LResult OnComboBoxChanged(ui::Window* control, bool changed);
    ui::LResult OnRadioChanged(ui::Window* control);
    ui::LResult OnCmdUI();
    // Shows, hides and places the external bar and the grip; E_FAIL without an external bar.
    ui::LResult Realign();

  protected:
    void OnPaint(QPainter& painter, const ui::Rect& dirty) override;
    void OnMouseUp(const ui::MouseEvent& e) override;
    void OnTimer(std::uint32_t id) override;
    void OnDestroy() override;

  private:
    void CreateExternal();
    void Refill();
    // The bar and the index of the item for a control; -1 when the bar has none.
    int ItemOf(ui::Window* control) const;
    bool MayShow() const;

    CZFDialogImpl& dialog_;
    QImage source_;
    QImage shown_;
    bool open_ = false;
    bool mirrored_ = false;
    int refills_ = 0;
    std::unique_ptr<CZFExternalFocusBarDlg> external_;
};

// Whether the dialog's template has a focus bar (a bar description with the template's id).
bool HasFocusBar(std::uint32_t templateId);

// The hook of the application: watches the moves, size changes and showing of the windows the
// grips follow, and posts the grips their realignment.
class CZFFocusBarGripsHook : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace framework
