#pragma once
// The start-up picture, shown while the application starts. It can carry a short notice with
// two check boxes that the user must acknowledge before it goes ("I have read this" and "do
// not ask again"); the second choice is remembered in the profile ("splash ack"/"no need to
// ack"). It is painted on the user-interface thread, which is the only one that may paint:
// Finish pumps the program's events while it waits.
//
// Resources: 2431 the notice, 2435 and 2436 the box texts, 2432 and 2433 the box positions,
// 2434 the notice's position, 2403 the version text and 2405 its position, 2404 the text
// colour (0xAARRGGBB), 2437 and 2438 position and text of an extra line, image 100 the
// picture. A position is "x, y"; a negative coordinate counts back from the right or bottom.

#include <QCheckBox>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

namespace ui {
class Window;
}

namespace framework {

class CZFSplashDisplay {
  public:
    // The minimum time the picture stays up, in ms.
    static constexpr std::uint32_t kMinimumShowTime = 2500;

    // Without an owner: the start-up splash, shown at once in the middle of the screen. With
    // one: a picture over the owner that the user dismisses (Enter, Escape or a click).
    CZFSplashDisplay(ui::Window* owner, bool extraLine);
    ~CZFSplashDisplay();
    CZFSplashDisplay(const CZFSplashDisplay&) = delete;
    CZFSplashDisplay& operator=(const CZFSplashDisplay&) = delete;

    bool HasImage() const { return !image_.isNull(); }
    bool AcknowledgementRequired() const { return acknowledgementRequired_; }
    bool Acknowledged() const { return acknowledged_; }
    bool NoNeedToAcknowledge() const { return noNeed_; }
    bool WaitingForAcknowledgement() const { return waiting_; }
    QWidget* widget() const { return window_.data(); }
    QCheckBox* AcknowledgedBox() const { return acknowledgedBox_.data(); }
    QCheckBox* NoNeedBox() const { return noNeedBox_.data(); }

    // Shows the main window beneath the splash, waits until the picture has been up for the
    // minimum time and, when required, until the user acknowledged it; then closes it.
    void Finish(ui::Window* mainWindow);
    // Handles events until the time is up (no limit for -1) and no acknowledgement is owed.
    void WaitFor(std::int64_t milliseconds);

    // A position string in a client area of the size; the fallback when it does not read.
    static QPoint Position(const std::string& text, QSize client, QPoint fallback);

  private:
    class Window;
    void CreateWindow(ui::Window* owner);
    void Paint(QWidget& widget);
    void UpdateFromBoxes();
    void UpdateCursor();

    QPointer<QWidget> window_;
    QPointer<QCheckBox> acknowledgedBox_;
    QPointer<QCheckBox> noNeedBox_;
    std::uint32_t startTime_ = 0;
    bool ownerMode_ = false;
    QImage image_;
    std::string acknowledgementText_;
    bool noNeed_ = false;
    bool storedNoNeed_ = false;
    bool acknowledged_ = false;
    bool acknowledgementRequired_ = false;
    bool waiting_ = false;
    bool extraLine_ = false;
};

}  // namespace framework
