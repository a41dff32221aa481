#include "engine/render/impostors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

#include "engine/core/back_buffer.h"
#include "engine/core/devices.h"
#include "engine/core/engine_root.h"
#include "engine/geometry/object.h"
#include "engine/geometry/object_queries.h"
#include "engine/render/light_buffer.h"
#include "engine/render/offscreen_window.h"
#include "engine/render/render_params.h"
#include "engine/render/scene_passes.h"
#include "engine/render/scene_utilities.h"
#include "engine/render/view.h"
#include "engine/resources/material.h"
#include "engine/resources/material_desc.h"
#include "engine/resources/texture.h"
#include "engine/zv_api.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"

using gfx::RenderState;
using gfx::StageState;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kOrthographicEyeDistance = 100000000.0f;
constexpr float kCaptureDistance = 10.0f;
constexpr gfx::Color kCaptureClear = 0xFF000000;
constexpr std::uint32_t kMinimumImpostorTriangles = 40;
constexpr std::uint32_t kWireframeBit = 0x10000;
constexpr std::uint32_t kMirrorBit = 0x20000;

// The fan: position, normal, two texture sets.
struct FanVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float u1 = 0, v1 = 0;
};
static_assert(sizeof(FanVertex) == 40);
constexpr std::uint32_t kFanFvf = 0x212;
constexpr float kS = 0.70710678f;
constexpr std::array<FanVertex, 10> kFan{{
    {0, 0, 0, 0, 0, 1, 0.5f, 0.5f},
    {1, 0, 0, 1, 0, 0, 1, 0.5f},
    {1, -1, 0, kS, -kS, 0, 1, 1},
    {0, -1, 0, 0, -1, 0, 0.5f, 1},
    {-1, -1, 0, -kS, -kS, 0, 0, 1},
    {-1, 0, 0, -1, 0, 0, 0, 0.5f},
    {-1, 1, 0, -kS, kS, 0, 0, 0},
    {0, 1, 0, 0, 1, 0, 0.5f, 0},
    {1, 1, 0, kS, kS, 0, 1, 0},
    {1, 0, 0, 1, 0, 0, 1, 0.5f},
}};

// The device states of the simple frame, before its clear.
void SetUpSimpleFrameStates(gfx::Device& device, const AllGlobals_& root, math::Vec3 eye,
                            bool greaterDepth) {
    gfx::Light light;
    light.type = gfx::LightType::Directional;
    light.diffuse = light.specular = light.ambient = {1, 1, 1, 1};
    const math::Vec3 direction = math::Normalize(eye * -1.0f);
    light.direction = {direction.x, direction.y, direction.z};
    device.SetLight(0, light);
    device.LightEnable(0, true);
    SetUpBaseFrameStates(device, root, greaterDepth, gfx::FogMode::Linear);
    device.SetRenderState(RenderState::FogEnable, 0u);
    // A capture may start inside a frame whose last pass only marked the stencil.
    device.SetRenderState(RenderState::ColorWriteEnable, gfx::colorwrite::kAll);
}

// Copies a capture into an atlas cell with point sampling; opaque black becomes transparent.
void CopyIntoCell(const gfx::LockedRect& from, std::uint32_t size, gfx::LockedRect& atlas,
                  const gfx::Rect& cell) {
    const auto w = static_cast<std::uint32_t>(cell.width());
    const auto h = static_cast<std::uint32_t>(cell.height());
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint32_t sy = y * size / h;
        const auto* source =
            static_cast<const std::uint8_t*>(from.bits) + static_cast<std::size_t>(sy) * from.pitch;
        auto* target =
            static_cast<std::uint8_t*>(atlas.bits) +
            static_cast<std::size_t>(cell.top + static_cast<std::int32_t>(y)) * atlas.pitch;
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t sx = x * size / w;
            std::uint32_t texel = 0;
            std::memcpy(&texel, source + static_cast<std::size_t>(sx) * 4, 4);
            if (texel == kCaptureClear) {
                texel = 0;
            }
            std::memcpy(
                target + static_cast<std::size_t>(cell.left + static_cast<std::int32_t>(x)) * 4,
                &texel, 4);
        }
    }
}

}  // namespace

