#pragma once
// The template page: how a material derived from this template material treats each of its
// aspects, as 21 choices. The page is a container of five sub-pages (colours, texture, bump
// map, reflection map, general) over the dialog's template values, which reach the description
// only when the dialog ends with OK.

#include <memory>
#include <span>

#include "framework/dialog_container.h"
#include "matselector/selector_page.h"

namespace matselector {

// One choice of a sub-page: the combo box, its kind of choices and the template value.
struct TemplateChoice {
    std::uint32_t controlId;
    std::uint32_t kind;
    std::uint32_t value;
};

// A label of a sub-page that names a layer in object mode.
struct TemplateLabel {
    std::uint32_t labelId;
    std::uint32_t textId;
};

class CZMTemplateSubPage : public CZMPage {
  public:
    CZMTemplateSubPage(MatSelectorEditState& state, std::uint32_t templateId,
                       std::span<const TemplateChoice> choices,
                       std::span<const std::uint32_t> removed,
                       std::span<const TemplateLabel> labels = {});

  protected:
    bool OnInitDialog() override;
    // The values live in the dialog's template block: nothing else follows a change.
    void OnPageChanged(std::uint32_t senderId) override;

  private:
    std::span<const TemplateLabel> labels_;
};

class CZMTemplate : public framework::CZFDialogContainer {
  public:
    static constexpr std::uint32_t kWindowId = 59396;

    explicit CZMTemplate(MatSelectorEditState& state);
    ~CZMTemplate() override;

    // The container in the parent and its sub-pages as bands.
    bool CreateTemplatePage(ui::Window* parent);
    // The bump-map and reflection-map sub-pages again when the object mode changed.
    void RebuildForObjectMode();
    // The sub-pages show the template values.
    void Refresh();
    // The sub-page made from the template, or null.
    CZMTemplateSubPage* SubPage(std::uint32_t templateId) const;

  private:
    std::unique_ptr<CZMTemplateSubPage> MakeSubPage(std::size_t index) const;
    void AddSubBands(std::size_t first);
    framework::BandId SubBandId(std::size_t index) const;

    MatSelectorEditState& state_;
    std::array<std::unique_ptr<CZMTemplateSubPage>, 5> subPages_;
    bool objectMode_ = false;
};

}  // namespace matselector
