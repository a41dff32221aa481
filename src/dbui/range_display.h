#pragma once
// A bar that shows a picture with the part outside a range faded: months of the year or the
// steps of a graded property, drawn along the picture's width.

#include <QImage>
#include <cstdint>

#include "framework/controls.h"

namespace dbui {

// Covers the whole image with white at three quarters (ARGB 0xC0FFFFFF): how a picture says
// "no" or "outside".
void DimImage(QImage& image);

// The image, 32-bit ARGB, with the part outside from..to (percent of the width) faded. When
// from lies after to, the range runs across the right edge back to the left one, and only the
// part between to and from fades. A range that starts within the first pixel fades nothing on
// the left.
QImage FadeOutsideRange(const QImage& image, double fromPercent, double toPercent);

// Attached to a label of a dialog template, which shows the prepared picture at its top left.
class CBmpRangeDisplay final : public framework::CZFControl {
  public:
    // Takes the program's image of the id; the prepared picture goes until SetRange.
    void SetImage(std::uint32_t imageId);
    void SetRange(double fromPercent, double toPercent);
    // What the control shows: null until an image and a range were set.
    const QImage& Shown() const { return shown_; }

    bool UpdateData(bool, bool, framework::CABScopeImpl*) override { return true; }
    std::string ValueText() const override { return {}; }
    void SetValueText(const std::string&) override {}
    void OnAttached() override { Show(); }

  private:
    void Show();
    QImage source_;
    QImage shown_;
};

}  // namespace dbui
