#include "engine/render/light_buffer_bake.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "engine/core/back_buffer.h"
#include "engine/geometry/object.h"
#include "engine/render/light.h"
#include "engine/render/light_buffer.h"
#include "engine/render/light_buffer_passes.h"
#include "engine/render/light_rig.h"
#include "engine/render/offscreen_window.h"
#include "engine/render/render_api.h"
#include "engine/render/view.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"
#include "engine/zv_api.h"
#include "platform/base/random.h"
#include "platform/gfx/device.h"

namespace {

constexpr float kDirectionalLightDistance = 10000.0f;
constexpr std::uint32_t kCategoryMask = 0xFFFFF000;
constexpr ColourF kBakeGrey{0.3f, 0.3f, 0.3f, 1.0f};

// The part categories each "OnWhat" code bakes.
constexpr std::array<std::uint32_t, 4> kPlanesOnly = {kRecordCategory, 0x5000, 0x11000, 0x13000};
constexpr std::array<std::uint32_t, 7> kPlanesAndWalls = {kRecordCategory, 0x2000,  0x3000, 0x5000,
                                                          0x6000,          0x11000, 0x13000};
constexpr std::array<std::uint32_t, 11> kEverything = {kRecordCategory, 0x2000,  0x3000,  0x5000,
                                                       0x6000,          0x11000, 0x13000, 0xA000,
                                                       0xB000,          0x9000,  0x8000};

enum class CategoryAnswer { kBake, kSkip, kStop };

CategoryAnswer FilterCategory(std::uint32_t onWhat, std::uint32_t kind) {
    const std::uint32_t category = kind & kCategoryMask;
    auto contains = [category](const auto& list) {
        return std::find(list.begin(), list.end(), category) != list.end();
    };
    switch (onWhat) {
        case 1:
            return contains(kPlanesOnly) ? CategoryAnswer::kBake : CategoryAnswer::kSkip;
        case 2:
            return contains(kPlanesAndWalls) ? CategoryAnswer::kBake : CategoryAnswer::kSkip;
        case 3:
            return contains(kEverything) ? CategoryAnswer::kBake : CategoryAnswer::kSkip;
        default:
            return CategoryAnswer::kStop;
    }
}

math::Vec3 ToVec3(gfx::Vector3 v) {
    return {v.x, v.y, v.z};
}

void Scale(gfx::ColorValue& c, float k) {
    c.r *= k;
    c.g *= k;
    c.b *= k;
}

// The shadow records lie over the model's parts while the object is baked.
class ShadowRecordsApplied {
  public:
    explicit ShadowRecordsApplied(Object_& object) : object_(object) {
        object_.ApplyPartRecords(true);
    }
    ~ShadowRecordsApplied() { object_.RestorePartRecords(true); }
    ShadowRecordsApplied(const ShadowRecordsApplied&) = delete;
    ShadowRecordsApplied& operator=(const ShadowRecordsApplied&) = delete;

  private:
    Object_& object_;
};

// A light's description and placement, put back when the bake is done with it.
class SavedLight {
  public:
    explicit SavedLight(Light_& light)
        : light_(light), desc_(light.desc()), placement_(light.placement()) {}
    ~SavedLight() {
        light_.SetDesc(desc_);
        light_.SetPlacement(placement_);
    }
    SavedLight(const SavedLight&) = delete;
    SavedLight& operator=(const SavedLight&) = delete;
    const LightDesc& desc() const { return desc_; }

