#pragma once
// Picture buttons of the plant details: a picture with a caption over it, a picture the caller
// builds, and an image that can be dimmed to say "no". Each shows the same picture in all five
// states of the framework's image button.

#include <QImage>
#include <QObject>
#include <QSize>
#include <memory>
#include <string>

#include "framework/controls.h"

namespace dbui {

// Shows the picture in all five states of the button.
void SetAllStates(framework::CZFImageButton& button, const QImage& picture);

class CZFImageTextButton final : public framework::CZFImageButton {
  public:
    CZFImageTextButton();
    ~CZFImageTextButton() override;
    // False, and the pictures unchanged, when the file does not load as an image.
    bool LoadPictureFile(const std::string& path);
    // The same with a picture at hand (from the database, say); false for a null one.
    bool SetPicture(const QImage& picture);
    // Pictures larger than this are shown scaled down to fit, keeping their proportions; an
    // empty size shows every picture at its own size.
    void SetFitSize(const QSize& size) { fitSize_ = size; }
    // Drawn in red, centred on one line over the whole button.
    void SetCaption(std::string caption);
    const std::string& Caption() const { return caption_; }
    void OnAttached() override;

  private:
    class CaptionPainter;
    std::string caption_;
    QSize fitSize_;
    std::unique_ptr<CaptionPainter> painter_;
};

class CZFCustomImageButton final : public framework::CZFImageButton {
  public:
    void SetPicture(const QImage& picture);
};

class CZFDimImageButton final : public framework::CZFImageButton {
  public:
    // Shows the program's image of the id, dimmed or not.
    void ShowImage(std::uint32_t imageId, bool dimmed);
    // Dims the pictures of all five states.
    void Dim();
};

}  // namespace dbui
