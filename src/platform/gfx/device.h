#pragma once
// The fixed-function device.
//
// A device is made by `Driver::CreateDevice` and draws with the classic fixed-function model:
// transforms (world, view, projection, one texture matrix per stage, row vectors), per-vertex
// lighting with up to 8 lights enabled at any index, a material, eight texture stages that
// combine textures, the diffuse colour, a texture factor and a temporary register, then
// alpha test, linear fog, blending, depth and 8-bit stencil tests and up to 8 world-space clip
// planes. The semantics are those of the enumerations in types.h:
//
// - Depth runs from 0 (near) to 1 (far). Screen y grows downwards; triangles whose vertices
//   run clockwise on screen are front faces for the cull modes.
// - Vertices with an XYZRHW position are in render-target pixels, where a pixel's centre is at
//   its integer coordinates: a quad from (-0.5, -0.5) to (w - 0.5, h - 0.5) covers w x h pixels
//   and samples each texel of a w x h texture at its centre.
// - The alpha test compares alpha rounded to 8 bits with the reference (0 to 255).
// - Clear ignores the write masks, keeps to the viewport (and the given rectangles) and
//   touches only the buffers named.
// - A stage without a texture reads TEXTURE as opaque white, so the default stage set-up
//   draws the diffuse colour. Stage 0 reads CURRENT as the diffuse colour; the last enabled stage
//   writes CURRENT whatever its result argument; an enabled stage whose alpha operation is disabled
//   passes alpha through. A two-component coordinate enters the texture matrix as (u, v, 1, 0), a
//   generated one as (x, y, z, 1).
//
// States are recorded as they are set; a value equal to the one held changes nothing. At draw
// time the device turns its state into an OpenGL program (generated from the state and
// cached) and GL state, and only what differs from what GL holds is sent.
//
// Threads: `Driver::CreateDevice` and `Reset` record parameters and may run on any thread (the
// engine's device thread). Everything else runs on the one thread that draws; GL objects are
// made there, on first use.
//
// A frame, in short:
//
//   auto driver = gfx::Driver::Open(&error);            // null without EGL: `error` says why
//   gfx::PresentParameters parameters;                  // back buffer size, samples, depth
//   driver->CreateDevice(0, gfx::DeviceType::Hardware, 0, parameters, &device);
//   device->CreateVertexBuffer(bytes, 0, fvf, gfx::Pool::Managed, &buffer);  // then Lock
//   device->Clear({}, gfx::clear::kTarget | gfx::clear::kDepth, 0xFF000000, 1.0f, 0);
//   device->SetTransform(gfx::TransformState::World, world);
//   device->SetRenderState(gfx::RenderState::Lighting, true);
//   device->SetTextureStageState(0, gfx::StageState::ColorOp, gfx::TextureOp::Modulate);
//   device->SetFvf(fvf);
//   device->SetStreamSource(buffer, 0, stride);
//   device->DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, triangles);
//   device->Present(&source, &destination, window);     // window: a gfx::PresentTarget

#include <memory>
#include <span>
#include <type_traits>

#include "platform/gfx/driver.h"
#include "platform/gfx/present_target.h"
#include "platform/gfx/resources.h"
#include "platform/gfx/types.h"
#include "platform/math/types.h"

namespace gfx {

inline constexpr unsigned kMaxTextureStages = 8;
inline constexpr unsigned kMaxLights = 8;
inline constexpr unsigned kMaxClipPlanes = 8;

class Device {
  public:
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // --- What the device is -------------------------------------------------------------
    unsigned AdapterIndex() const;
    DeviceType GetDeviceType() const;
    std::uint32_t BehaviourFlags() const;
    const PresentParameters& GetPresentParameters() const;
    const Caps& GetCaps() const;

    // --- Device thread ------------------------------------------------------------------
    // kOk, or kDeviceLost / kDeviceNotReset when the driver script says so.
    base::HResult TestCooperativeLevel() const;
    // Takes new presentation parameters (zero sizes become 1); the back buffer and its depth
    // buffer are remade at the next draw. Resources survive.
    base::HResult Reset(PresentParameters& parameters);

    // --- Frames -------------------------------------------------------------------------
    base::HResult BeginScene();
    base::HResult EndScene();
    // Hands the source rectangle of the back buffer (null: all of it) to `target` for the
    // destination rectangle (null: the source's size at (0, 0)). A null target gives
    // kInvalidArg; a lost device gives kDeviceLost.
    base::HResult Present(const Rect* source, const Rect* destination, PresentTarget* target);
    // Clears the named buffers (clear::k...) inside the viewport, and inside `rects` when any
    // are given.
    base::HResult Clear(std::span<const Rect> rects, std::uint32_t flags, Color color, float z,
                        std::uint32_t stencil);

    // --- Targets ------------------------------------------------------------------------
    std::shared_ptr<Surface> GetBackBuffer() const;
    std::shared_ptr<Surface> GetRenderTarget() const;
    // Also sets the viewport to the whole target. A null target gives kInvalidCall. A target
    // whose size or sampling differs from the depth surface draws with a depth-stencil buffer
    // of its own.
    base::HResult SetRenderTarget(std::shared_ptr<Surface> target);
    std::shared_ptr<Surface> GetDepthStencilSurface() const;
    base::HResult SetDepthStencilSurface(std::shared_ptr<Surface> depthStencil);

