#pragma once
// The record of one band of a dialog container.
//
// A record owns its caption button, its factory and a dialog its factory made; it can be moved
// (between containers, into a torn-off frame) but never copied, so each of those has exactly
// one owner. A band with sub-bands shows one of them at a time: the record then mirrors the
// active sub-band's dialog, flags, group, user value and heights, while the sub-band keeps its
// factory and what the factory made.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/dialog_container_if.h"

namespace ui {
class Window;
}

namespace framework {

class CZFDlgExpandButton;

struct BandRecord {
    BandRecord();
    ~BandRecord();
    BandRecord(BandRecord&&) noexcept;
    BandRecord& operator=(BandRecord&&) noexcept;
    BandRecord(const BandRecord&) = delete;
    BandRecord& operator=(const BandRecord&) = delete;

    bool Has(BandFlag flag) const { return (flags & flag) != 0; }
    bool HasSubBands() const { return !subBands.empty(); }
    // The dialog is still to be made (by this band's factory or by its active sub-band's).
    bool NeedsRealizing() const;
    // The active sub-band, or null.
    BandRecord* ActiveSubBand();
    const BandRecord* ActiveSubBand() const;

    std::unique_ptr<CZFDlgExpandButton> caption;
    std::unique_ptr<CZFBandDialogFactory> factory;
    ui::Window* dialog = nullptr;
    // What the factory made; dialog points at it.
    std::unique_ptr<ui::Window> ownedDialog;
    std::uint32_t flags = 0;
    // Offset of the caption from the top of the content; set by layout.
    int top = 0;
    int height = 0;
    // The dialog's full height, which a variable-height band gets back when it expands.
    int naturalHeight = 0;
    int width = 0;
    int minHeight = 0;
    bool expanded = true;
    bool hidden = false;
    BandId id = 0;
    // Handed to the caption button; the low 16 bits of the id unless given.
    std::uint32_t group = 0;
    std::vector<BandRecord> subBands;
    // Index into subBands of the one the record mirrors; -1 when none.
    int activeSubBand = -1;
    // Key of exclusive groups and of tab-mode groups.
    std::uint32_t userValue = 0;
    // Modes in which the band takes part.
    std::uint32_t modeMask = 0xFFFFFFFF;
};

}  // namespace framework
