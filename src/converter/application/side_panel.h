#pragma once
// The side panel that the main frame docks at its right edge: at most two stacked windows
// below an optional top window, or one dialog that fills the whole panel and hides the others.
//
// It is also a dialog container: dialogs placed in it through the container interface stand
// in bands with their captions, in a container that shares the stacked windows' room (the
// panel lays it out as one more stacked window once it holds a band).

#include <memory>

#include "framework/dialog_container.h"
#include "framework/dialog_container_forwarder.h"
#include "platform/ui/control_bar.h"

namespace converter {

class CNoContainer : public ui::ControlBar, public framework::CZFDialogContainerForwarder {
  public:
    CNoContainer();
    ~CNoContainer() override;

    // The first call fills the first place, the second the second one; a third is refused and
    // leaves the window where it was, with its caller. The panel owns what it takes.
    bool AddBandAtFront(std::uint32_t bandId, std::unique_ptr<ui::Window>&& window);
    // Not owned; null clears it.
    void SetTopWindow(ui::Window* window);
    ui::Window* TopWindow() const { return topWindow_; }
    // The panel is the one owner of its full dialog: a new one (or null) deletes the old one
    // and null shows the stacked windows again. Others keep the answered weak reference, which
    // reads null once the dialog has gone.
    ui::WindowRef SetFullDialog(std::unique_ptr<ui::Window> dialog);
    ui::Window* FullDialog() const { return fullDialog_.get(); }

    // 284 pixels at 96 dots per inch, or the full dialog's width and 3 when that is wider, or
    // the width that the top window's controls need; as high as the frame's client area.
    ui::Size CalcFixedLayout(bool stretch, bool horizontal) override;

    // The container that holds the panel's bands.
    framework::CZFDialogContainer& Bands() { return bands_; }

  protected:
    bool OnCreate() override;
    void OnSize(ui::Size client) override;
    void OnDestroy() override;
    framework::CZFDialogContainerIF& Target() override { return bands_; }
    void AfterBandsChanged() override;

  private:
    void Layout(ui::Size client);

    std::unique_ptr<ui::Window> first_;
    std::unique_ptr<ui::Window> second_;
    std::uint32_t firstBandId_ = 0;
    std::uint32_t secondBandId_ = 0;
    ui::Window* topWindow_ = nullptr;
    std::unique_ptr<ui::Window> fullDialog_;
    int fullDialogWidth_ = 0;
    framework::CZFDialogContainer bands_;
};

}  // namespace converter
