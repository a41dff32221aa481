#pragma once
// Moving a backdrop: the next click in the scene stands the backdrop on the clicked point,
// facing the camera. The backdrop hides meanwhile, so that the click passes through it, and
// shows again when the tool ends, however it ends.

#include <functional>

#include "converter/tools/tool.h"

namespace converter {

class CBackDrop;
class Ck4vConvDoc;

class CBackDropPosTool : public CToolWithClickOnLButtonUp {
  public:
    static constexpr std::int32_t kToolMode = 33;
    // `placed` runs after the backdrop moved (the backdrop dialog shows its new place).
    CBackDropPosTool(CPlayerControl* control, Ck4vConvDoc* document, CBackDrop* backdrop,
                     std::function<void()> placed);
    ~CBackDropPosTool() override;
    bool Execute(ui::Point point, const PickRecord& pick) override;
    const CBackDrop* BackDrop() const { return backdrop_; }

  private:
    // The backdrop's place in the document's list; -1 once it is no longer there.
    std::ptrdiff_t IndexInDocument() const;
    void SetHidden(bool hidden);

    Ck4vConvDoc* document_;
    CBackDrop* backdrop_;
    std::function<void()> placed_;
};

}  // namespace converter
