#pragma once
// The OpenGL side of a device: it turns recorded state into GL calls on the drawing thread.
// `Core` is what resources share with their device: the context, and the GL names of
// resources that died on some thread, deleted on the drawing thread at the next GL work.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/base/background_thread.h"
#include "platform/gfx/device.h"
#include "platform/gfx/device_state.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/shader_key.h"
#include "platform/gfx/uniforms.h"

namespace gfx::detail {

class Backend;

enum class GlObject { Buffer, Texture, Renderbuffer };

struct Core {
    ~Core() { AwaitFirstUse(); }

    std::unique_ptr<gl::Context> context;
    Backend* backend = nullptr;  // set while the device lives

    // A multisampled back buffer's first clear and first resolve each make the software
    // rasteriser compile a program for that context. A new device has them compiled on a
    // thread of its own, while its owner gets on with other work; its first GL work, and every
    // fork of the program, waits for that thread.
    void StartFirstUse(std::uint32_t samples, std::uint32_t width, std::uint32_t height);
    void AwaitFirstUse() { firstUse.Wait(); }
    base::BackgroundThread firstUse;

    // Called from any thread when a resource dies.
    void Forget(GlObject kind, std::uint32_t name);
    // Buffers whose bytes are mapped GL storage, which dies with the context: before that, each
    // takes its bytes back.
    void Mapped(Buffer& buffer);
    void Unmapped(Buffer& buffer);
    void TakeBackMappedBytes();
    struct Dead {
        GlObject kind;
        std::uint32_t name;
    };
    std::mutex mutex;
    std::vector<Dead> dead;
    std::unordered_set<Buffer*> mapped;  // a scene may hold thousands
};

struct DrawCall {
    PrimitiveType type = PrimitiveType::TriangleList;
    std::uint32_t primitiveCount = 0;
    bool indexed = false;
    std::uint32_t startVertex = 0;  // DrawPrimitive
    std::int32_t baseVertex = 0;    // DrawIndexedPrimitive
    std::uint32_t startIndex = 0;
};

// The GL state last sent, so that only changes are sent.
struct GlCache {
    std::uint32_t program = 0;
    std::uint32_t drawFramebuffer = 0;
    std::uint32_t readFramebuffer = 0;
    std::uint32_t arrayBuffer = 0;
    std::uint32_t elementBuffer = 0;
    std::uint32_t activeUnit = 0;
    std::uint32_t textures[8] = {};
    std::uint32_t samplers[8] = {};
    std::int32_t viewport[4] = {-1, -1, -1, -1};
    float depthRange[2] = {-1, -1};
    std::uint32_t enabled = 0;  // bits of EnableBit
    std::uint32_t depthFunc = 0;
    bool depthMask = true;
    std::uint32_t stencilFunc[3] = {0, 0, 0};  // func, ref, mask
    std::uint32_t stencilOp[3] = {0, 0, 0};
    std::uint32_t stencilWriteMask = 0xFFFFFFFF;
    std::uint32_t blend[2] = {0, 0};
    std::uint32_t blendEquation = 0;
    std::uint32_t colorMask = 0xF;
    std::uint32_t cullFace = 0;
    std::uint32_t polygonMode = 0;
    std::int32_t scissor[4] = {-1, -1, -1, -1};
    std::uint32_t clipDistances = 0;
    // Vertex attributes as last specified.
    std::uint32_t attribBuffer = 0;
    std::uint32_t attribFvf = 0xFFFFFFFF;
    std::uint32_t attribStride = 0;
    std::uint32_t attribOffset = 0;
    std::uint32_t attribEnabled = 0;
};

// A linked program, with where its vertex stage takes the draw's transforms and which of
// them it was last sent (they are the program's own state, kept across program changes).
struct ProgramRecord {
    std::uint32_t name = 0;
    std::int32_t transformLocations[3] = {-1, -1, -1};
    std::uint64_t sentTransforms = 0;
};

class Backend {
  public:
    Backend(Core& core, const gl::Limits& limits, Device::Statistics& statistics);
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    base::HResult Draw(const DeviceState& state, const DrawCall& call);
    base::HResult Clear(const DeviceState& state, std::span<const Rect> rects, std::uint32_t flags,
                        Color color, float z, std::uint32_t stencil);
    // Reads a rectangle of a colour surface as B, G, R, A rows from the top.
    bool ReadColor(const Surface& surface, const Rect& rect, std::uint8_t* out, std::size_t pitch);
    // Forgets the back buffer's GL storage, after a reset.
    void DropSurface(Surface& surface);

