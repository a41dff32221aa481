#include "platform/gfx/device.h"

#include <bit>

#include "platform/gfx/device_impl.h"
#include "platform/gfx/texture_formats.h"

namespace gfx {
namespace {

using detail::DeviceState;

bool IsColorTargetFormat(Format format) {
    return format == Format::A8R8G8B8 || format == Format::X8R8G8B8;
}

bool IsKnownTransform(TransformState state) {
    const auto v = static_cast<std::uint32_t>(state);
    return state == TransformState::World || state == TransformState::View ||
           state == TransformState::Projection ||
           (v >= static_cast<std::uint32_t>(TransformState::Texture0) &&
            v <= static_cast<std::uint32_t>(TransformState::Texture7));
}

math::Mat4* TransformSlot(DeviceState& state, TransformState which) {
    switch (which) {
        case TransformState::World:
            return &state.world;
        case TransformState::View:
            return &state.view;
        case TransformState::Projection:
            return &state.projection;
        default:
            return &state.textureMatrices[static_cast<std::uint32_t>(which) -
                                          static_cast<std::uint32_t>(TransformState::Texture0)];
    }
}

// Render states that feed the uniform block.
bool IsUniformState(RenderState state) {
    switch (state) {
        case RenderState::Ambient:
        case RenderState::TextureFactor:
        case RenderState::FogColor:
        case RenderState::FogStart:
        case RenderState::FogEnd:
        case RenderState::AlphaRef:
            return true;
        default:
            return false;
    }
}

bool IsSupportedOperation(std::uint32_t op) {
    switch (static_cast<TextureOp>(op)) {
        case TextureOp::SelectArg1:
        case TextureOp::SelectArg2:
        case TextureOp::Modulate:
        case TextureOp::MultiplyAdd:
        case TextureOp::BlendFactorAlpha:
        case TextureOp::BlendTextureAlpha:
        case TextureOp::BlendCurrentAlpha:
        case TextureOp::BumpEnvMap:
            return true;
        default:
            return false;
    }
}

bool IsSupportedArgument(std::uint32_t arg) {
    switch (static_cast<TextureArg>(arg)) {
        case TextureArg::Diffuse:
        case TextureArg::Current:
        case TextureArg::Texture:
        case TextureArg::TFactor:
        case TextureArg::Temp:
            return true;
        default:
            return false;
    }
}

bool ArgumentsSupported(const detail::StageRecord& stage, TextureOp op, StageState a0,
                        StageState a1, StageState a2) {
    const StageState args[3] = {a0, a1, a2};
    for (unsigned i = 0; i < 3; ++i) {
        if (detail::OperationReads(op, i) && !IsSupportedArgument(stage.Get(args[i]))) {
            return false;
        }
    }
    return true;
}

std::uint32_t FullChainLength(std::uint32_t width, std::uint32_t height) {
    return static_cast<std::uint32_t>(std::bit_width(std::max(width, height)));
}

}  // namespace

Device::Device(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Device::~Device() {
    // Resources may outlive the device: they keep their CPU copies and stop drawing.
    impl_->core->TakeBackMappedBytes();
    impl_->state = DeviceState();
    impl_->backBuffer.reset();
    impl_->autoDepthStencil.reset();
    impl_->backend.reset();
    impl_->core->backend = nullptr;
}

void Device::Impl::MakeBackBuffer() {
    SurfaceDesc color;
    color.format = parameters.backBufferFormat;
    color.usage = usage::kRenderTarget;
    color.multiSample = parameters.multiSampleType;
    color.width = parameters.backBufferWidth;
    color.height = parameters.backBufferHeight;
    backBuffer.reset(new Surface(core, color, false));
    autoDepthStencil.reset();
    if (parameters.enableAutoDepthStencil) {
        SurfaceDesc depth = color;
        depth.format = parameters.autoDepthStencilFormat;
        depth.usage = usage::kDepthStencil;
        autoDepthStencil.reset(new Surface(core, depth, false));
    }
    state.renderTarget = backBuffer;
    state.depthStencil = autoDepthStencil;
    state.viewport = {0, 0, color.width, color.height, 0, 1};
    ++state.uniformVersion;
}

unsigned Device::AdapterIndex() const {
    return impl_->adapter;
}
DeviceType Device::GetDeviceType() const {
    return impl_->type;
}
std::uint32_t Device::BehaviourFlags() const {
    return impl_->behaviour;
}
const PresentParameters& Device::GetPresentParameters() const {
    return impl_->parameters;
}
const Caps& Device::GetCaps() const {
    return impl_->caps;
}

base::HResult Device::TestCooperativeLevel() const {
    const auto& hook = impl_->driver->Script().cooperativeLevel;
    return hook ? hook(*this) : base::kOk;
}

base::HResult Device::Reset(PresentParameters& parameters) {
    const auto& hook = impl_->driver->Script().reset;
    if (hook) {
        const base::HResult hr = hook(*this, parameters);
        if (base::Failed(hr)) {
            return hr;
        }
    }
    if (!IsColorTargetFormat(parameters.backBufferFormat) ||
        !impl_->driver->CheckMultiSample(impl_->adapter, impl_->type, parameters.multiSampleType)) {
        return kInvalidCall;
    }
    parameters.backBufferWidth = std::max(parameters.backBufferWidth, 1u);
    parameters.backBufferHeight = std::max(parameters.backBufferHeight, 1u);
    impl_->parameters = parameters;
    // A reset puts every state back to its default, as at creation.
    const std::uint64_t version = impl_->state.uniformVersion;
    impl_->state = DeviceState();
    impl_->state.uniformVersion = version + 1;
    impl_->MakeBackBuffer();
    impl_->inScene = false;
    return base::kOk;
}

base::HResult Device::BeginScene() {
    if (impl_->inScene) {
        return kInvalidCall;
    }
    impl_->inScene = true;
    return base::kOk;
}

base::HResult Device::EndScene() {
    if (!impl_->inScene) {
        return kInvalidCall;
    }
    impl_->inScene = false;
    return base::kOk;
}

base::HResult Device::Present(const Rect* source, const Rect* destination, PresentTarget* target) {
    if (target == nullptr) {
        return base::kInvalidArg;
    }
    const base::HResult level = TestCooperativeLevel();
    if (base::Failed(level)) {
        return level == kDeviceNotReset ? kDeviceLost : level;
    }
    const SurfaceDesc desc = impl_->backBuffer->GetDesc();
    const Rect whole = {0, 0, static_cast<std::int32_t>(desc.width),
                        static_cast<std::int32_t>(desc.height)};
    Rect from = source != nullptr ? *source : whole;
    from = {std::max(from.left, 0), std::max(from.top, 0), std::min(from.right, whole.right),
            std::min(from.bottom, whole.bottom)};
    if (from.width() <= 0 || from.height() <= 0) {
        return kInvalidCall;
    }
    image::Bitmap pixels(from.width(), from.height());
    if (!impl_->backend->ReadColor(*impl_->backBuffer, from,
                                   reinterpret_cast<std::uint8_t*>(pixels.pixels.data()),
                                   static_cast<std::size_t>(from.width()) * 4)) {
        return kInvalidCall;
    }
    const Rect to = destination != nullptr ? *destination : Rect{0, 0, from.width(), from.height()};
    target->ShowPixels(to, pixels);
    return base::kOk;
}

base::HResult Device::Clear(std::span<const Rect> rects, std::uint32_t flags, Color color, float z,
                            std::uint32_t stencil) {
    if ((flags & ~(clear::kTarget | clear::kDepth | clear::kStencil)) != 0) {
        return kInvalidCall;
    }
    return impl_->backend->Clear(impl_->state, rects, flags, color, z, stencil);
}

// --- Targets -------------------------------------------------------------------------------

std::shared_ptr<Surface> Device::GetBackBuffer() const {
    return impl_->backBuffer;
}

std::shared_ptr<Surface> Device::GetRenderTarget() const {
    return impl_->state.renderTarget;
}

base::HResult Device::SetRenderTarget(std::shared_ptr<Surface> target) {
    if (!target || (target->GetDesc().usage & usage::kRenderTarget) == 0) {
        return kInvalidCall;
    }
    const SurfaceDesc desc = target->GetDesc();
    impl_->state.renderTarget = std::move(target);
    impl_->state.viewport = {0, 0, desc.width, desc.height, 0, 1};
    ++impl_->state.uniformVersion;
    return base::kOk;
}

std::shared_ptr<Surface> Device::GetDepthStencilSurface() const {
    return impl_->state.depthStencil;
}

base::HResult Device::SetDepthStencilSurface(std::shared_ptr<Surface> depthStencil) {
    if (depthStencil && (depthStencil->GetDesc().usage & usage::kDepthStencil) == 0) {
        return kInvalidCall;
    }
    impl_->state.depthStencil = std::move(depthStencil);
    return base::kOk;
}

// --- Resources -----------------------------------------------------------------------------

base::HResult Device::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                    std::uint32_t usage, Format format, Pool pool,
                                    std::shared_ptr<Texture>* texture) {
    if (texture == nullptr) {
        return base::kInvalidArg;
    }
    texture->reset();
    if (width == 0 || height == 0 || width > impl_->caps.maxTextureWidth ||
        height > impl_->caps.maxTextureHeight) {
        return kInvalidCall;
    }
    if (detail::FindGlFormat(format) == nullptr) {
        return kNotAvailable;
    }
    const std::uint32_t full = FullChainLength(width, height);
    if (levels == 0) {
        levels = full;
    }
    if (levels > full) {
        return kInvalidCall;
    }
    if ((usage & gfx::usage::kRenderTarget) != 0 &&
        (pool != Pool::Default || levels != 1 || !IsColorTargetFormat(format))) {
        return kInvalidCall;
    }
    texture->reset(new Texture(impl_->core, width, height, levels, usage, format, pool));
    return base::kOk;
}

base::HResult Device::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage,
                                         std::uint32_t fvf, Pool pool,
                                         std::shared_ptr<VertexBuffer>* buffer) {
    if (buffer == nullptr) {
        return base::kInvalidArg;
    }
    buffer->reset();
    if (length == 0) {
        return kInvalidCall;
    }
    buffer->reset(new VertexBuffer(impl_->core, length, usage, fvf, pool));
    return base::kOk;
}