  private:
    Light_& light_;
    LightDesc desc_;
    math::Mat4 placement_;
};

// Creates the light buffers' records of the parts to bake; false without main-device geometry.
bool CreateRecords(Object_& object, const LightBufBakeInputs& inputs) {
    Model_& model = *object.model();
    DeviceSpecificModelData_* data = model.MainData();
    if (data == nullptr) {
        return false;
    }
    auto& parts = model.parts();
    if (inputs.parts != nullptr) {
        for (PartRecord& part : parts) {
            part.skipLightBuffer = true;
        }
        for (std::uint32_t index : *inputs.parts) {
            if (index < parts.size()) {
                parts[index].skipLightBuffer = false;
            }
        }
    }
    object.lightBufs.resize(parts.size());
    const bool keep = inputs.options != nullptr && inputs.options->keepExisting != 0;
    const std::uint32_t level = inputs.options != nullptr ? inputs.options->resolution : 1;
    for (std::uint32_t i = 0; i < parts.size(); ++i) {
        if (object.lightBufs[i] != nullptr && !keep) {
            ReleasePartShadowData(object, i);
        }
        const PartRecord& part = parts[i];
        if (object.lightBufs[i] != nullptr || !part.takesLightBuffer || part.skipLightBuffer) {
            continue;
        }
        APXMesh_* chunk = data->Chunk(part.chunkIndex);
        if (chunk == nullptr || chunk->mesh() == nullptr) {
            continue;
        }
        const auto& buffer = chunk->mesh()->vertexBuffer();
        void* bytes = nullptr;
        if (buffer == nullptr || buffer->Lock(0, 0, &bytes) < 0) {
            continue;
        }
        auto record = std::make_unique<LightBuf>();
        const std::span<std::uint8_t> vertices(static_cast<std::uint8_t*>(bytes), buffer->Size());
        if (InitPartLightBuf(object, i, *record, level, model.vertexSize(), vertices,
                             chunk->mesh()->Indices())) {
            object.lightBufs[i] = std::move(record);
            chunk->backFaceBuffers.clear();  // copies made before the new coordinates
        }
        buffer->Unlock();
    }
    for (PartRecord& part : parts) {
        part.skipLightBuffer = false;
    }
    return true;
}

// The part's colours as the bake draws them: no textures, the diffuse white under a texture
// unless the material keeps its colour, opaque.
Material_* MakeBakeMaterial(Material_* source) {
    Material_* material = nullptr;
    if (source == nullptr) {
        ZVCreateMaterial(kBakeGrey.r, kBakeGrey.g, kBakeGrey.b, kBakeGrey.a, &material);
        return material;
    }
    MaterialDesc desc;
    if (ZVGetMaterialDesc(source, &desc) != base::kOk) {
        return nullptr;
    }
    const bool textured = desc.baseTextureName.has_value();
    desc.baseTextureName.reset();
    desc.bumpSourceName.reset();
    desc.reflectionMapName.reset();
    if (textured && !desc.keepColourUnderTexture) {
        desc.colours.diffuse.r = desc.colours.diffuse.g = desc.colours.diffuse.b = 1.0f;
    }
    desc.colours.diffuse.a = 1.0f;
    ZVCreateMaterialFromDesc(&desc, &material);
    return material;
}

// The three render targets of one part and the depth surface they share.
struct PartTargets {
    std::shared_ptr<gfx::Texture> pass, mask, result;
    std::shared_ptr<gfx::Surface> passSurface, maskSurface, resultSurface, depth;
};

bool CreateTargets(gfx::Device& device, std::uint32_t width, std::uint32_t height,
                   gfx::Format colourFormat, gfx::Format depthFormat, PartTargets& targets) {
    targets = {};
    if (device.CreateDepthStencilSurface(width, height, depthFormat, 0, &targets.depth) < 0) {
        return false;
    }
    for (auto* texture : {&targets.pass, &targets.mask, &targets.result}) {
        if (device.CreateTexture(width, height, 1, gfx::usage::kRenderTarget, colourFormat,
                                 gfx::Pool::Default, texture) < 0) {
            targets = {};
            return false;
        }
    }
    targets.passSurface = targets.pass->GetSurfaceLevel(0);
    targets.maskSurface = targets.mask->GetSurfaceLevel(0);
    targets.resultSurface = targets.result->GetSurfaceLevel(0);
    return true;
}

// A managed copy of a render-target texture's picture.
Texture_* CopyResult(gfx::Device& device, const std::shared_ptr<gfx::Texture>& source,
                     std::uint32_t width, std::uint32_t height) {
    std::shared_ptr<gfx::Texture> copy;
    if (device.CreateTexture(width, height, 1, 0, source->GetFormat(), gfx::Pool::Managed, &copy) <
        0) {
        return nullptr;
    }
    gfx::LockedRect from, to;
    if (source->LockRect(0, &from) < 0) {
        return nullptr;
    }
    if (copy->LockRect(0, &to) < 0) {
        source->UnlockRect(0);
        return nullptr;
    }
    const std::size_t row = std::min(from.pitch, to.pitch);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(
            static_cast<std::uint8_t*>(to.bits) + static_cast<std::size_t>(y) * to.pitch,
            static_cast<const std::uint8_t*>(from.bits) + static_cast<std::size_t>(y) * from.pitch,
            row);
    }
    copy->UnlockRect(0);
    source->UnlockRect(0);
    return new Texture_(nullptr, copy, TextureImageInfo{width, height});
}