  private:
    bool Begin();
    void FlushDead();
    std::uint32_t Framebuffer(Surface& color, std::uint32_t depthName);
    bool BindTarget(const DeviceState& state);
    // Makes the GL storage of a surface that is not a texture level cover its top left
    // `right` x `bottom` pixels, keeping what was drawn before.
    void CoverStorage(Surface& surface, std::uint32_t right, std::uint32_t bottom);
    std::uint32_t MakeRenderbuffer(std::uint32_t format, std::uint32_t samples, std::uint32_t width,
                                   std::uint32_t height);
    // Copies the top left `width` x `height` pixels of one renderbuffer into another of the
    // same format and sampling.
    void CopyRenderbuffer(std::uint32_t from, std::uint32_t to, bool depthStencil,
                          std::uint32_t width, std::uint32_t height);
    std::uint32_t EnsureMatchingDepth(Surface& color);
    // Deletes a GL object at once, with the framebuffers that use it.
    void Delete(GlObject kind, std::uint32_t name);
    void EnsureTexture(Texture& texture);
    void EnsureBuffer(std::uint32_t target, Buffer& buffer);
    // Makes the storage of a fresh buffer from its copy and maps it for reading, letting the
    // copy go; false (nothing made) when the driver cannot.
    bool MakeMappedStorage(std::uint32_t target, Buffer& buffer);
    ProgramRecord& Program(const ShaderKey& key);
    std::uint32_t Sampler(const StageRecord& stage, const Texture& texture);
    // The block when it differs from the one last sent, and the program's transforms when
    // they differ from the ones it was last sent.
    void UploadUniforms(const DeviceState& state, ProgramRecord& program);
    void UploadBlock(const DeviceState& state);
    void ApplyFixedState(const DeviceState& state, const ShaderKey& key);
    void BindVertexFormat(std::uint32_t buffer, std::uint32_t fvf, std::uint32_t stride,
                          std::uint32_t offset);
    bool ResolveToReadable(Surface& surface, const Rect& rect);
    // Hands the draws queued since the last batch to the driver, and waits while more batches
    // than kBatchesAhead are still being drawn.
    void HandOverBatch();
    // After a read-back, which waits for the draws into what it reads: the next draws begin a
    // frame. The fences of earlier batches stay, so that draws still queued for other targets
    // keep counting against kBatchesAhead.
    void EndFrame();

    // Cached GL setters: each sends only a change and counts it.
    void Enable(std::uint32_t bit, bool on);
    void UseProgram(std::uint32_t program);
    void BindDrawFramebuffer(std::uint32_t fbo);
    void BindReadFramebuffer(std::uint32_t fbo);
    void BindTexture(unsigned unit, std::uint32_t texture);
    void BindSampler(unsigned unit, std::uint32_t sampler);
    void ActiveUnit(unsigned unit);
    void SetViewport(const Viewport& viewport);
    void SetScissor(const Rect& rect);
    void SetColorMask(std::uint32_t mask);
    void SetDepthMask(bool on);
    void SetStencilWriteMask(std::uint32_t mask);

    Core& core_;
    gl::Limits limits_;
    Device::Statistics& statistics_;
    bool initialised_ = false;
    GlCache cache_;
    std::uint32_t vao_ = 0;
    static constexpr std::uint32_t kUniformSlots = 256;
    std::uint32_t uniformBuffer_ = 0;
    std::uint32_t uniformStride_ = 0;
    std::uint32_t uniformSlot_ = 0;
    std::uint64_t uploadedUniforms_ = 0;
    std::uint64_t uploadedWorld_ = 0;
    // What the block and the transforms last held; a state change that leaves either as it
    // was sends nothing of it.
    FixedUniforms sentBlock_{};
    bool blockSent_ = false;
    DrawTransforms transforms_{};
    std::uint64_t transformsSerial_ = 0;  // counts changes of transforms_
    std::unordered_map<ShaderKey, ProgramRecord, ShaderKeyHash> programs_;  // never erased
    ShaderKey lastKey_;
    ProgramRecord* lastProgram_ = nullptr;  // the record of lastKey_
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>,
             std::uint32_t>
        framebuffers_;  // (colour kind, colour name, level, depth name) -> FBO
    std::map<std::vector<std::uint32_t>, std::uint32_t> samplers_;
    std::uint32_t resolveFbo_ = 0;
    std::uint32_t resolveBuffer_ = 0;
    std::uint32_t resolveSize_[2] = {0, 0};
    std::uint32_t copyFramebuffers_[2] = {0, 0};  // read and draw side of a storage copy

    // A software rasteriser bins the triangles it is handed until its threads draw them, so
    // what it holds grows with the work queued ahead of them: with a million triangles and
    // its threads slowed by other work, several binned scenes of tens of MiB. Past the first
    // kWholeFramePrimitives of a frame, draws are handed over in batches, and only a few
    // batches may run ahead of the drawing. The first part goes at once: each batch is one
    // more pass of the rasteriser's threads over the tiles it touches, and while they draw
    // one the drawing thread, which bins the next, runs slower than it does alone. A frame is
    // counted from the read-back that ended the one before. The threads draw one batch after
    // another, each over the few tiles that neighbouring draws cover, so a batch must be large
    // enough to keep several of them busy: at 65,536 primitives a frame of ten million drew on
    // about two, its drawing thread waiting for them.
    static constexpr std::uint64_t kWholeFramePrimitives = 1'500'000;
    static constexpr std::uint64_t kBatchPrimitives = 131'072;
    static constexpr std::size_t kBatchesAhead = 2;
    static constexpr std::uint64_t kBatchWaitNanoseconds = 1'000'000'000;
    std::uint64_t framePrimitives_ = 0;   // drawn since the last read-back
    std::uint64_t queuedPrimitives_ = 0;  // drawn since the last batch
    std::deque<void*> batches_;  // fences (GLsync) of the batches handed over, oldest first
};

}  // namespace gfx::detail
