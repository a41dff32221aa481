#pragma once
// Runs the engine's light-buffer computation for a user, the 3D viewer: the user hands over its
// objects, lights, render parameters and options and hears of the progress. The light buffers
// stay with the objects until the runner is reset.

#include <cstdint>
#include <vector>

#include "engine/render/light_rig.h"
#include "engine/render/render_params.h"
#include "engine_client/handles.h"

namespace zoruvis {

// What a light-buffer computation asks of its user.
class IZVLightBufsUser {
  public:
    // Whether the user can take part in a computation now.
    virtual bool IsReadyForLightBuffers() = 0;
    virtual void GetLightBufferObjects(std::vector<zvhObjectWrapper>* objects) = 0;
    virtual void GetLightBufferLights(std::vector<zvhLightWrapper>* lights) = 0;
    virtual void GetLightBufferRenderParams(ZVRenderParams* params) = 0;
    virtual void GetLightBufferOptions(ZVLightBufferOptions* options) = 0;
    virtual void OnLightBuffersFailed() = 0;
    // The progress from 0 to 1; false stops the computation.
    virtual bool OnLightBufferProgress(float progress) = 0;
    virtual void OnLightBuffersStarting() = 0;
    virtual void OnLightBuffersFinished() = 0;

  protected:
    ~IZVLightBufsUser() = default;
};

class CZVLightBufferRunner {
  public:
    explicit CZVLightBufferRunner(IZVLightBufsUser& user) : user_(user) {}
    CZVLightBufferRunner(const CZVLightBufferRunner&) = delete;
    CZVLightBufferRunner& operator=(const CZVLightBufferRunner&) = delete;

    // Computes the light buffers of the user's scene unless they are made already (since the
    // last reset) or a computation is under way. False when nothing was made.
    bool Start();
    // Takes the light buffers off the objects they were made for; the next start makes them
    // again.
    void Reset();
    bool made() const { return made_; }

  private:
    IZVLightBufsUser& user_;
    bool made_ = false;
    bool busy_ = false;
    std::vector<zvhObjectWrapper> objects_;
};

}  // namespace zoruvis