base::HResult Device::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format,
                                        Pool pool, std::shared_ptr<IndexBuffer>* buffer) {
    if (buffer == nullptr) {
        return base::kInvalidArg;
    }
    buffer->reset();
    if (length == 0 || (format != Format::Index16 && format != Format::Index32)) {
        return kInvalidCall;
    }
    buffer->reset(new IndexBuffer(impl_->core, length, usage, format, pool));
    return base::kOk;
}

base::HResult Device::CreateRenderTarget(std::uint32_t width, std::uint32_t height, Format format,
                                         MultiSample multiSample, bool lockable,
                                         std::shared_ptr<Surface>* surface) {
    if (surface == nullptr) {
        return base::kInvalidArg;
    }
    surface->reset();
    if (width == 0 || height == 0 || !IsColorTargetFormat(format)) {
        return kInvalidCall;
    }
    if (!impl_->driver->CheckMultiSample(impl_->adapter, impl_->type, multiSample)) {
        return kNotAvailable;
    }
    const SurfaceDesc desc = {format, usage::kRenderTarget, Pool::Default, multiSample, width,
                              height};
    surface->reset(new Surface(impl_->core, desc, lockable));
    return base::kOk;
}

base::HResult Device::CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height,
                                                Format format, MultiSample multiSample,
                                                std::shared_ptr<Surface>* surface) {
    if (surface == nullptr) {
        return base::kInvalidArg;
    }
    surface->reset();
    if (width == 0 || height == 0) {
        return kInvalidCall;
    }
    if (!impl_->driver->CheckDepthStencilFormat(impl_->adapter, impl_->type, format) ||
        !impl_->driver->CheckMultiSample(impl_->adapter, impl_->type, multiSample)) {
        return kNotAvailable;
    }
    const SurfaceDesc desc = {format, usage::kDepthStencil, Pool::Default, multiSample, width,
                              height};
    surface->reset(new Surface(impl_->core, desc, false));
    return base::kOk;
}

