#include "matselector/template_page.h"

#include <algorithm>

#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace matselector {

namespace {

// The choices of each kind: string ids, the item's position being its value.
constexpr std::uint32_t kTake = 19163;
constexpr std::uint32_t kKeep = 19164;
constexpr std::array<std::array<std::uint32_t, 6>, 19> kChoicesOfKind = {{
    {kTake, kKeep},                              // 0
    {kTake, kKeep, 19165, 19166},                // 1
    {kTake, kKeep},                              // 2
    {kTake, kKeep},                              // 3
    {kTake, kKeep},                              // 4
    {kTake, kKeep, 19167, 19168},                // 5
    {kTake, kKeep, 19169, 19170},                // 6
    {kTake, kKeep, 19179},                       // 7
    {kTake, kKeep, 19171, 19172, 19179, 19180},  // 8
    {kTake, kKeep, 19173, 19174},                // 9
    {kTake, kKeep, 19175, 19176, 19179, 19181},  // 10
    {kTake, kKeep, 19177, 19178, 19179, 19180},  // 11
    {kTake, kKeep, 19175, 19176, 19179, 19181},  // 12
    {kTake, kKeep, 19179},                       // 13
    {kTake, kKeep},                              // 14
    {kTake, kKeep, 19180},                       // 15
    {kTake, kKeep, 19181},                       // 16
    {kTake, kKeep},                              // 17
    {kTake, kKeep},                              // 18
}};

constexpr TemplateChoice kColourChoices[] = {
    {19108, 2, 0}, {19136, 0, 1}, {19103, 1, 2}, {19110, 3, 3}, {19114, 5, 4}, {19112, 4, 5},
};
constexpr TemplateChoice kTextureChoices[] = {
    {19116, 6, 6},
    {19122, 9, 9},
    {19118, 7, 14},
    {19130, 13, 15},
};
constexpr TemplateChoice kBumpChoices[] = {{19128, 12, 7}, {19124, 10, 10}, {19134, 15, 13}};
constexpr TemplateChoice kBumpObjectChoices[] = {
    {19128, 12, 7}, {19124, 10, 10}, {19134, 15, 13}, {19241, 17, 19}};
constexpr TemplateChoice kReflectionChoices[] = {{19120, 8, 8}, {19126, 11, 11}, {19135, 16, 12}};
constexpr TemplateChoice kReflectionObjectChoices[] = {
    {19120, 8, 8}, {19126, 11, 11}, {19236, 18, 20}};
constexpr TemplateChoice kGeneralChoices[] = {{19132, 14, 16}};

// The labels of the bump-map and reflection-map sub-pages in object mode.
constexpr TemplateLabel kBumpObjectLabels[] = {
    {19237, res::str::MatSelTemplateLayer},
    {19239, res::str::MatSelTemplateLayerTransform},
    {19238, res::str::MatSelTemplateLayerOpacity},
};
constexpr TemplateLabel kReflectionObjectLabels[] = {
    {19232, res::str::MatSelTemplateLayer},
    {19234, res::str::MatSelTemplateLayerTransform},
};

constexpr std::uint32_t kBumpRemoved[] = {19241, 19240};
constexpr std::uint32_t kReflectionRemoved[] = {19236, 19235};
constexpr std::uint32_t kReflectionObjectRemoved[] = {19233, 19135};

enum SubPage : std::size_t { kColour, kTexture, kBump, kReflection, kGeneral };
constexpr std::uint32_t kSubPageTemplates[] = {19010, 19011, 19012, 19013, 19014};
// Band captions: the colour band's, then the sub-bands' in plain and in object mode.
constexpr std::uint32_t kSubBandCaptions[] = {19010, 19011, 19012, 19013, 19014};
constexpr std::uint32_t kSubBandObjectCaptions[] = {19010, 19213, 19214, 19215, 19014};

std::unique_ptr<framework::CZFComboBox> ChoiceCombo(std::int32_t& value, std::uint32_t kind) {
    auto combo = std::make_unique<framework::CZFComboBox>(value);
    const auto& choices = kChoicesOfKind[std::min<std::size_t>(kind, kChoicesOfKind.size() - 1)];
    for (std::size_t position = 0; position < choices.size() && choices[position] != 0;
         ++position) {
        combo->AddItem(ui::LoadString(choices[position]), static_cast<std::int64_t>(position));
    }
    return combo;
}

}  // namespace

CZMTemplateSubPage::CZMTemplateSubPage(MatSelectorEditState& state, std::uint32_t templateId,
                                       std::span<const TemplateChoice> choices,
                                       std::span<const std::uint32_t> removed,
                                       std::span<const TemplateLabel> labels)
    : CZMPage(state, templateId), labels_(labels) {
    for (const TemplateChoice& choice : choices) {
        AddControl(ChoiceCombo(state.templateValues[choice.value], choice.kind), choice.controlId);
    }
    for (std::uint32_t id : removed) {
        DeleteControlOnInit(id);
    }
}

