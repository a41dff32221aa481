#pragma once
// The frame of one scene in the main frame: it holds the scene's view, opens maximised, and
// keeps the main frame's title on the scene's file name.

#include "framework/child_frame.h"

namespace converter {

class Ck4vConvChildFrame : public framework::CZFChildFrame {
  public:
    Ck4vConvChildFrame();
    void OnUpdateFrameTitle() override;
};

}  // namespace converter
