#pragma once
// A small drawing framework over the engine's scene render: a drawer asks its user for the
// objects and lights to draw, renders them with its render-parameter record, and hands them
// back, whatever the result.

#include <cstdint>

#include "engine/zv_api.h"
#include "engine_client/handles.h"

namespace zoruvis {

class CZVSceneDrawerUserInterface {
  public:
    virtual void BeforeDraw() = 0;
    virtual void GetObjects(std::uint32_t* count, Object_* const** objects) = 0;
    virtual void ReleaseObjects(std::uint32_t* count, Object_* const** objects) = 0;
    virtual void GetLights(const ZVRenderParams& params, std::uint32_t* count,
                           Light_* const** lights) = 0;
    virtual void ReleaseLights(std::uint32_t* count, Light_* const** lights) = 0;

  protected:
    ~CZVSceneDrawerUserInterface() = default;
};

// A user over arrays that the caller keeps alive for the drawer's life.
class CZVSceneDrawerUser : public CZVSceneDrawerUserInterface {
  public:
    CZVSceneDrawerUser(std::uint32_t objectCount, Object_* const* objects, std::uint32_t lightCount,
                       Light_* const* lights)
        : objectCount_(objectCount), objects_(objects), lightCount_(lightCount), lights_(lights) {}
    void BeforeDraw() override {}
    void GetObjects(std::uint32_t* count, Object_* const** objects) override {
        *count = objectCount_;
        *objects = objects_;
    }
    void ReleaseObjects(std::uint32_t* count, Object_* const** objects) override {
        *count = 0;
        *objects = nullptr;
    }
    void GetLights(const ZVRenderParams&, std::uint32_t* count, Light_* const** lights) override {
        *count = lightCount_;
        *lights = lights_;
    }
    void ReleaseLights(std::uint32_t* count, Light_* const** lights) override {
        *count = 0;
        *lights = nullptr;
    }

  private:
    std::uint32_t objectCount_;
    Object_* const* objects_;
    std::uint32_t lightCount_;
    Light_* const* lights_;
};

class CZVSceneDrawer {
  public:
    // The user must outlive the drawer; the drawer holds a reference to the record's view.
    CZVSceneDrawer(CZVSceneDrawerUserInterface* user, const ZVRenderParams& params);
    virtual ~CZVSceneDrawer() = default;
    CZVSceneDrawer(const CZVSceneDrawer&) = delete;
    CZVSceneDrawer& operator=(const CZVSceneDrawer&) = delete;

    // Objects, lights, BeforeDraw, Render; the lights and then the objects go back to the user.
    virtual bool Draw();
    // True when the engine's render did not fail.
    virtual bool Render(ZVRenderParams& params, std::uint32_t objectCount, Object_* const* objects,
                        std::uint32_t lightCount, Light_* const* lights);

    ZVRenderParams& params() { return params_; }
    const zvhViewWrapper& view() const { return view_; }

  protected:
    CZVSceneDrawerUserInterface* user_;
    ZVRenderParams params_;
    zvhViewWrapper view_;
};

}  // namespace zoruvis
