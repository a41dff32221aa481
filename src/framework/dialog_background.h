#pragma once
// The background of a framework dialog: the window colour, or a tiled image, with a band image
// repeated down the left edge and a small band image in the top-left corner. A dialog inside
// another framework dialog continues its parent's background. Controls ask for the part under
// them with "ZF_WM_DRAW_CHILD_BACKGROUND" (wParam a QPainter*, lParam a ui::Rect* in global
// coordinates); the same drawing serves for painting dialogs into pictures.
//
// A background of one colour is filled directly; any other is composed once per size into a
// cached picture that every request copies from.

#include <QColor>
#include <QImage>
#include <cstdint>
#include <optional>

#include "platform/ui/geometry.h"
#include "platform/ui/message.h"

class QPainter;

namespace framework {

class CZFDialogImpl;

ui::MessageId DrawChildBackgroundMessage();
// A container tells a dialog whether it sits in a standard band (wParam 1) or not.
ui::MessageId BandIsStandardMessage();

// Resource ids an image id of 1 stands for.
inline constexpr std::uint32_t kDefaultTileImage = 3248;
inline constexpr std::uint32_t kDefaultSmallBandImage = 3249;

// The colour of an image whose pixels all have one colour; nothing for any other image.
std::optional<QColor> SingleColourOf(const QImage& image);

class CZFDialogBackground {
  public:
    // Image ids: 0 none; 1 the default tile or small band image; the band image id 1 is none.
    void SetImages(std::uint32_t tileId, std::uint32_t bandId, std::uint32_t smallBandId);
    // Images given directly, for dialogs that make their own.
    void SetImages(QImage tile, QImage band, QImage smallBand);
    // The standard small band image (3249) in the corner, or none; a change drops the composed
    // picture and the colour found. Answers whether anything changed.
    bool SetStandardBand(bool standard);
    void SetNoBackground(bool on) { noBackground_ = on; }
    bool NoBackground() const { return noBackground_; }
    bool HasBand() const { return !band_.isNull() || !smallBand_.isNull(); }

    // The one colour of the background, when it has one.
    std::optional<QColor> UniformColour(const CZFDialogImpl& dialog);
    // Paints the background under the rectangle (the dialog's client coordinates); false with
    // the no-background flag.
    bool Draw(const CZFDialogImpl& dialog, QPainter& painter, const ui::Rect& client);
    // Forgets the composed picture (the size changed).
    void DropCache() { cache_ = QImage(); }
    bool HasCache() const { return !cache_.isNull(); }

  private:
    const QImage& Composed(const CZFDialogImpl& dialog);

    QImage tile_, band_, smallBand_;
    QImage cache_;
    enum class State { Unknown, Uniform, Mixed } state_ = State::Unknown;
    QColor colour_;
    bool noBackground_ = false;
    bool standardBand_ = false;
};

}  // namespace framework
