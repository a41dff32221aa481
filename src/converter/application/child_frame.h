#pragma once
// The frame of one scene in the main frame: it holds the scene's view, opens maximised, and
// keeps the main frame's title on the scene's file name.

#include "platform/ui/mdi.h"

namespace converter {

class Ck4vConvChildFrame : public ui::ChildFrame {
  public:
    Ck4vConvChildFrame();
    void OnUpdateFrameTitle() override;
};

}  // namespace converter