gfx::Rect AtlasCell(std::uint32_t column, std::uint32_t row, std::uint32_t width,
                    std::uint32_t height) {
    const float cw = static_cast<float>(width) / kAtlasColumns;
    const float ch = static_cast<float>(height) / kAtlasRows;
    const auto x = static_cast<std::int32_t>(static_cast<float>(column) * cw + 0.5f);
    const auto y = static_cast<std::int32_t>(static_cast<float>(row) * ch + 0.5f);
    return {x, y, x + static_cast<std::int32_t>(cw + 0.5f),
            y + static_cast<std::int32_t>(ch + 0.5f)};
}

AtlasCellIndex AtlasCellFor(float dx, float dy, float dz) {
    const float around = std::atan2(dy, dx) / (2 * kPi) + 0.5f;
    const float up = std::atan2(dz, std::sqrt(dx * dx + dy * dy)) / kPi + 0.5f;
    return {static_cast<std::uint32_t>(kAtlasColumns * around + 0.5f),
            static_cast<std::uint32_t>(kAtlasRows * up)};
}

base::HResult RenderSimpleFrame(BackBuffer_* backBuffer, View_* view, std::uint32_t mode,
                                gfx::Color clear, Object_& object) {
    if ((mode & ~(kWireframeBit | kMirrorBit)) > 5) {
        return base::kFail;
    }
    AllGlobals_* root = StartedRoot();
    if (root == nullptr || backBuffer == nullptr) {
        return base::kOk;
    }
    std::lock_guard lock(root->renderLock);
    math::Vec3 eye{-1, -1, -1}, target, up;
    if (view != nullptr) {
        view->GetCamera(&eye, &target, &up);
        if (view->desc().orthographic != 0) {
            eye = target + (eye - target) * kOrthographicEyeDistance;
        }
    }
    const bool wireframe = (mode & kWireframeBit) != 0;
    const std::uint32_t drawMode = mode & ~(kWireframeBit | kMirrorBit);
    for (const auto& part : backBuffer->parts) {
        if (part->device == nullptr || part->device->device == nullptr) {
            continue;
        }
        gfx::Device& device = *part->device->device;
        const base::HResult level = device.TestCooperativeLevel();
        if (level == gfx::kDeviceLost) {
            continue;
        }
        if (level != base::kOk &&
            base::Failed(root->devices().thread().RequestDirectReset(part->device))) {
            continue;
        }
        device.SetViewport(part->viewport);
        device.BeginScene();
        // The shadow mode keeps the farthest surface, so its depth starts at the near end.
        const bool greaterDepth = drawMode == 3;
        SetUpSimpleFrameStates(device, *root, eye, greaterDepth);
        device.Clear({}, gfx::clear::kTarget | gfx::clear::kDepth, clear,
                     greaterDepth ? 0.0f : 1.0f, 0);
        device.SetRenderState(RenderState::Lighting, 1u);
        if (wireframe) {
            device.SetRenderState(RenderState::FillMode, gfx::FillMode::Wireframe);
        }
        if (view != nullptr) {
            const ViewTargetRect rect{
                {0, 0, backBuffer->covered.width(), backBuffer->covered.height()},
                part->client,
                &device};
            view->ApplyToDevice(rect, part.get());
        }
        ObjectDrawCall call;
        call.device = &device;
        call.eye = &eye;
        call.view = view;
        call.passMode = drawMode;
        object.Draw(call);
        device.LightEnable(0, false);
        device.EndScene();
        if (backBuffer->window != nullptr) {
            const bool shared = backBuffer->parts.size() > 1;
            device.Present(shared ? &part->source : nullptr, shared ? &part->client : nullptr,
                           const_cast<DeviceWindow*>(backBuffer->window));
        }
    }
    return base::kOk;
}

