#pragma once
// A modeless window with a progress bar for long operations on the user-interface thread. Each
// step handles the events that are waiting, so windows keep painting and Cancel keeps working;
// Cancel only marks the dialog, and the operation sees false from its next step. A request to
// quit the program counts as cancelling and is passed on to the main loop.
//
// Code that only takes a plain progress function gets one from ProgressCallback: it drives the
// dialog made current by GetProgressCallback and answers 0 once there is none.

#include <cstdint>

#include "framework/dialog_impl.h"

class QProgressBar;

namespace framework {

class CZFProgressDialog : public CZFDialogImpl {
  public:
    static constexpr std::uint32_t kDefaultTemplate = 61740;
    static constexpr std::uint32_t kDefaultBarItem = 1000;
    static constexpr int kSteps = 1000;

    explicit CZFProgressDialog(std::uint32_t templateId = kDefaultTemplate,
                               std::uint32_t barItemId = kDefaultBarItem);
    ~CZFProgressDialog() override;

    // The caption from a string resource; 0 keeps the template's.
    void SetTextId(std::uint32_t id) { textId_ = id; }
    // The bar shows scale * fraction + offset.
    void SetScale(float offset, float scale) {
        offset_ = offset;
        scale_ = scale;
    }
    void SetRange(int low, int high);

    // Makes the window, centred over the window (the screen without one) and moved by
    // (dx, dy); a hidden dialog shows with the first step above 0. False when the template is
    // missing, cancelled or quitting.
    bool Start(ui::Window* centreOn, int dx = 0, int dy = 0, bool hidden = false);
    // False once the user cancelled or the program is quitting.
    virtual bool SetProgress(float fraction);
    virtual bool SetProgressEx(float fraction, int argument);
    // Closes the window; the dialog stops being the current one.
    virtual void Finish();
    bool PumpMessages();

    bool Cancelled() const { return cancelled_; }
    int Position() const;

    using Callback = int (*)(float fraction);
    using CallbackEx = int (*)(float fraction, int argument);
    Callback GetProgressCallback();
    CallbackEx GetProgressCallbackEx();
    static CZFProgressDialog* Current() { return current_; }

  protected:
    // Hears the argument of SetProgressEx before the step.
    virtual void OnProgressArgument(int argument) { (void)argument; }
    void OnCancel() override;
    void PlaceWindow() override;

  private:
    static int ProgressCallback(float fraction);
    static int ProgressCallbackEx(float fraction, int argument);
    QProgressBar* Bar() const;

    static CZFProgressDialog* current_;
    float offset_ = 0.0f;
    float scale_ = 1.0f;
    bool cancelled_ = false;
    std::uint32_t barItemId_;
    std::uint32_t textId_ = 0;
    ui::Window* centreOn_ = nullptr;
    int dx_ = 0;
    int dy_ = 0;
};

}  // namespace framework