class PartBake {
  public:
    PartBake(Object_& object, std::uint32_t part, const LightBufBakeInputs& inputs,
             gfx::Device& device)
        : object_(object),
          partIndex_(part),
          inputs_(inputs),
          device_(device),
          record_(*object.lightBufs[part]) {}

    enum class Outcome { kDone, kPassFailed, kNoTargets };
    Outcome Run();

  private:
    bool SetUp();
    void BakeLight(Light_& light);
    void ShadowPasses(Light_& light, const LightDesc& desc);
    void LightingPass(Light_& light, const LightDesc& desc);
    void OcclusionPasses();
    void RenderInto(const std::shared_ptr<gfx::Surface>& target, std::uint32_t lightCount,
                    Light_* const* lights, std::uint32_t objectCount, Object_* const* objects);
    void RenderShadowSample(View_& view, const std::shared_ptr<gfx::Surface>& target,
                            std::uint32_t lightCount, Light_* const* lights);
    void Accumulate(float weight, bool add);
    void Combine(const std::shared_ptr<gfx::Texture>& source,
                 const std::shared_ptr<gfx::Texture>& mask, const float* colour);
    bool OcclusionOn() const {
        return inputs_.options != nullptr && inputs_.options->ambientOcclusion != 0;
    }
    float ShadowIntensity() const {
        return inputs_.options != nullptr ? inputs_.options->intensity : 1.0f;
    }

    Object_& object_;
    std::uint32_t partIndex_;
    const LightBufBakeInputs& inputs_;
    gfx::Device& device_;
    LightBuf& record_;

    Material_* material_ = nullptr;
    Object_* pointStandIn_ = nullptr;
    Object_* directionalStandIn_ = nullptr;
    std::unique_ptr<CZVBackBWnd> window_;
    ZVRenderParams params_;
    PartTargets targets_;
    float shadowIntensity_ = 1.0f;
    float ambientShare_ = 0.5f;
    math::Vec3 diffuseSum_, ambientSum_;
    bool combined_ = false;
    bool lastLightShadowed_ = false;
    bool failed_ = false;
};

PartBake::Outcome PartBake::Run() {
    const std::shared_ptr<gfx::Surface> savedTarget = device_.GetRenderTarget();
    const std::shared_ptr<gfx::Surface> savedDepth = device_.GetDepthStencilSurface();
    Material_* source = object_.EffectiveMaterial(partIndex_);
    material_ = MakeBakeMaterial(source);
    const bool ready = SetUp();
    if (ready) {
        for (std::uint32_t i = 0; i < inputs_.lightCount; ++i) {
            Light_* light = inputs_.lights[i];
            if (light == nullptr || (inputs_.shadowOnly && light->desc().castsShadows == 0)) {
                continue;
            }
            BakeLight(*light);
            if (inputs_.shadowOnly) {
                break;
            }
        }
        if (!inputs_.shadowOnly && OcclusionOn()) {
            OcclusionPasses();
        }
    }
    device_.SetRenderTarget(savedTarget);
    device_.SetDepthStencilSurface(savedDepth);

    const std::shared_ptr<gfx::Texture>& result =
        inputs_.shadowOnly ? targets_.mask : targets_.result;
    if (ready && (!inputs_.shadowOnly || lastLightShadowed_)) {
        record_.texture = CopyResult(device_, result, record_.width, record_.height);
        record_.done = record_.texture != nullptr;
        record_.shadowRecordFlag = object_.model()->parts()[partIndex_].shadowRecord ? 1 : 0;
    }
    targets_ = {};
    for (Model_* model : {inputs_.pointLightModel, inputs_.directionalLightModel}) {
        if (model != nullptr) {
            for (PartRecord& part : model->parts()) {
                if (part.material != nullptr) {
                    ZVReleaseMaterial(&part.material);
                }
            }
        }
    }
    ZVReleaseObject(&pointStandIn_);
    ZVReleaseObject(&directionalStandIn_);
    window_.reset();
    if (material_ != nullptr) {
        ZVReleaseMaterial(&material_);
    }
    if (!ready) {
        return Outcome::kNoTargets;
    }
    return failed_ ? Outcome::kPassFailed : Outcome::kDone;
}

