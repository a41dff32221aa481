#pragma once
// EGL underneath the device: one display for the process and one OpenGL 3.3 core context per
// device, used without any window surface.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gfx::gl {

// What the OpenGL implementation offers, read once when the display opens.
struct Limits {
    std::string renderer;
    std::string vendor;
    std::uint32_t maxTextureSize = 0;
    std::uint32_t maxClipDistances = 0;
    std::vector<std::uint32_t>
        exactSampleCounts;  // counts from 2 that a colour buffer takes exactly
    bool mirrorClampToEdge = false;
    bool persistentBuffers = false;  // buffer storage that stays mapped while it is drawn
};

class Display {
  public:
    // Null with a reason in `error` when EGL or a fitting OpenGL is not there.
    static std::shared_ptr<Display> Open(std::string* error);
    ~Display();

    const Limits& GetLimits() const { return limits_; }
    void* Handle() const { return display_; }

  private:
    Display() = default;
    void* display_ = nullptr;
    Limits limits_;
};

class Context {
  public:
    static std::unique_ptr<Context> Create(std::shared_ptr<Display> display, std::string* error);
    ~Context();

    // Makes the context current on the calling thread, unless it already is.
    bool MakeCurrent();
    // Makes no context current on the calling thread if this one is, so that another thread
    // may take it.
    void Release();

  private:
    Context() = default;
    std::shared_ptr<Display> display_;
    void* context_ = nullptr;
    std::uint64_t id_ = 0;
};

}  // namespace gfx::gl