// --- State ---------------------------------------------------------------------------------

base::HResult Device::SetViewport(const Viewport& viewport) {
    const SurfaceDesc target = impl_->state.renderTarget->GetDesc();
    if (viewport.width == 0 || viewport.height == 0 ||
        std::uint64_t{viewport.x} + viewport.width > target.width ||
        std::uint64_t{viewport.y} + viewport.height > target.height) {
        return kInvalidCall;
    }
    if (impl_->state.viewport != viewport) {
        impl_->state.viewport = viewport;
        ++impl_->state.uniformVersion;
    }
    return base::kOk;
}

Viewport Device::GetViewport() const {
    return impl_->state.viewport;
}

base::HResult Device::SetTransform(TransformState state, const math::Mat4& matrix) {
    if (!IsKnownTransform(state)) {
        return kInvalidCall;
    }
    math::Mat4* slot = TransformSlot(impl_->state, state);
    if (!(*slot == matrix)) {
        *slot = matrix;
        ++(state == TransformState::World ? impl_->state.worldVersion
                                          : impl_->state.uniformVersion);
    }
    return base::kOk;
}

math::Mat4 Device::GetTransform(TransformState state) const {
    if (!IsKnownTransform(state)) {
        return {};
    }
    return *TransformSlot(impl_->state, state);
}