bool PartBake::SetUp() {
    if (material_ == nullptr || record_.partView == nullptr) {
        return false;
    }
    for (Model_* model : {inputs_.pointLightModel, inputs_.directionalLightModel}) {
        if (model != nullptr) {
            for (PartRecord& part : model->parts()) {
                if (part.material != nullptr) {
                    ZVReleaseMaterial(&part.material);
                }
                part.material = material_;
                material_->AddRef();
            }
        }
    }
    if (inputs_.pointLightModel != nullptr) {
        ZVCreateObject(inputs_.pointLightModel, &pointStandIn_, &record_.frame);
    }
    if (inputs_.directionalLightModel != nullptr) {
        ZVCreateObject(inputs_.directionalLightModel, &directionalStandIn_, &record_.frame);
    }
    const gfx::Format colourFormat = device_.GetRenderTarget() != nullptr
                                         ? device_.GetRenderTarget()->GetDesc().format
                                         : gfx::Format::A8R8G8B8;
    const gfx::Format depthFormat = device_.GetDepthStencilSurface() != nullptr
                                        ? device_.GetDepthStencilSurface()->GetDesc().format
                                        : gfx::Format::D24S8;
    if (!CreateTargets(device_, record_.width, record_.height, colourFormat, depthFormat,
                       targets_)) {
        record_.width = std::max(record_.width / 2, 1u);
        record_.height = std::max(record_.height / 2, 1u);
        if (!CreateTargets(device_, record_.width, record_.height, colourFormat, depthFormat,
                           targets_)) {
            return false;
        }
    }
    window_ = std::make_unique<CZVBackBWnd>(record_.width, record_.height);
    if (window_->BackBuffer() == nullptr) {
        return false;
    }
    params_ = {};
    params_.backBuffer = window_->BackBuffer();
    params_.view = record_.partView;
    params_.noPresent = 1;
    shadowIntensity_ = ShadowIntensity();
    ambientShare_ = OcclusionOn() ? inputs_.options->ambientIntensity : 0.5f;
    return true;
}

void PartBake::RenderInto(const std::shared_ptr<gfx::Surface>& target, std::uint32_t lightCount,
                          Light_* const* lights, std::uint32_t objectCount,
                          Object_* const* objects) {
    device_.SetRenderTarget(target);
    device_.SetDepthStencilSurface(targets_.depth);
    if (ZVRenderScene(&params_, objectCount, objects, lightCount, lights) < 0) {
        failed_ = true;
    }
}

// The scene from a light's (or an occlusion direction's) view, shadows dark on white.
void PartBake::RenderShadowSample(View_& view, const std::shared_ptr<gfx::Surface>& target,
                                  std::uint32_t lightCount, Light_* const* lights) {
    params_.mode = render_mode::kHeadlightOnly;
    params_.lightBufferPass = 1;
    params_.intensity = &shadowIntensity_;
    params_.weight = shadowIntensity_;
    params_.view = &view;
    RenderInto(target, lightCount, lights, inputs_.objectCount, inputs_.objects);
    params_.view = record_.partView;
    params_.intensity = nullptr;
    params_.weight = 1.0f;
}

void PartBake::Accumulate(float weight, bool add) {
    if (!AccumulateLightBufPass(device_, targets_.depth, targets_.pass, targets_.maskSurface,
                                weight, record_.width, record_.height, add)) {
        failed_ = true;
    }
}

void PartBake::Combine(const std::shared_ptr<gfx::Texture>& source,
                       const std::shared_ptr<gfx::Texture>& mask, const float* colour) {
    if (!CombineLightBufPass(device_, targets_.depth, source, targets_.resultSurface, record_.width,
                             record_.height, combined_, mask, colour)) {
        failed_ = true;
    }
    combined_ = true;
}