    // --- Resources ----------------------------------------------------------------------
    // Levels 0 makes a full chain down to 1 x 1. Render-target textures need Pool::Default.
    base::HResult CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                std::uint32_t usage, Format format, Pool pool,
                                std::shared_ptr<Texture>* texture);
    base::HResult CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf,
                                     Pool pool, std::shared_ptr<VertexBuffer>* buffer);
    base::HResult CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format,
                                    Pool pool, std::shared_ptr<IndexBuffer>* buffer);
    base::HResult CreateRenderTarget(std::uint32_t width, std::uint32_t height, Format format,
                                     MultiSample multiSample, bool lockable,
                                     std::shared_ptr<Surface>* surface);
    base::HResult CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height,
                                            Format format, MultiSample multiSample,
                                            std::shared_ptr<Surface>* surface);

    // --- Fixed-function state -----------------------------------------------------------
    base::HResult SetViewport(const Viewport& viewport);
    Viewport GetViewport() const;

    base::HResult SetTransform(TransformState state, const math::Mat4& matrix);
    math::Mat4 GetTransform(TransformState state) const;

    base::HResult SetRenderState(RenderState state, std::uint32_t value);
    template <typename E>
    requires std::is_enum_v<E> base::HResult SetRenderState(RenderState state, E value) {
        return SetRenderState(state, static_cast<std::uint32_t>(value));
    }
    base::HResult SetRenderStateFloat(RenderState state, float value);
    std::uint32_t GetRenderState(RenderState state) const;
    float GetRenderStateFloat(RenderState state) const;

    base::HResult SetTextureStageState(std::uint32_t stage, StageState state, std::uint32_t value);
    template <typename E>
    requires std::is_enum_v<E> base::HResult SetTextureStageState(std::uint32_t stage,
                                                                  StageState state, E value) {
        return SetTextureStageState(stage, state, static_cast<std::uint32_t>(value));
    }
    base::HResult SetTextureStageStateFloat(std::uint32_t stage, StageState state, float value);
    std::uint32_t GetTextureStageState(std::uint32_t stage, StageState state) const;

    base::HResult SetSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value);
    template <typename E>
    requires std::is_enum_v<E> base::HResult SetSamplerState(std::uint32_t sampler,
                                                             SamplerState state, E value) {
        return SetSamplerState(sampler, state, static_cast<std::uint32_t>(value));
    }
    std::uint32_t GetSamplerState(std::uint32_t sampler, SamplerState state) const;

    base::HResult SetTexture(std::uint32_t stage, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(std::uint32_t stage) const;

    base::HResult SetMaterial(const Material& material);
    Material GetMaterial() const;
    // Lights may be set at any index; enabling more than kMaxLights at once gives kInvalidCall.
    base::HResult SetLight(std::uint32_t index, const Light& light);
    base::HResult GetLight(std::uint32_t index, Light* light) const;
    base::HResult LightEnable(std::uint32_t index, bool enable);
    bool GetLightEnable(std::uint32_t index) const;

    base::HResult SetClipPlane(std::uint32_t index, const ClipPlane& plane);
    ClipPlane GetClipPlane(std::uint32_t index) const;

    // --- Geometry -----------------------------------------------------------------------
    base::HResult SetFvf(std::uint32_t fvf);
    std::uint32_t GetFvf() const;
    base::HResult SetStreamSource(std::shared_ptr<VertexBuffer> buffer, std::uint32_t offset,
                                  std::uint32_t stride);
    std::shared_ptr<VertexBuffer> GetStreamSource(std::uint32_t* offset = nullptr,
                                                  std::uint32_t* stride = nullptr) const;
    base::HResult SetIndices(std::shared_ptr<IndexBuffer> buffer);
    std::shared_ptr<IndexBuffer> GetIndices() const;

    // Vertices from `startVertex` of the stream.
    base::HResult DrawPrimitive(PrimitiveType type, std::uint32_t startVertex,
                                std::uint32_t primitiveCount);
    // Indices from `startIndex`, each added to `baseVertex`. Every index is checked against the
    // stream, so `minIndex` and `vertexCount` are only hints.
    base::HResult DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex,
                                       std::uint32_t minIndex, std::uint32_t vertexCount,
                                       std::uint32_t startIndex, std::uint32_t primitiveCount);

    // Whether the current stage set-up can be drawn in one pass: kOk, or the first fault
    // (unsupported operation or argument, too many stages or lights). The driver script may
    // overrule the answer.
    base::HResult ValidateDevice(std::uint32_t* passes) const;

    // --- Measurement --------------------------------------------------------------------
    struct Statistics {
        std::uint64_t draws = 0;
        std::uint64_t programsBuilt = 0;  // programs generated and linked
        std::uint64_t glStateCalls = 0;   // GL state changes sent
    };
    Statistics GetStatistics() const;

  private:
    friend class Driver;
    struct Impl;
    explicit Device(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
