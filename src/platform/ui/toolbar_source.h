#pragma once
// The source form of toolbar descriptions (resources/toolbars/NNNN_name.txt) and its compiler
// into the "ZFTOOLBAR" resource: little-endian 16-bit words, a double word high word first.
// docs/toolbar-resources.md gives the word layout and what each field becomes on the bar.
//
//   toolbar NAME                      the toolbar's id (a name of ids.txt or a number)
//       flags N                       bar flags
//       direction N                   0 as given, 1 top to bottom, 2 left to right
//       text-colour R G B             normal label colour
//       checked-text-colour R G B     label colour of checked buttons
//       font FACE NORMAL CHECKED      face string id (0: the default face) and the two weights
//       layouts MASK                  frame layouts that show the bar
//       grid STEP                     grid step (written in the long header form)
//       background TILE FIRST END MODES
//       gradient DIRECTION FLAGS LEFT TOP RIGHT BOTTOM COLOUR1 COLOUR2 MODES
//       image-set ID IMAGE x8
//       image-triple-set ID (IMAGE X Y) x8
//       button COMMAND at X Y [state S IMAGE [X Y]]... [style BITS] [modes M] [parameter P]
//              [bracket B] [text X Y W H] [hit X Y W H] [pressed-offset DX DY] [sets A B]
//              [kind K]
//       control ID X Y W H [modes M] [parameter P] [value V]
//       image ID X Y W H [modes M] [parameter P] [value V] [fixed]
//   end
//
// Numbers are decimal or 0x hexadecimal; ids may be names of ids.txt. Style bits may be joined
// with '|' from: trailing checkgroup groupstart autorepeat checked pressed disabled hidden
// indeterminate textnear textfar. A button whose pictures are only states 7, 0 and 4 without
// offsets or sets is written as a simple button record; the others as eight-state records.
// Gradient colours are 0xAARRGGBB, or system colour indexes where FLAGS has bit 0 or bit 1.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ui {

// Compiles the source text; false with "line N: reason" in *error for anything it cannot read.
bool CompileToolbarSource(const std::string& text,
                          std::map<std::uint32_t, std::vector<std::uint8_t>>& out,
                          std::string* error);

}  // namespace ui
