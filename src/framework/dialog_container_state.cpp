// The layout state of a dialog container: which bands are open and how high they are.

#include <algorithm>

#include "framework/caption_button.h"
#include "framework/dialog_container.h"
#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

namespace framework {

namespace {

// A stored height is taken only within what a band can be: at least its minimum, and no
// taller than the largest client the container lays out, so that a damaged block cannot
// make the sum of the bands overflow.
int StoredHeight(int stored, const BandRecord& band) {
    return std::clamp(stored, band.minHeight,
                      std::max(band.minHeight, CZFDialogContainer::kLargestClient));
}

}  // namespace

std::size_t CZFDialogContainer::GetLayoutStateSize() {
    return kLayoutStateHeaderSize + kLayoutStateEntrySize * bands_.size();
}

bool CZFDialogContainer::SaveLayoutState(std::span<std::uint8_t> buffer) {
    if (buffer.size() < GetLayoutStateSize()) {
        return false;
    }
    base::ByteWriter out;
    out.U32(kLayoutStateVersion);
    for (const BandRecord& band : bands_) {
        out.U32(band.id);
        out.U32(band.expanded ? 1 : 0);
        out.I32(band.height);
        out.I32(band.naturalHeight);
    }
    std::copy(out.bytes().begin(), out.bytes().end(), buffer.begin());
    return true;
}

bool CZFDialogContainer::LoadLayoutState(std::span<const std::uint8_t> state) {
    base::ByteReader in(state);
    if (state.size() < kLayoutStateHeaderSize || in.U32() != kLayoutStateVersion) {
        return false;
    }
    // A partial entry at the end is left alone.
    while (in.remaining() >= kLayoutStateEntrySize) {
        const BandId id = in.U32();
        const bool expanded = in.U32() != 0;
        const int height = in.I32();
        const int naturalHeight = in.I32();
        const auto band = std::find_if(bands_.begin(), bands_.end(),
                                       [id](const BandRecord& b) { return b.id == id; });
        if (band == bands_.end()) {
            continue;
        }
        band->expanded = expanded;
        if (band->Has(kBandVariableHeight)) {
            band->height = StoredHeight(height, *band);
            band->naturalHeight = StoredHeight(naturalHeight, *band);
        }
        if (band->caption) {
            band->caption->SetExpanded(expanded);
        }
    }
    RefreshCaptions();
    RecalcLayout();
    return true;
}

}  // namespace framework
