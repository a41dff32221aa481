#include "framework/band_record.h"

#include "framework/caption_button.h"

namespace framework {

BandRecord::BandRecord() = default;
BandRecord::~BandRecord() = default;
BandRecord::BandRecord(BandRecord&&) noexcept = default;
BandRecord& BandRecord::operator=(BandRecord&&) noexcept = default;

bool BandRecord::NeedsRealizing() const {
    if (factory) {
        return true;
    }
    const BandRecord* active = ActiveSubBand();
    return active != nullptr && active->NeedsRealizing();
}

BandRecord* BandRecord::ActiveSubBand() {
    return activeSubBand >= 0 && activeSubBand < static_cast<int>(subBands.size())
               ? &subBands[static_cast<std::size_t>(activeSubBand)]
               : nullptr;
}

const BandRecord* BandRecord::ActiveSubBand() const {
    return const_cast<BandRecord*>(this)->ActiveSubBand();
}

}  // namespace framework
