#pragma once
// The clipboard format that carries a material between windows and programs: its data is the
// material's serialised description, with the material's free text beside it as plain text.

namespace persistence {

inline constexpr char kMaterialClipboardFormat[] = "ZORUWARE_CF_CF_MATERIAL";

// True when the system clipboard holds a material. Needs the application's GUI to be running.
bool IsMaterialOnClipboard();

}  // namespace persistence