void PartBake::BakeLight(Light_& light) {
    SavedLight saved(light);
    LightDesc desc = saved.desc();
    const float w = desc.intensity * (inputs_.weightScale != nullptr ? *inputs_.weightScale : 1);
    auto add = [w](math::Vec3& sum, const gfx::ColorValue& c, float share) {
        sum = sum + math::Vec3{c.r, c.g, c.b} * (share * w);
    };
    if (desc.ambientOn != 0 && OcclusionOn()) {
        add(ambientSum_, desc.light.ambient, ambientShare_);
        Scale(desc.light.ambient, (1 - ambientShare_) * w);
    }
    if (desc.diffuseOn != 0) {
        add(diffuseSum_, desc.light.diffuse, ambientShare_);
    }
    if (OcclusionOn()) {
        Scale(desc.light.diffuse, 1 - ambientShare_);
    }
    desc.light.specular = {0, 0, 0, desc.light.specular.a};
    light.SetDesc(desc);

    ShadowPasses(light, light.desc());
    if (!inputs_.shadowOnly) {
        LightingPass(light, light.desc());
    }
}

void PartBake::ShadowPasses(Light_& light, const LightDesc& desc) {
    lastLightShadowed_ = false;
    if (desc.castsShadows == 0) {
        return;
    }
    const bool directional = desc.light.type == gfx::LightType::Directional;
    const ShadowSampling sampling = ShadowSamplingFor(desc.shadowSharpness, directional);
    const std::uint32_t n = sampling.grid;
    const float step = n > 1 ? sampling.spread / static_cast<float>(n - 1) : 0.0f;
    const math::Vec3 position = directional
                                    ? ToVec3(desc.light.direction) * -kDirectionalLightDistance
                                    : ToVec3(desc.light.position);
    Light_* lights[1] = {&light};
    bool accumulated = false;
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t k = 0; k < n; ++k) {
            math::Vec2 offset{static_cast<float>(j) * step, static_cast<float>(k) * step};
            if (n > 3) {
                offset.x += (static_cast<float>(base::Rand15()) / 32768.0f - 0.5f) * step;
                offset.y += (static_cast<float>(base::Rand15()) / 32768.0f - 0.5f) * step;
            }
            bool inFront = false;
            View_* view = CreateLightBufShadowView(object_, position, directional, offset,
                                                   partIndex_, object_.world(), &inFront);
            if (view == nullptr) {
                continue;
            }
            lastLightShadowed_ = true;
            if (n == 1) {
                RenderShadowSample(*view, targets_.maskSurface, 1, lights);
            } else {
                RenderShadowSample(*view, targets_.passSurface, 1, lights);
                Accumulate(1.0f / static_cast<float>(n * n), accumulated);
                accumulated = true;
            }
            view->Release();
        }
    }
}

void PartBake::LightingPass(Light_& light, const LightDesc& desc) {
    Object_* standIn =
        desc.light.type == gfx::LightType::Directional ? directionalStandIn_ : pointStandIn_;
    if (standIn == nullptr) {
        standIn = pointStandIn_ != nullptr ? pointStandIn_ : directionalStandIn_;
    }
    params_.mode = 1;
    params_.lightBufferPass = 1;
    params_.view = record_.partView;
    params_.weightScale = inputs_.weightScale;
    Light_* lights[1] = {&light};
    RenderInto(targets_.passSurface, 1, lights, standIn != nullptr ? 1 : 0, &standIn);
    Combine(targets_.pass, lastLightShadowed_ ? targets_.mask : nullptr, nullptr);
    params_.weightScale = nullptr;
}

void PartBake::OcclusionPasses() {
    const Material_* mat = object_.EffectiveMaterial(partIndex_);
    ColourF ambient = kBakeGrey, diffuse = kBakeGrey;
    if (mat != nullptr) {
        ambient = mat->colours.ambient;
        diffuse = mat->colours.diffuse;
        if (mat->baseTexture != nullptr && (mat->flags & material_flag::kKeepColour) == 0) {
            diffuse = kBakeGrey;
        }
    }
    const float colour[3] = {ambient.r * ambientSum_.x + diffuse.r * diffuseSum_.x,
                             ambient.g * ambientSum_.y + diffuse.g * diffuseSum_.y,
                             ambient.b * ambientSum_.z + diffuse.b * diffuseSum_.z};
    const std::vector<math::Vec3> directions =
        OcclusionDirections(OcclusionDirectionCount(record_.width, record_.height));
    bool accumulated = false;
    for (const math::Vec3& d : directions) {
        bool inFront = false;
        View_* view = CreateLightBufShadowView(object_, d * -kDirectionalLightDistance, true, {},
                                               partIndex_, object_.world(), &inFront);
        if (view == nullptr) {
            continue;
        }
        RenderShadowSample(*view, targets_.passSurface, 0, nullptr);
        Accumulate(1.0f / static_cast<float>(directions.size()), accumulated);
        accumulated = true;
        view->Release();
    }
    if (lastLightShadowed_ || accumulated) {
        Combine(targets_.mask, nullptr, colour);
    }
}

}  // namespace