void CaptureLightBuffer(Object_& object, std::uint32_t key) {
    if (object.impostorAtlas != nullptr) {
        LoadedPart_::Release(object.impostorAtlas);
        object.impostorAtlas = nullptr;
    }
    object.atlasKey = key;
    object.atlasLooks = LooksOf(object);
    gfx::Device* device = EngineMainDevice();
    Model_* model = object.model();
    if (device == nullptr || model == nullptr) {
        return;
    }
    const Object_::WorldState saved = object.SaveWorld();
    CZVBackBWnd window(kImpostorCaptureSize, kImpostorCaptureSize);
    const math::Vec3 c = model->currentCentre();
    const float r = std::max(model->radius(), 1e-3f);
    const math::Vec3 eye{c.x - kCaptureDistance, c.y, c.z};
    const math::Vec3 up{0, 0, 1};
    View_* view = nullptr;
    ZVCreateView(&eye, &c, &up, 1, 2 * r, 2 * r, kCaptureDistance - r, kCaptureDistance + r, &view);

    const std::shared_ptr<gfx::Surface> savedTarget = device->GetRenderTarget();
    const std::shared_ptr<gfx::Surface> savedDepth = device->GetDepthStencilSurface();
    const gfx::Format colourFormat =
        savedTarget != nullptr ? savedTarget->GetDesc().format : gfx::Format::A8R8G8B8;
    const gfx::Format depthFormat =
        savedDepth != nullptr ? savedDepth->GetDesc().format : gfx::Format::D24S8;
    std::shared_ptr<gfx::Surface> depth;
    std::shared_ptr<gfx::Texture> capture, atlas;
    device->CreateDepthStencilSurface(kImpostorCaptureSize, kImpostorCaptureSize, depthFormat, 0,
                                      &depth);
    const bool ready = view != nullptr && window.BackBuffer() != nullptr &&
                       device->CreateTexture(kImpostorCaptureSize, kImpostorCaptureSize, 1,
                                             gfx::usage::kRenderTarget, colourFormat,
                                             gfx::Pool::Default, &capture) >= 0 &&
                       device->CreateTexture(kAtlasWidth, kAtlasHeight, 1, 0, gfx::Format::A8R8G8B8,
                                             gfx::Pool::Managed, &atlas) >= 0;
    gfx::LockedRect cells;
    if (ready && atlas->LockRect(0, &cells) >= 0) {
        device->SetRenderTarget(capture->GetSurfaceLevel(0));
        device->SetDepthStencilSurface(depth);
        // Each view turns the model about its own centre, so that it stays inside its cell.
        const math::Mat4 toCentre = math::Translation(c * -1.0f);
        const math::Mat4 back = math::Translation(c);
        for (std::uint32_t i = 0; i < kAtlasColumns; ++i) {
            for (std::uint32_t j = 0; j < kAtlasRows; ++j) {
                const math::Mat4 turn =
                    toCentre * math::RotationZ(-static_cast<float>(i) * kPi / 4) *
                    math::RotationY(-(static_cast<float>(j) * kPi / 4 - kPi / 2)) * back;
                object.RestoreWorld({turn, math::Inverse(turn).value_or(math::Mat4{}), 1.0f});
                RenderSimpleFrame(window.BackBuffer(), view, key, kCaptureClear, object);
                gfx::LockedRect picture;
                if (capture->LockRect(0, &picture) >= 0) {
                    CopyIntoCell(picture, kImpostorCaptureSize, cells,
                                 AtlasCell(i, j, kAtlasWidth, kAtlasHeight));
                    capture->UnlockRect(0);
                }
            }
        }
        atlas->UnlockRect(0);
        device->SetRenderTarget(savedTarget);
        device->SetDepthStencilSurface(savedDepth);
        object.impostorAtlas =
            new Texture_(nullptr, atlas, TextureImageInfo{kAtlasWidth, kAtlasHeight});
    }
    object.RestoreWorld(saved);
    if (view != nullptr) {
        ZVReleaseView(&view);
    }
}