bool CZMTemplateSubPage::OnInitDialog() {
    const bool result = CZMPage::OnInitDialog();
    for (const TemplateLabel& label : labels_) {
        SetItemText(label.labelId, ui::LoadString(label.textId));
    }
    return result;
}

void CZMTemplateSubPage::OnPageChanged(std::uint32_t senderId) {
    (void)senderId;
    StoreControls();
}

CZMTemplate::CZMTemplate(MatSelectorEditState& state) : state_(state) {}

CZMTemplate::~CZMTemplate() {
    for (auto& page : subPages_) {
        if (page != nullptr) {
            RemoveBand(page.get());
            page->Destroy();
        }
    }
    Destroy();
}

std::unique_ptr<CZMTemplateSubPage> CZMTemplate::MakeSubPage(std::size_t index) const {
    const std::uint32_t templateId = kSubPageTemplates[index];
    switch (index) {
        case kColour:
            return std::make_unique<CZMTemplateSubPage>(state_, templateId, kColourChoices,
                                                        std::span<const std::uint32_t>{});
        case kTexture:
            return std::make_unique<CZMTemplateSubPage>(state_, templateId, kTextureChoices,
                                                        std::span<const std::uint32_t>{});
        case kBump:
            return objectMode_ ? std::make_unique<CZMTemplateSubPage>(
                                     state_, templateId, kBumpObjectChoices,
                                     std::span<const std::uint32_t>{}, kBumpObjectLabels)
                               : std::make_unique<CZMTemplateSubPage>(state_, templateId,
                                                                      kBumpChoices, kBumpRemoved);
        case kReflection:
            return objectMode_ ? std::make_unique<CZMTemplateSubPage>(
                                     state_, templateId, kReflectionObjectChoices,
                                     kReflectionObjectRemoved, kReflectionObjectLabels)
                               : std::make_unique<CZMTemplateSubPage>(
                                     state_, templateId, kReflectionChoices, kReflectionRemoved);
        default:
            return std::make_unique<CZMTemplateSubPage>(state_, templateId, kGeneralChoices,
                                                        std::span<const std::uint32_t>{});
    }
}

framework::BandId CZMTemplate::SubBandId(std::size_t index) const {
    const std::uint32_t caption =
        objectMode_ ? kSubBandObjectCaptions[index] : kSubBandCaptions[index];
    return kSubPageTemplates[kColour] << 16 | caption;
}

bool CZMTemplate::CreateTemplatePage(ui::Window* parent) {
    constexpr std::uint32_t kStyle =
        ui::kStyleChild | ui::kStyleVisible | ui::kStyleClipSiblings | ui::kStyleClipChildren;
    if (!Create(parent, {0, 0, 1, 1}, kStyle, kWindowId)) {
        return false;
    }
    objectMode_ = state_.desc->layered;
    int tallest = 0;
    for (std::size_t i = 0; i < subPages_.size(); ++i) {
        subPages_[i] = MakeSubPage(i);
        subPages_[i]->CreateChild(this);
        tallest = std::max(tallest, subPages_[i]->WindowRect().Height());
    }
    AddBand(SubBandId(kColour), subPages_[kColour].get());
    AddSubBands(kTexture);
    Move({0, 0, 1, tallest + CaptionHeight()});
    Refresh();
    return true;
}

void CZMTemplate::AddSubBands(std::size_t first) {
    for (std::size_t i = first; i < subPages_.size(); ++i) {
        InsertSubBand(SubBandId(kColour), SubBandId(i), subPages_[i].get());
    }
}

void CZMTemplate::RebuildForObjectMode() {
    if (state_.desc->layered == objectMode_ || !Exists()) {
        return;
    }
    for (std::size_t i = kTexture; i < subPages_.size(); ++i) {
        RemoveBand(subPages_[i].get());
    }
    objectMode_ = state_.desc->layered;
    for (std::size_t i : {std::size_t{kBump}, std::size_t{kReflection}}) {
        subPages_[i]->Destroy();
        subPages_[i] = MakeSubPage(i);
        subPages_[i]->CreateChild(this);
    }
    AddSubBands(kTexture);
    Refresh();
}

void CZMTemplate::Refresh() {
    for (auto& page : subPages_) {
        if (page != nullptr) {
            page->LoadControls();
        }
    }
}

CZMTemplateSubPage* CZMTemplate::SubPage(std::uint32_t templateId) const {
    for (const auto& page : subPages_) {
        if (page != nullptr && page->GetTemplateId() == templateId) {
            return page.get();
        }
    }
    return nullptr;
}

}  // namespace matselector