ShadowSampling ShadowSamplingFor(float s, bool directional) {
    if (s > 0.9f || directional) {
        return {1, 0.1f};
    }
    if (s > 0.8f) {
        return {2, 0.1f};
    }
    if (s > 0.6f) {
        return {4, 0.2f};
    }
    if (s > 0.4f) {
        return {4, 0.3f};
    }
    if (s > 0.2f) {
        return {7, 0.4f};
    }
    return {8, 0.6f};
}

std::uint32_t OcclusionDirectionCount(std::uint32_t width, std::uint32_t height) {
    const std::uint32_t larger = std::max(width, height);
    if (larger > 256) {
        return 256;
    }
    if (larger > 128) {
        return 196;
    }
    if (larger > 64) {
        return 128;
    }
    if (larger > 32) {
        return 64;
    }
    return 32;
}

std::vector<math::Vec3> OcclusionDirections(std::uint32_t count) {
    std::vector<math::Vec3> directions;
    directions.reserve(count);
    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    float u = 0;
    for (std::uint32_t m = 1; m <= count; ++m) {
        const float h =
            count > 1 ? 2.0f * static_cast<float>(m - 1) / static_cast<float>(count - 1) - 1 : 0;
        const float t = std::acos(h);
        if (m == 1 || m == count) {
            u = 0;
        } else {
            u += 3.6f / std::sqrt(static_cast<float>(count) * (1 - h * h));
            while (u > twoPi) {
                u -= twoPi;
            }
        }
        directions.push_back(
            {-(std::cos(t) * std::sin(u)), -(std::sin(t) * std::sin(u)), -std::cos(u)});
    }
    return directions;
}

bool BakeObjectLightBuffers(Object_& object, const LightBufBakeInputs& inputs) {
    const std::uint32_t count = std::max(inputs.objectCount, 1u);
    const float start = static_cast<float>(inputs.objectIndex) / static_cast<float>(count);
    if (inputs.progress != nullptr && !inputs.progress(start, inputs.cookie)) {
        return false;
    }
    if (inputs.lightCount == 0 || inputs.lights == nullptr || object.model() == nullptr) {
        return false;
    }
    const std::uint32_t onWhat = inputs.options != nullptr ? inputs.options->onWhat : 3;
    if (onWhat == 0) {
        return true;
    }
    gfx::Device* device = EngineMainDevice();
    if (device == nullptr) {
        return false;
    }
    object.BindModel();
    ShadowRecordsApplied records(object);
    if (!CreateRecords(object, inputs)) {
        return false;
    }
    Model_& model = *object.model();
    auto pending = [&](std::uint32_t i) {
        return object.lightBufs[i] != nullptr && !object.lightBufs[i]->done &&
               model.parts()[i].takesLightBuffer;
    };
    std::uint32_t eligible = 0;
    for (std::uint32_t i = 0; i < model.PartCount(); ++i) {
        eligible += pending(i) ? 1 : 0;
    }
    std::uint32_t handled = 0;
    bool failed = false;
    for (std::uint32_t i = 0; i < model.PartCount(); ++i) {
        if (!pending(i)) {
            continue;
        }
        const CategoryAnswer answer = FilterCategory(onWhat, model.parts()[i].kind);
        if (answer == CategoryAnswer::kStop) {
            return true;
        }
        if (failed) {
            return false;
        }
        ++handled;
        if (answer == CategoryAnswer::kSkip) {
            continue;
        }
        if (inputs.progress != nullptr) {
            const float progress =
                static_cast<float>(handled) / static_cast<float>(eligible) / count + start;
            if (!inputs.progress(progress, inputs.cookie)) {
                return false;
            }
        }
        switch (PartBake(object, i, inputs, *device).Run()) {
            case PartBake::Outcome::kDone:
                break;
            case PartBake::Outcome::kPassFailed:
                failed = true;
                break;
            case PartBake::Outcome::kNoTargets:
                ReleasePartShadowData(object, i);
                return false;
        }
    }
    return !failed;
}
