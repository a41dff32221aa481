#include "converter/view/light_combos.h"

#include <optional>

#include "converter/document/conversion_job.h"
#include "platform/base/format.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

constexpr VocabularyEntry kLightTypes[] = {
    {res::str::ConvLightTypeDirectional, 3},
    {res::str::ConvLightTypePoint, 1},
    {res::str::ConvLightTypeSpot, 2},
};
constexpr VocabularyEntry kAttenuations[] = {
    {res::str::ConvAttenuationNone, 1},   {res::str::ConvAttenuationTiny, 2},
    {res::str::ConvAttenuationSmall, 3},  {res::str::ConvAttenuationMedium, 4},
    {res::str::ConvAttenuationStrong, 5}, {res::str::ConvAttenuationLinear, 6},
    {res::str::ConvAttenuationOwn, 7},
};
// The halo's text comes before the star's, but the star keeps its stored value.
constexpr VocabularyEntry kGlows[] = {
    {res::str::ConvGlowNone, 1}, {res::str::ConvGlowSoft, 2}, {res::str::ConvGlowRing, 3},
    {res::str::ConvGlowHalo, 4}, {res::str::ConvGlowStar, 5},
};
constexpr VocabularyEntry kFlares[] = {
    {res::str::ConvFlareNone, 1},
    {res::str::ConvFlareTwo, 2},
    {res::str::ConvFlareFour, 3},
    {res::str::ConvFlareSix, 4},
};
constexpr VocabularyEntry kShadowBufferResolutions[] = {
    {res::str::ConvShadowBufferLow, 0},
    {res::str::ConvShadowBufferMedium, 1},
    {res::str::ConvShadowBufferHigh, 2},
};
constexpr VocabularyEntry kShadowsOnWhat[] = {
    {res::str::ConvShadowsOnPlanes, 1},
    {res::str::ConvShadowsOnMirrors, 2},
    {res::str::ConvShadowsOnBoth, 3},
};
constexpr VocabularyEntry kStartViews[] = {
    {res::str::ConvLightGroupNameFirst, 0},
    {res::str::ConvLightGroupNameSecond, 1},
    {res::str::ConvLightGroupNameThird, 2},
};

// The standard lights' names, in the order of their slots.
constexpr std::uint32_t kStandardLightNames[] = {res::str::ConvStandardLightFirst,
                                                 res::str::ConvStandardLightSecond,
                                                 res::str::ConvStandardLightThird};

constexpr std::size_t kFillerLetter = 4;
constexpr std::uint32_t kLetteredGroups = 3;

char LetterAt(const std::string& letters, std::size_t index) {
    return index < letters.size() ? letters[index] : '?';
}

std::string GroupPrefix(std::uint32_t groups, const std::string& letters) {
    std::string prefix = "[";
    for (std::uint32_t group = 0; group < kLetteredGroups; ++group) {
        prefix += (groups & (1u << group)) != 0 ? LetterAt(letters, group)
                                                : LetterAt(letters, kFillerLetter);
    }
    return prefix + "] ";
}

}  // namespace

const std::span<const VocabularyEntry> kLightTypeEntries = kLightTypes;
const std::span<const VocabularyEntry> kAttenuationEntries = kAttenuations;
const std::span<const VocabularyEntry> kGlowEntries = kGlows;
const std::span<const VocabularyEntry> kFlareEntries = kFlares;
const std::span<const VocabularyEntry> kShadowBufferResolutionEntries = kShadowBufferResolutions;
const std::span<const VocabularyEntry> kShadowsOnWhatEntries = kShadowsOnWhat;
const std::span<const VocabularyEntry> kStartViewEntries = kStartViews;

std::string LoadVocabularyText(std::uint32_t stringId) {
    return ui::LoadString(stringId);
}

std::vector<LampListEntry> ListLamps(const Ck4vConversionJob& job, LampListState& state,
                                     std::int32_t& selection, const std::string& letters) {
    std::vector<LampListEntry> entries;
    std::optional<std::int32_t> chosen;
    const auto consider = [&](std::int32_t data, bool matches) {
        const bool newest = selection == kLampSelectNewest && data >= 0;
        if (matches && (newest || (state.selectFirst && !chosen))) {
            chosen = data;
        }
    };
    for (std::size_t i = 0; i < job.GetLampCount(); ++i) {
        std::uint32_t groups = 0;
        job.GetLamp(i, nullptr, &groups);
        const bool inFilter = (groups & state.groupMask) != 0;
        if (state.showGroups && !state.showAll && !inFilter) {
            continue;
        }
        std::string text = base::Format("%d", static_cast<int>(i + 1));
        if (state.showGroups) {
            text = GroupPrefix(groups, letters) + text;
        }
        const auto data = static_cast<std::int32_t>(i);
        entries.push_back({text, data});
        consider(data, inFilter || state.showAll);
    }
    for (std::size_t k = 0; k < state.standardLights.size() && k < std::size(kStandardLightNames);
         ++k) {
        if (state.standardLights[k] != 0) {
            entries.push_back({ui::LoadString(kStandardLightNames[k]), StandardLightData(k)});
            consider(StandardLightData(k), true);
        }
    }
    entries.push_back({ui::LoadString(res::str::ConvLampNew), kLampNew});
    if (state.showGroups) {
        if (state.showAll) {
            entries.push_back({ui::LoadString(res::str::ConvLampsOfGroup), kLampShowOneGroup});
        } else {
            entries.push_back({ui::LoadString(res::str::ConvLampsAll), kLampShowAllGroups});
        }
    }
    if ((selection == kLampSelectNewest || state.selectFirst) && chosen) {
        state.selectFirst = false;
        selection = *chosen;
    }
    return entries;
}

CExtLampNoCB::CExtLampNoCB(std::int32_t& selection, const Ck4vConversionJob* job)
    : CZFComboBoxTempl<std::int32_t>(selection), job_(job) {}

void CExtLampNoCB::Fill(std::int32_t& selection) {
    if (job_ == nullptr) {
        return;
    }
    const std::string letters =
        state_.showGroups ? ui::LoadString(res::str::ConvLampGroupLetters) : std::string();
    for (const LampListEntry& entry : ListLamps(*job_, state_, selection, letters)) {
        AddItem(entry.text, entry.data);
    }
}

}  // namespace converter