base::HResult Device::SetRenderState(RenderState state, std::uint32_t value) {
    const auto index = static_cast<std::uint32_t>(state);
    if (index >= detail::kRenderStateCount) {
        return kInvalidCall;
    }
    std::uint32_t& slot = impl_->state.render[index];
    if (slot != value) {
        slot = value;
        if (IsUniformState(state)) {
            ++impl_->state.uniformVersion;
        }
    }
    return base::kOk;
}

base::HResult Device::SetRenderStateFloat(RenderState state, float value) {
    return SetRenderState(state, std::bit_cast<std::uint32_t>(value));
}

std::uint32_t Device::GetRenderState(RenderState state) const {
    const auto index = static_cast<std::uint32_t>(state);
    return index < detail::kRenderStateCount ? impl_->state.render[index] : 0;
}

float Device::GetRenderStateFloat(RenderState state) const {
    return std::bit_cast<float>(GetRenderState(state));
}

base::HResult Device::SetTextureStageState(std::uint32_t stage, StageState state,
                                           std::uint32_t value) {
    const auto index = static_cast<std::uint32_t>(state);
    if (stage >= kMaxTextureStages || index >= detail::kStageStateCount) {
        return kInvalidCall;
    }
    std::uint32_t& slot = impl_->state.stages[stage].states[index];
    if (slot != value) {
        slot = value;
        if (state == StageState::BumpEnvMat00 || state == StageState::BumpEnvMat01 ||
            state == StageState::BumpEnvMat10 || state == StageState::BumpEnvMat11) {
            ++impl_->state.uniformVersion;
        }
    }
    return base::kOk;
}

base::HResult Device::SetTextureStageStateFloat(std::uint32_t stage, StageState state,
                                                float value) {
    return SetTextureStageState(stage, state, std::bit_cast<std::uint32_t>(value));
}

