#pragma once
// Extruded text: the outlines of a line of text, filled and pushed out into a solid.
//
// The text lies in the xy plane with its baseline on y = 0, starting at x = 0, in em units
// (the font's em is 1, whatever size it is asked for). The front cap lies in z = 0 and faces
// away from the extrusion; the back cap lies in z = extrusion; the sides join them. Every
// vertex of the front cap has the normal (0, 0, -1) and of the back cap (0, 0, 1) (swapped for
// a negative extrusion); side normals have z = 0 exactly and are shared across gentle turns of
// the outline, split at corners. Faces come front cap first, then back cap, then sides, and
// are wound clockwise seen from outside. Curves are cut into straight pieces that stray at
// most `deviation` em from them (0 or less picks 0.01). Overlapping outlines are merged first.
// An extrusion of 0 gives the two caps without sides.
//
// Glyph outlines come from the system's fonts, which needs a running QGuiApplication. A family
// that is not installed falls back to the default sans-serif font.

#include <optional>
#include <string>
#include <string_view>

#include "platform/mesh/mesh.h"

namespace mesh {

struct TextFont {
    std::string family;  // empty for the default sans-serif font
    bool bold = false;
    bool italic = false;
};

// A mesh of positions and normals, every face with attribute 0. Empty text, or text without
// visible glyphs, gives an empty mesh. Fails with a reason without a GUI application, for an
// extrusion that is not finite, and for text that needs more vertices than 16-bit indices reach.
std::optional<Mesh> ExtrudeText(std::string_view utf8Text, const TextFont& font, float deviation,
                                float extrusion, std::string* error = nullptr);

}  // namespace mesh
