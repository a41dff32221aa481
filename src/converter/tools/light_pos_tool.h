#pragma once
// The light positioning tool: one click in the scene moves the light being edited to the
// clicked point, then the tool ends.

#include "converter/tools/tool.h"
#include "platform/math/types.h"

namespace converter {

// Whoever edits the light and takes its new position.
class ILightPlacement {
  public:
    virtual void SetPositionFromPick(math::Vec3 hitPoint) = 0;

  protected:
    ~ILightPlacement() = default;
};

class CLightPosTool : public CToolWithClickOnLButtonUp {
  public:
    static constexpr std::int32_t kToolMode = 33;
    CLightPosTool(CPlayerControl* control, ILightPlacement* placement);
    bool KeepsViewState() const override { return false; }
    // A click on no element is refused; the tool stays for the next one.
    bool Execute(ui::Point point, const PickRecord& pick) override;
    const ILightPlacement* Placement() const { return placement_; }

  private:
    ILightPlacement* placement_;
};

}  // namespace converter