std::uint32_t Device::GetTextureStageState(std::uint32_t stage, StageState state) const {
    const auto index = static_cast<std::uint32_t>(state);
    if (stage >= kMaxTextureStages || index >= detail::kStageStateCount) {
        return 0;
    }
    return impl_->state.stages[stage].states[index];
}

base::HResult Device::SetSamplerState(std::uint32_t sampler, SamplerState state,
                                      std::uint32_t value) {
    const auto index = static_cast<std::uint32_t>(state);
    if (sampler >= kMaxTextureStages || index >= detail::kSamplerStateCount) {
        return kInvalidCall;
    }
    impl_->state.stages[sampler].samplers[index] = value;
    return base::kOk;
}

std::uint32_t Device::GetSamplerState(std::uint32_t sampler, SamplerState state) const {
    const auto index = static_cast<std::uint32_t>(state);
    if (sampler >= kMaxTextureStages || index >= detail::kSamplerStateCount) {
        return 0;
    }
    return impl_->state.stages[sampler].samplers[index];
}

base::HResult Device::SetTexture(std::uint32_t stage, std::shared_ptr<Texture> texture) {
    if (stage >= kMaxTextureStages) {
        return kInvalidCall;
    }
    impl_->state.stages[stage].texture = std::move(texture);
    return base::kOk;
}

std::shared_ptr<Texture> Device::GetTexture(std::uint32_t stage) const {
    return stage < kMaxTextureStages ? impl_->state.stages[stage].texture : nullptr;
}

base::HResult Device::SetMaterial(const Material& material) {
    if (impl_->state.material != material) {
        impl_->state.material = material;
        ++impl_->state.uniformVersion;
    }
    return base::kOk;
}

Material Device::GetMaterial() const {
    return impl_->state.material;
}

base::HResult Device::SetLight(std::uint32_t index, const Light& light) {
    if (light.type != LightType::Point && light.type != LightType::Spot &&
        light.type != LightType::Directional) {
        return kInvalidCall;
    }
    auto [it, added] = impl_->state.lights.try_emplace(index);
    if (added || it->second.light != light) {
        it->second.light = light;
        ++impl_->state.uniformVersion;
    }
    return base::kOk;
}

base::HResult Device::GetLight(std::uint32_t index, Light* light) const {
    if (light == nullptr) {
        return base::kInvalidArg;
    }
    const auto found = impl_->state.lights.find(index);
    if (found == impl_->state.lights.end()) {
        return kInvalidCall;
    }
    *light = found->second.light;
    return base::kOk;
}

base::HResult Device::LightEnable(std::uint32_t index, bool enable) {
    auto& lights = impl_->state.lights;
    auto found = lights.find(index);
    if (found == lights.end()) {
        if (!enable) {
            return base::kOk;
        }
        found = lights.emplace(index, detail::LightRecord{detail::DefaultLight(), false}).first;
    }
    if (found->second.enabled == enable) {
        return base::kOk;
    }
    if (enable && impl_->state.EnabledLights().size() >= kMaxLights) {
        return kInvalidCall;
    }
    found->second.enabled = enable;
    ++impl_->state.uniformVersion;
    return base::kOk;
}

bool Device::GetLightEnable(std::uint32_t index) const {
    const auto found = impl_->state.lights.find(index);
    return found != impl_->state.lights.end() && found->second.enabled;
}

base::HResult Device::SetClipPlane(std::uint32_t index, const ClipPlane& plane) {
    if (index >= kMaxClipPlanes) {
        return kInvalidCall;
    }
    if (impl_->state.planes[index] != plane) {
        impl_->state.planes[index] = plane;
        ++impl_->state.uniformVersion;
    }
    return base::kOk;
}

ClipPlane Device::GetClipPlane(std::uint32_t index) const {
    return index < kMaxClipPlanes ? impl_->state.planes[index] : ClipPlane{};
}

// --- Geometry ------------------------------------------------------------------------------

