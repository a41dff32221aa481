#pragma once
// The combo boxes of the light vocabulary (light type, attenuation, glow, flare, shadow-buffer
// resolution, what takes shadows and mirrors, the light group at start) and the lamp combo of
// the light manager.
//
// Each vocabulary combo lists string resources whose entries carry the stored values; a store
// with no entry chosen keeps the bound value.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/controls.h"

namespace converter {

class Ck4vConversionJob;

// The text of a vocabulary entry: its string resource.
std::string LoadVocabularyText(std::uint32_t stringId);

struct VocabularyEntry {
    std::uint32_t stringId;
    std::int64_t value;
};

extern const std::span<const VocabularyEntry> kLightTypeEntries;
extern const std::span<const VocabularyEntry> kAttenuationEntries;
extern const std::span<const VocabularyEntry> kGlowEntries;
extern const std::span<const VocabularyEntry> kFlareEntries;
extern const std::span<const VocabularyEntry> kShadowBufferResolutionEntries;
extern const std::span<const VocabularyEntry> kShadowsOnWhatEntries;
extern const std::span<const VocabularyEntry> kStartViewEntries;

// A combo of one vocabulary. With `zeroBecomes` set, a bound value of 0 becomes that value when
// the list is filled (an unset choice shows the default).
template <std::integral Value>
class CVocabularyComboBox : public framework::CZFComboBoxTempl<Value> {
  public:
    CVocabularyComboBox(Value& variable, std::span<const VocabularyEntry> entries,
                        Value zeroBecomes = 0)
        : framework::CZFComboBoxTempl<Value>(variable),
          entries_(entries),
          zeroBecomes_(zeroBecomes) {}

  protected:
    void Fill(Value& value) override {
        if (value == 0 && zeroBecomes_ != 0) {
            value = zeroBecomes_;
        }
        for (const VocabularyEntry& entry : entries_) {
            this->AddItem(LoadVocabularyText(entry.stringId), entry.value);
        }
    }

  private:
    std::span<const VocabularyEntry> entries_;
    Value zeroBecomes_;
};

// The lamp combo's item data beside lamp indices (0 and up) and standard lights (-1 - k).
inline constexpr std::int32_t kLampNew = -5000;
inline constexpr std::int32_t kLampNone = -5001;
inline constexpr std::int32_t kLampShowAllGroups = -5002;
inline constexpr std::int32_t kLampShowOneGroup = -5003;
inline constexpr std::int32_t kLampSelectNewest = -5004;

constexpr std::int32_t StandardLightData(std::size_t k) {
    return -1 - static_cast<std::int32_t>(k);
}

// What the lamp list shows, and the choice it makes while it is filled.
struct LampListState {
    std::uint32_t groupMask = 0;  // lamps of these groups, unless showAll
    // Per standard light of the group: non-zero when the group has it.
    std::vector<std::uint32_t> standardLights;
    bool selectFirst = false;  // choose the first matching entry on the next fill
    bool showAll = false;      // list the lamps of every group
    bool showGroups = false;   // prefix every lamp with its groups' letters
};

struct LampListEntry {
    std::string text;
    std::int32_t data;
};

// The entries of the lamp list: the lamps ("%d", their number from 1; with showGroups the
// groups' letters in brackets before it, a filler for each group the lamp is not in), the
// standard lights the group has, the new-lamp entry and, with showGroups, the toggle between all
// lamps and the group's. `letters` holds a letter for groups 0 to 2 and the filler at 4 (a
// shorter text takes '?'). With `selection` -5004 the newest matching lamp is chosen, with
// selectFirst the first matching entry; a chosen entry clears selectFirst and becomes
// `selection`.
std::vector<LampListEntry> ListLamps(const Ck4vConversionJob& job, LampListState& state,
                                     std::int32_t& selection, const std::string& letters);

class CExtLampNoCB : public framework::CZFComboBoxTempl<std::int32_t> {
  public:
    CExtLampNoCB(std::int32_t& selection, const Ck4vConversionJob* job);
    LampListState& State() { return state_; }

  protected:
    void Fill(std::int32_t& selection) override;

  private:
    const Ck4vConversionJob* job_;
    LampListState state_;
};

}  // namespace converter
