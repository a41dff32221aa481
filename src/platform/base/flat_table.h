#pragma once
// A table from small keys to 32-bit numbers that keeps its entries in one array (open
// addressing, linear probing), so that a look-up costs about one cache line rather than a walk
// through separately allocated nodes. Entries are only ever added; the table grows at half full.
// A pointer into the table stays valid until the next entry is added.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace base {

template <typename Key, typename Hash, typename Equal = std::equal_to<Key>>
class FlatTable {
  public:
    // The number kept under `key`, or null.
    const std::uint32_t* Find(const Key& key) const {
        if (slots_.empty()) {
            return nullptr;
        }
        for (std::size_t i = Hash{}(key)&mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (!slot.used) {
                return nullptr;
            }
            if (Equal{}(slot.key, key)) {
                return &slot.value;
            }
        }
    }

    // The number kept under `key`, made `value` when the key is new; true when it was.
    std::pair<std::uint32_t*, bool> TryEmplace(const Key& key, std::uint32_t value) {
        if (2 * (count_ + 1) > slots_.size()) {
            Grow();
        }
        for (std::size_t i = Hash{}(key)&mask_;; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (!slot.used) {
                slot = {key, value, true};
                ++count_;
                return {&slot.value, true};
            }
            if (Equal{}(slot.key, key)) {
                return {&slot.value, false};
            }
        }
    }

  private:
    struct Slot {
        Key key{};
        std::uint32_t value = 0;
        bool used = false;
    };

    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.used) {
                std::size_t i = Hash{}(slot.key) & mask_;
                while (slots_[i].used) {
                    i = (i + 1) & mask_;
                }
                slots_[i] = slot;
            }
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

}  // namespace base