base::HResult Device::SetFvf(std::uint32_t fvf) {
    impl_->state.fvf = fvf;
    return base::kOk;
}

std::uint32_t Device::GetFvf() const {
    return impl_->state.fvf;
}

base::HResult Device::SetStreamSource(std::shared_ptr<VertexBuffer> buffer, std::uint32_t offset,
                                      std::uint32_t stride) {
    impl_->state.stream = std::move(buffer);
    impl_->state.streamOffset = offset;
    impl_->state.streamStride = stride;
    return base::kOk;
}

std::shared_ptr<VertexBuffer> Device::GetStreamSource(std::uint32_t* offset,
                                                      std::uint32_t* stride) const {
    if (offset != nullptr) {
        *offset = impl_->state.streamOffset;
    }
    if (stride != nullptr) {
        *stride = impl_->state.streamStride;
    }
    return impl_->state.stream;
}

base::HResult Device::SetIndices(std::shared_ptr<IndexBuffer> buffer) {
    impl_->state.indices = std::move(buffer);
    return base::kOk;
}

std::shared_ptr<IndexBuffer> Device::GetIndices() const {
    return impl_->state.indices;
}

base::HResult Device::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex,
                                    std::uint32_t primitiveCount) {
    detail::DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.startVertex = startVertex;
    return impl_->backend->Draw(impl_->state, call);
}

base::HResult Device::DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex,
                                           std::uint32_t minIndex, std::uint32_t vertexCount,
                                           std::uint32_t startIndex, std::uint32_t primitiveCount) {
    static_cast<void>(minIndex);
    static_cast<void>(vertexCount);
    detail::DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.indexed = true;
    call.baseVertex = baseVertex;
    call.startIndex = startIndex;
    return impl_->backend->Draw(impl_->state, call);
}

base::HResult Device::ValidateDevice(std::uint32_t* passes) const {
    if (passes != nullptr) {
        *passes = 0;
    }
    base::HResult own = base::kOk;
    unsigned stages = 0;
    for (const auto& stage : impl_->state.stages) {
        const std::uint32_t colorOp = stage.Get(StageState::ColorOp);
        if (colorOp == static_cast<std::uint32_t>(TextureOp::Disable)) {
            break;
        }
        ++stages;
        const std::uint32_t alphaOp = stage.Get(StageState::AlphaOp);
        if (!IsSupportedOperation(colorOp)) {
            own = kUnsupportedColorOperation;
        } else if (!ArgumentsSupported(stage, static_cast<TextureOp>(colorOp),
                                       StageState::ColorArg0, StageState::ColorArg1,
                                       StageState::ColorArg2)) {
            own = kUnsupportedColorArg;
        } else if (alphaOp != static_cast<std::uint32_t>(TextureOp::Disable) &&
                   (!IsSupportedOperation(alphaOp) ||
                    alphaOp == static_cast<std::uint32_t>(TextureOp::BumpEnvMap))) {
            own = kUnsupportedAlphaOperation;
        } else if (alphaOp != static_cast<std::uint32_t>(TextureOp::Disable) &&
                   !ArgumentsSupported(stage, static_cast<TextureOp>(alphaOp),
                                       StageState::AlphaArg0, StageState::AlphaArg1,
                                       StageState::AlphaArg2)) {
            own = kUnsupportedAlphaArg;
        }
        if (base::Failed(own)) {
            break;
        }
    }
    if (base::Succeeded(own) && stages > impl_->caps.maxTextureBlendStages) {
        own = kTooManyOperations;
    }
    const auto& hook = impl_->driver->Script().validate;
    const base::HResult verdict = hook ? hook(*this, own) : own;
    if (passes != nullptr && base::Succeeded(verdict)) {
        *passes = 1;
    }
    return verdict;
}

Device::Statistics Device::GetStatistics() const {
    return impl_->statistics;
}

}  // namespace gfx
