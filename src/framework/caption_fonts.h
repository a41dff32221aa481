#pragma once
// The fonts of a dialog container's captions, from the string resources of the language:
// - the caption font from 2193 (face) and 2192 ("points,weight"), the small font of the second
//   line from 2196 and 2195; when both are given, the text offset from 2198 ("x,y");
// - otherwise face 2124 and 2125 ("points;x;y", the offsets optional) make what is missing:
//   bold for the caption, light and one point nearer to zero for the small font.
// A size that gives no height (missing, zero or unreadable) falls back to 12 pixels.

#include <QFont>

#include "platform/ui/geometry.h"

namespace framework {

struct CaptionFonts {
    QFont caption;
    QFont small;
    ui::Point textOffset;
};

// `dpi` is the pixels per inch of the container's screen; `offset` is kept unless a string
// gives one.
CaptionFonts LoadCaptionFonts(int dpi, ui::Point offset);

}  // namespace framework
