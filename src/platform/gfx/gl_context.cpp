#include "platform/gfx/gl_context.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <atomic>

namespace gfx::gl {
namespace {

constexpr EGLint kContextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                         3,
                                         EGL_CONTEXT_MINOR_VERSION,
                                         3,
                                         EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                         EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                         EGL_NONE};

std::atomic<std::uint64_t> nextContextId{1};
thread_local std::uint64_t currentContextId = 0;

bool HasClientExtension(const char* name) {
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    return extensions != nullptr && epoxy_extension_in_string(extensions, name);
}

EGLDisplay OpenEglDisplay() {
    if (HasClientExtension("EGL_MESA_platform_surfaceless")) {
        EGLDisplay display =
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY) {
            return display;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// A sample count is offered when a colour buffer asked for it gets exactly that many.
std::vector<std::uint32_t> ExactSampleCounts() {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    std::vector<std::uint32_t> counts;
    GLuint buffer = 0;
    glGenRenderbuffers(1, &buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    for (GLint samples = 2; samples <= std::min(maxSamples, 16); ++samples) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, 4, 4);
        GLint got = 0;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &got);
        if (got == samples) {
            counts.push_back(static_cast<std::uint32_t>(samples));
        }
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &buffer);
    return counts;
}

Limits ReadLimits() {
    Limits limits;
    limits.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    limits.vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    limits.maxTextureSize = static_cast<std::uint32_t>(value);
    glGetIntegerv(GL_MAX_CLIP_DISTANCES, &value);
    limits.maxClipDistances = static_cast<std::uint32_t>(value);
    limits.exactSampleCounts = ExactSampleCounts();
    limits.mirrorClampToEdge = epoxy_gl_version() >= 44 ||
                               epoxy_has_gl_extension("GL_ARB_texture_mirror_clamp_to_edge") ||
                               epoxy_has_gl_extension("GL_EXT_texture_mirror_clamp");
    limits.persistentBuffers =
        epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_buffer_storage");
    return limits;
}

}  // namespace

std::shared_ptr<Display> Display::Open(std::string* error) {
    EGLDisplay eglDisplay = OpenEglDisplay();
    if (eglDisplay == EGL_NO_DISPLAY) {
        *error = "no EGL display: no EGL driver is installed";
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(eglDisplay, &major, &minor)) {
        *error = "EGL could not be initialised (error " + std::to_string(eglGetError()) + ")";
        return nullptr;
    }
    const char* extensions = eglQueryString(eglDisplay, EGL_EXTENSIONS);
    if (extensions == nullptr ||
        !epoxy_extension_in_string(extensions, "EGL_KHR_no_config_context") ||
        !epoxy_extension_in_string(extensions, "EGL_KHR_surfaceless_context") ||
        !eglBindAPI(EGL_OPENGL_API)) {
        *error = "the EGL driver cannot make OpenGL contexts without a window";
        return nullptr;
    }
    std::shared_ptr<Display> display(new Display);
    display->display_ = eglDisplay;

    // A first context reads the limits and is dropped again.
    EGLContext probe =
        eglCreateContext(eglDisplay, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, kContextAttributes);
    if (probe == EGL_NO_CONTEXT) {
        *error = "the EGL driver offers no OpenGL 3.3 core context";
        return nullptr;
    }
    EGLContext previous = eglGetCurrentContext();
    EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
    EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);
    EGLDisplay previousDisplay = eglGetCurrentDisplay();
    eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, probe);
    display->limits_ = ReadLimits();
    if (previous != EGL_NO_CONTEXT) {
        eglMakeCurrent(previousDisplay, previousDraw, previousRead, previous);
    } else {
        eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        currentContextId = 0;
    }
    eglDestroyContext(eglDisplay, probe);
    return display;
}

// The EGL display is one per process, shared by every Display that opened it, so it is never
// terminated: that would pull it from under the others.
Display::~Display() = default;

std::unique_ptr<Context> Context::Create(std::shared_ptr<Display> display, std::string* error) {
    // The bound client API belongs to the calling thread, which need not be the one that opened
    // the display (devices are made on the engine's device thread).
    eglBindAPI(EGL_OPENGL_API);
    EGLContext context =
        eglCreateContext(display->Handle(), EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, kContextAttributes);
    if (context == EGL_NO_CONTEXT) {
        *error =
            "OpenGL context could not be made (EGL error " + std::to_string(eglGetError()) + ")";
        return nullptr;
    }
    std::unique_ptr<Context> out(new Context);
    out->display_ = std::move(display);
    out->context_ = context;
    out->id_ = nextContextId++;
    return out;
}

Context::~Context() {
    if (currentContextId == id_) {
        eglMakeCurrent(display_->Handle(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        currentContextId = 0;
    }
    eglDestroyContext(display_->Handle(), context_);
}

bool Context::MakeCurrent() {
    if (currentContextId == id_) {
        return true;
    }
    eglBindAPI(EGL_OPENGL_API);
    if (!eglMakeCurrent(display_->Handle(), EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
        return false;
    }
    currentContextId = id_;
    return true;
}

void Context::Release() {
    if (currentContextId == id_) {
        eglMakeCurrent(display_->Handle(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        currentContextId = 0;
    }
}

}  // namespace gfx::gl