std::shared_ptr<gfx::VertexBuffer> SetUpImpostorDrawing(gfx::Device& device) {
    device.SetRenderState(RenderState::CullMode, gfx::Cull::None);
    device.SetRenderState(RenderState::AlphaRef, 0u);
    device.SetRenderState(RenderState::AlphaTestEnable, 1u);
    device.SetRenderState(RenderState::ZEnable, 1u);
    device.SetRenderState(RenderState::ZWriteEnable, 1u);
    device.SetSamplerState(0, gfx::SamplerState::AddressU, gfx::TextureAddress::Wrap);
    device.SetSamplerState(0, gfx::SamplerState::AddressV, gfx::TextureAddress::Wrap);
    device.SetSamplerState(0, gfx::SamplerState::MagFilter, gfx::TextureFilter::Linear);
    device.SetTextureStageState(0, StageState::TexCoordIndex, 0u);
    device.SetTextureStageState(0, StageState::ColorArg1, gfx::TextureArg::Texture);
    device.SetTextureStageState(0, StageState::ColorArg2, gfx::TextureArg::Diffuse);
    device.SetTextureStageState(0, StageState::AlphaArg1, gfx::TextureArg::Texture);
    device.SetTextureStageState(0, StageState::ColorOp, gfx::TextureOp::Modulate);
    device.SetTextureStageState(0, StageState::AlphaOp, gfx::TextureOp::SelectArg1);
    device.SetTextureStageState(0, StageState::TextureTransformFlags, gfx::ttff::kCount2);
    device.SetTextureStageState(1, StageState::ColorOp, gfx::TextureOp::Disable);
    gfx::Material material;
    material.diffuse = {1, 1, 1, 1};
    material.ambient = {1, 1, 1, 1};
    device.SetMaterial(material);
    std::shared_ptr<gfx::VertexBuffer> fan;
    void* data = nullptr;
    if (device.CreateVertexBuffer(sizeof(kFan), 0, kFanFvf, gfx::Pool::Managed, &fan) >= 0 &&
        fan->Lock(0, 0, &data) >= 0) {
        std::memcpy(data, kFan.data(), sizeof(kFan));
        fan->Unlock();
        device.SetFvf(kFanFvf);
        device.SetStreamSource(fan, 0, sizeof(FanVertex));
    } else {
        fan.reset();
    }
    return fan;
}

void EndImpostorDrawing(gfx::Device& device, std::shared_ptr<gfx::VertexBuffer>& fan) {
    fan.reset();
    device.SetRenderState(RenderState::AlphaRef, 0xFEu);
    device.SetRenderState(RenderState::AlphaTestEnable, 0u);
    device.SetStreamSource(nullptr, 0, 0);
    device.SetRenderState(RenderState::Lighting, 1u);
    device.SetRenderState(RenderState::ZEnable, 1u);
}

bool DrawImpostor(Object_& object, gfx::Device& device, View_& view) {
    if (object.impostorAtlas == nullptr || object.model() == nullptr) {
        return false;
    }
    math::Vec3 eye, target, up;
    view.GetCamera(&eye, &target, &up);
    const math::Vec3 e = math::TransformCoord(eye, object.inverseWorld());
    const math::Vec3 p = object.model()->currentCentre();
    const math::Vec3 d = math::Normalize(e - p);
    const math::Vec3 s = math::Normalize(math::Vec3{-d.y, d.x, 0});
    const math::Vec3 u = math::Cross(d, s);
    const AtlasCellIndex cell = AtlasCellFor(d.x, d.y, d.z);
    if (auto texture = object.impostorAtlas->DeviceTexture(&device)) {
        device.SetTexture(0, texture);
    }
    const float r = object.model()->radius();
    device.SetTransform(gfx::TransformState::World,
                        MatrixFromRows(s * r, u * r, d * r, p) * object.world());
    math::Mat4 cellMatrix = math::Scaling({1.0f / kAtlasColumns, 1.0f / kAtlasRows, 1});
    cellMatrix.m[2][0] = static_cast<float>(cell.column) / kAtlasColumns;
    cellMatrix.m[2][1] = static_cast<float>(cell.row) / kAtlasRows;
    device.SetTransform(gfx::TextureTransform(0), cellMatrix);
    device.DrawPrimitive(gfx::PrimitiveType::TriangleFan, 0, 8);
    return true;
}

bool QualifiesForImpostor(Object_& object, float threshold, std::uint32_t width,
                          std::uint32_t height, View_& view) {
    const Model_* model = object.model();
    if (model == nullptr) {
        return false;
    }
    std::uint32_t triangles = 0;
    for (const PartRecord& part : model->parts()) {
        triangles += part.faceCount;
    }
    return triangles >= kMinimumImpostorTriangles &&
           ObjectProjectedSize(object, width, height, view) < threshold;
}

ObjectLooks LooksOf(const Object_& object) {
    ObjectLooks looks;
    looks.mirrored = object.determinant() < 0;
    looks.tint = object.tint;
    if (object.tint) {
        looks.tintColour = object.tintColour;
    }
    looks.brightness = object.alphaOverride;
    if (object.alphaOverride) {
        looks.brightnessFactor = object.alphaFactor;
    }
    looks.shading = object.shading;
    const auto deformations = object.deformations();
    looks.deformations.assign(deformations.begin(), deformations.end());
    return looks;
}

void ShareImpostorAtlas(std::span<Object_* const> group, std::uint32_t key) {
    if (group.empty()) {
        return;
    }
    // An atlas is taken over only from a copy that looked then as the group looks now.
    const ObjectLooks looks = LooksOf(*group.front());
    Texture_* atlas = nullptr;
    for (Object_* object : group) {
        if (object->atlasKey == key && object->impostorAtlas != nullptr &&
            object->atlasLooks == looks) {
            atlas = object->impostorAtlas;
            break;
        }
    }
    if (atlas == nullptr) {
        CaptureLightBuffer(*group.front(), key);
        atlas = group.front()->impostorAtlas;
    }
    if (atlas == nullptr) {
        return;
    }
    atlas->AddRef();  // held while it is handed round
    for (Object_* object : group) {
        if (object->impostorAtlas != atlas) {
            if (object->impostorAtlas != nullptr) {
                LoadedPart_::Release(object->impostorAtlas);
            }
            atlas->AddRef();
            object->impostorAtlas = atlas;
        }
        object->atlasKey = key;
        object->atlasLooks = looks;
    }
    LoadedPart_::Release(atlas);
}

namespace {

bool SameMaterial(const Material_* a, const Material_* b) {
    if (a == b) {
        return true;
    }
    return a != nullptr && b != nullptr && MaterialDescsEqual(a->GetDesc(), b->GetDesc());
}

// Two copies of one model share an atlas only when they would look the same in it: the same
// material on every part, the same handedness, tint, alpha, brightness and deformation.
bool HaveSameAppearance(const Object_& a, const Object_& b) {
    const Model_* model = a.model();
    if (model != b.model() || LooksOf(a) != LooksOf(b)) {
        return false;
    }
    for (std::uint32_t part = 0; part < model->PartCount(); ++part) {
        if (!SameMaterial(a.EffectiveMaterial(part), b.EffectiveMaterial(part))) {
            return false;
        }
    }
    return true;
}

// The copies that may become impostors, in groups of one appearance, in the order of their
// first entry.
std::vector<std::vector<Object_*>> GroupQualifyingCopies(const std::vector<FrameDrawEntry>& entries,
                                                         float threshold, std::uint32_t width,
                                                         std::uint32_t height, View_& view) {
    std::vector<std::vector<Object_*>> groups;
    for (const FrameDrawEntry& entry : entries) {
        Object_& object = *entry.object;
        if (entry.owned || entry.model != object.model() ||
            !QualifiesForImpostor(object, threshold, width, height, view)) {
            continue;
        }
        const auto group = std::find_if(groups.begin(), groups.end(), [&object](const auto& g) {
            return HaveSameAppearance(*g.front(), object);
        });
        if (group != groups.end()) {
            group->push_back(&object);
        } else {
            groups.push_back({&object});
        }
    }
    return groups;
}

}  // namespace

std::vector<std::vector<Object_*>> TakeImpostorGroups(std::vector<FrameDrawEntry>& entries,
                                                      float threshold, std::uint32_t width,
                                                      std::uint32_t height, View_& view,
                                                      std::uint32_t key) {
    std::vector<std::vector<Object_*>> groups;
    for (std::vector<Object_*>& group :
         GroupQualifyingCopies(entries, threshold, width, height, view)) {
        if (group.size() < kImpostorGroupMinimum) {
            continue;
        }
        ShareImpostorAtlas(group, key);
        if (group.front()->impostorAtlas == nullptr || group.front()->atlasKey != key) {
            continue;  // no atlas could be captured: the copies are drawn as they are
        }
        std::erase_if(entries, [&group](const FrameDrawEntry& entry) {
            return std::find(group.begin(), group.end(), entry.object) != group.end();
        });
        groups.push_back(std::move(group));
    }
    return groups;
}

void DrawImpostorGroups(gfx::Device& device, View_& view,
                        std::span<const std::vector<Object_*>> groups) {
    if (groups.empty()) {
        return;
    }
    std::shared_ptr<gfx::VertexBuffer> fan = SetUpImpostorDrawing(device);
    if (fan != nullptr) {
        for (const std::vector<Object_*>& group : groups) {
            for (Object_* object : group) {
                DrawImpostor(*object, device, view);
            }
        }
    }
    EndImpostorDrawing(device, fan);
}
