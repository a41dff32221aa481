#include "engine/render/background_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/geometry/object.h"
#include "engine/render/background.h"
#include "engine/render/fog.h"
#include "engine/render/transient_fan.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/math/plane.h"
#include "platform/math/vector.h"

namespace kind = background_kind;

namespace {

constexpr float kBackdropNear = 0.001f;
constexpr float kBackdropFar = 100.0f;

// Window order: left, right, value at the top row, value at the bottom row.
using Window = std::array<float, 4>;

// The reference window, or the window itself when the view has none.
Window SecondWindow(const ViewDesc& desc) {
    const Window second{desc.referenceWindow[0], desc.referenceWindow[1], desc.referenceWindow[2],
                        desc.referenceWindow[3]};
    if (second[1] - second[0] == 0 || second[2] - second[3] == 0) {
        return {desc.window[0], desc.window[1], desc.window[2], desc.window[3]};
    }
    return second;
}

bool ClearsToColour(std::uint32_t backgroundKind) {
    return backgroundKind == kind::kColour || IsProjectedBackgroundKind(backgroundKind);
}

bool IsFittedProjection(std::uint32_t backgroundKind) {
    return backgroundKind == kind::kProjectedFit || backgroundKind == kind::kProjectedTile ||
           backgroundKind == kind::kProjectedOffset;
}

// The projected picture's window: the first window as a part of the second (-1 to 1), kept to
// the picture's shape unless the picture is stretched.
Window ProjectedWindow(const Background_& background, const ViewDesc& desc) {
    const Window second = SecondWindow(desc);
    const float W = second[1] - second[0];
    const float H = second[2] - second[3];
    Window window{};
    window[0] = 2 * (desc.window[0] - second[0]) / W - 1;
    window[1] = 2 * (desc.window[1] - second[0]) / W - 1;
    window[2] = 2 * (desc.window[2] - second[3]) / H - 1;
    window[3] = 2 * (desc.window[3] - second[3]) / H - 1;
    if (background.stretched() && IsFittedProjection(background.kind())) {
        return window;
    }
    std::uint32_t pixelWidth = 0;
    std::uint32_t pixelHeight = 0;
    if (Texture_* picture = background.picture()) {
        picture->GetImageSize(&pixelWidth, &pixelHeight);
    }
    const float w = pixelWidth == 0 ? 1.0f : static_cast<float>(pixelWidth);
    const float h = pixelHeight == 0 ? 1.0f : static_cast<float>(pixelHeight);
    const float horizontal = (W / w) / (std::fabs(H) / h);
    if (IsFittedProjection(background.kind())) {
        if (W / std::fabs(H) <= w / h) {
            window[0] *= horizontal;
            window[1] *= horizontal;
        } else {
            window[2] /= horizontal;
            window[3] /= horizontal;
        }
    } else if (!background.fieldOfViewFit()) {
        window[2] /= horizontal;
        window[3] /= horizontal;
    }
    return window;
}

// A stretched picture spans the background's horizontal and vertical angles around the view
// direction (a vertical angle of 0 keeps the picture's shape); the view shows as much of it as
// its own angles take in, centred, and kind 1004 moves it by its offsets. The tiled kind repeats
// the picture beyond its edges, the others mirror it.
std::optional<TexTransformBlock> StretchedPictureTransform(const Background_& background,
                                                           const ViewDesc& desc) {
    if (!background.stretched() || !IsFittedProjection(background.kind())) {
        return std::nullopt;
    }
    const Window second = SecondWindow(desc);
    const float distance = desc.orthographic != 0 ? 0.0f : math::Length(desc.target - desc.eye);
    float scaleU = 1.0f;
    float scaleV = 1.0f;
    if (distance > 0) {
        std::uint32_t pixelWidth = 0;
        std::uint32_t pixelHeight = 0;
        if (Texture_* picture = background.picture()) {
            picture->GetImageSize(&pixelWidth, &pixelHeight);
        }
        const float aspect = pixelWidth != 0 && pixelHeight != 0
                                 ? static_cast<float>(pixelHeight) / static_cast<float>(pixelWidth)
                                 : 1.0f;
        const float pictureU = std::tan(background.horizontalFieldOfView() / 2);
        const float pictureV = background.verticalFieldOfView() != 0
                                   ? std::tan(background.verticalFieldOfView() / 2)
                                   : pictureU * aspect;
        if (pictureU > 0) {
            scaleU = (second[1] - second[0]) / 2 / distance / pictureU;
        }
        if (pictureV > 0) {
            scaleV = std::fabs(second[2] - second[3]) / 2 / distance / pictureV;
        }
    }
    math::Vec3 offset{0.5f, 0.5f, 0};
    if (background.kind() == kind::kProjectedOffset) {
        offset.x += background.settings().cropRectangle[0];
        offset.y += background.settings().cropRectangle[2];
    }
    TexTransformBlock block;
    block.matrix = math::Translation({-0.5f, -0.5f, 0}) * math::Scaling({scaleU, scaleV, 1}) *
                   math::Translation(offset);
    block.addressU = block.addressV =
        background.kind() == kind::kProjectedTile ? kAddressWrap : kAddressMirror;
    return block;
}

// Holds the pass's stencil limit on the device while one object is drawn. The object draw
// leaves a stencil state alone that it was not asked to write or test.
class StencilLimitScope {
  public:
    StencilLimitScope(gfx::Device& device, const BackgroundStencilLimit& limit)
        : device_(limit.kind != BackgroundStencilLimit::Kind::kNone ? &device : nullptr) {
        if (device_ == nullptr) {
            return;
        }
        using gfx::RenderState;
        const bool inside = limit.kind == BackgroundStencilLimit::Kind::kInsideGroup;
        device.SetRenderState(RenderState::StencilEnable, 1u);
        device.SetRenderState(RenderState::StencilFunc,
                              inside ? gfx::Compare::Equal : gfx::Compare::Greater);
        device.SetRenderState(RenderState::StencilRef, limit.reference);
        device.SetRenderState(RenderState::StencilPass, gfx::StencilOp::Keep);
        device.SetRenderState(RenderState::StencilFail, gfx::StencilOp::Keep);
        device.SetRenderState(RenderState::StencilZFail, gfx::StencilOp::Keep);
    }
    ~StencilLimitScope() {
        if (device_ != nullptr) {
            device_->SetRenderState(gfx::RenderState::StencilEnable, 0u);
        }
    }
    StencilLimitScope(const StencilLimitScope&) = delete;
    StencilLimitScope& operator=(const StencilLimitScope&) = delete;

  private:
    gfx::Device* device_;
};

void DrawLimited(Object_& object, const math::Plane* reflection, BackgroundPass& pass) {
    if (!pass.drawObject) {
        return;
    }
    std::optional<StencilLimitScope> limit;
    if (pass.device != nullptr) {
        limit.emplace(*pass.device, pass.stencilLimit);
    }
    pass.drawObject(object, reflection);
}

// The backdrop is drawn around the eye reflected in the pass's mirror, so that the mirror shows
// the far side of the surroundings.
void DrawPlaced(Model_* model, const math::Mat4& placement, const math::Plane* reflection,
                BackgroundPass& pass) {
    if (model == nullptr) {
        return;
    }
    Object_ piece(model, &placement, nullptr, true);
    DrawLimited(piece, reflection, pass);
}

struct ScreenTexVertex {
    float x, y, z, rhw, u, v;
};
static_assert(sizeof(ScreenTexVertex) == 24);

}  // namespace

BackdropPlacement ComputeBackdropPlacement(const Background_& background, View_* view,
                                           const math::Plane* mirrorPlane) {
    BackdropPlacement result{background.placement(), std::nullopt};
    if (view == nullptr) {
        return result;
    }
    const ViewDesc& desc = view->desc();
    ViewDesc working = desc;
    working.nearPlane = kBackdropNear;
    working.farPlane = kBackdropFar;
    math::Vec3 factors{1, 1, 1};
    if (IsProjectedBackgroundKind(background.kind())) {
        working.target = desc.eye + math::Vec3{1, 0, 0};
        working.up = {0, 0, 1};
        Window window = ProjectedWindow(background, desc);
        if (background.kind() == kind::kPicture && background.fieldOfViewFit()) {
            // The picture spans the given angles; the window shows the view's own angles.
            const float distance =
                desc.orthographic != 0 ? 1.0f : math::Length(desc.target - desc.eye);
            for (int i = 0; i < 4; ++i) {
                window[i] = distance > 0 ? desc.window[i] / distance : window[i];
            }
            factors = {1, std::tan(background.horizontalFieldOfView() / 2),
                       std::tan(background.verticalFieldOfView() / 2)};
        }
        std::copy(window.begin(), window.end(), working.window);
        std::copy(window.begin(), window.end(), working.referenceWindow);
        result.pictureTransform = StretchedPictureTransform(background, desc);
    } else if (desc.orthographic != 0) {
        // An orthographic camera sees the backdrop's inside only where it is larger than the
        // window.
        float extent = 0;
        for (float value : desc.window) {
            extent = std::max(extent, std::fabs(value));
        }
        const float scale = std::max(1.0f, 2 * extent);
        factors = {scale, scale, scale};
        working.farPlane = std::max(kBackdropFar, 4 * scale);
    }
    math::Vec3 eye = desc.eye;
    if (mirrorPlane != nullptr) {
        eye = math::TransformCoord(eye, math::Reflection(*mirrorPlane));
    }
    result.placement = background.placement() * math::Scaling(factors) * math::Translation(eye);
    result.workingView = working;
    return result;
}

void DrawBackground(const Background_& background, View_* view, BackgroundPass& pass,
                    math::Mat4* projection) {
    const math::Plane* savedPlane = pass.mirrorPlane;
    if (pass.device != nullptr) {
        gfx::Device& device = *pass.device;
        if (pass.depthOnlyClear) {
            device.Clear({}, gfx::clear::kDepth, 0, 1.0f, 0);
            // A later mirror group keeps the colour the first one cleared to, and shows a
            // projected picture unreflected as the first one does.
            if (ClearsToColour(background.kind()) || pass.maskObjectsPresent) {
                pass.mirrorPlane = nullptr;
            }
        } else if (ClearsToColour(background.kind()) || pass.maskObjectsPresent) {
            if (pass.stencilLimitedClear) {
                StencilFill(device, background.packedColour(), pass.secondLevel);
            } else {
                device.Clear({}, gfx::clear::kTarget | gfx::clear::kDepth,
                             background.packedColour(), 1.0f, 0);
            }
            pass.mirrorPlane = nullptr;
        } else {
            device.Clear({}, gfx::clear::kDepth, 0, 1.0f, 0);
        }
    }
    if (background.backdrop() != nullptr) {
        const BackdropPlacement placed =
            ComputeBackdropPlacement(background, view, pass.mirrorPlane);
        std::optional<ViewDesc> saved;
        if (placed.workingView) {
            saved = view->desc();
            view->SetViewDesc(*placed.workingView);
            if (pass.device != nullptr) {
                view->ApplyToDevice(pass.target, pass.targetOwner);
            }
        }
        Model_* backdrop = background.backdrop();
        if (placed.pictureTransform && !backdrop->parts().empty() &&
            backdrop->parts()[0].material != nullptr) {
            backdrop->parts()[0].material->baseTransform = placed.pictureTransform;
        }
        if (pass.device != nullptr) {
            pass.device->SetRenderState(gfx::RenderState::ZEnable, 0u);
            DrawPlaced(backdrop, placed.placement, pass.mirrorPlane, pass);
            pass.device->SetRenderState(gfx::RenderState::ZEnable, 1u);
        }
        if (projection != nullptr) {
            math::Mat4 viewProjection;
            if (view != nullptr && view->GetViewProjectionMatrix(&viewProjection) >= 0) {
                *projection = placed.placement * viewProjection;
            } else {
                *projection = placed.placement;
            }
        }
        if (saved) {
            view->SetViewDesc(*saved);
        }
    }
    if (pass.device != nullptr) {
        DrawPixelLayer(background, 0, view, pass);
    }
    pass.mirrorPlane = savedPlane;
}

void DrawViewLayer(const Background_& background, View_* view, BackgroundPass& pass) {
    if (background.viewLayer == nullptr || view == nullptr || pass.device == nullptr) {
        return;
    }
    pass.device->SetRenderState(gfx::RenderState::ZEnable, 0u);
    const ViewDesc saved = view->desc();
    view->SetNearFar(1.0f, 1000.0f);
    view->ApplyToDevice(pass.target, pass.targetOwner);
    DrawPlaced(background.viewLayer, math::Mat4{}, pass.mirrorPlane, pass);
    view->SetViewDesc(saved);
    pass.device->SetRenderState(gfx::RenderState::ZEnable, 1u);
}

void DrawPixelLayer(const Background_& background, int layer, View_* view, BackgroundPass& pass) {
    const std::uint32_t mode = pass.mode & 0xFFFu;
    if (layer < 0 || layer > 1 || background.layerPieces(layer).empty() || view == nullptr ||
        pass.device == nullptr || mode == 3 || mode == 6 || mode == 7 || mode == 9 || mode == 10) {
        return;
    }
    gfx::Device& device = *pass.device;
    const ViewDesc& sceneDesc = view->desc();
    ViewDesc desc = sceneDesc;
    desc.eye = {0, 0, 1};
    desc.target = {0, 0, 0};
    desc.up = {0, 1, 0};
    desc.nearPlane = 0.1f;
    desc.farPlane = 10.0f;
    const Window second = SecondWindow(sceneDesc);
    const float secondWidth = second[1] - second[0];
    const float secondHeight = second[2] - second[3];
    desc.window[0] = (sceneDesc.window[0] - second[0]) / secondWidth;
    desc.window[1] = (sceneDesc.window[1] - second[0]) / secondWidth;
    desc.window[2] = (sceneDesc.window[2] - second[3]) / secondHeight;
    desc.window[3] = (sceneDesc.window[3] - second[3]) / secondHeight;
    const float firstWidth = sceneDesc.window[1] - sceneDesc.window[0];
    const float firstHeight = sceneDesc.window[2] - sceneDesc.window[3];
    const float kx = firstWidth != 0 ? secondWidth / firstWidth : 1.0f;
    const float ky = firstHeight != 0 ? secondHeight / firstHeight : 1.0f;
    const gfx::Rect& rect = pass.target.full;
    const float X0 = static_cast<float>(rect.left) * kx;
    const float X1 = static_cast<float>(rect.right) * kx;
    const float Y0 = static_cast<float>(rect.top) * ky;
    const float Y1 = static_cast<float>(rect.bottom) * ky;
    if (X1 == X0 || Y1 == Y0) {
        return;
    }
    auto* layerView = new View_(desc);
    layerView->ApplyToDevice(pass.target, layerView);

    gfx::Light savedLight;
    device.GetLight(0, &savedLight);
    const bool savedEnable = device.GetLightEnable(0);
    const std::uint32_t savedLighting = device.GetRenderState(gfx::RenderState::Lighting);
    gfx::Light front;
    front.type = gfx::LightType::Directional;
    front.diffuse = {1, 1, 1, 1};
    front.direction = {0, 0, -1};
    device.SetLight(0, front);
    device.LightEnable(0, true);
    device.SetRenderState(gfx::RenderState::Lighting, 1u);

    const auto& pieces = background.layerPieces(layer);
    const auto& rects = background.layerRects(layer);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        Object_* piece = pieces[k];
        if (piece == nullptr) {
            continue;
        }
        const BackgroundLayerEntry& r = rects[k];
        const math::Mat4 placement =
            math::Scaling({(r.right - r.left) / (X1 - X0), (r.bottom - r.top) / (Y1 - Y0), 1}) *
            math::Translation({(r.left - X0) / (X1 - X0), (Y1 - r.bottom) / (Y1 - Y0), 0});
        piece->SetTransform(&placement, true);
        device.SetRenderState(gfx::RenderState::ZEnable, 0u);
        DrawLimited(*piece, nullptr, pass);  // pixel rectangles are never reflected
        device.SetRenderState(gfx::RenderState::ZEnable, 1u);
    }
    layerView->Release();
    device.SetLight(0, savedLight);
    device.LightEnable(0, savedEnable);
    device.SetRenderState(gfx::RenderState::Lighting, savedLighting);
}

void DrawOverlayImage(const Background_& background, gfx::Device& device,
                      std::uint32_t targetHeight) {
    Texture_* image = background.overlay;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (image == nullptr || image->GetImageSize(&width, &height) < 0 || width == 0 || height == 0) {
        return;
    }
    const auto x = static_cast<float>(background.overlayLeft);
    const float y = static_cast<float>(targetHeight) -
                    static_cast<float>(background.overlayBottom) - static_cast<float>(height);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float left = std::max(0.0f, x);
    const float top = std::max(0.0f, y);
    if (x + w <= left || y + h <= top) {
        return;
    }
    const gfx::Viewport savedViewport = device.GetViewport();
    gfx::Viewport viewport;
    viewport.x = static_cast<std::uint32_t>(left);
    viewport.y = static_cast<std::uint32_t>(top);
    viewport.width = static_cast<std::uint32_t>(x + w - left);
    viewport.height = static_cast<std::uint32_t>(y + h - top);

    using gfx::RenderState;
    device.SetRenderState(RenderState::Lighting, 0u);
    device.SetRenderState(RenderState::ZEnable, 0u);
    device.SetRenderState(RenderState::AlphaTestEnable, 1u);
    device.SetRenderState(RenderState::CullMode, gfx::Cull::None);
    device.SetRenderState(RenderState::FillMode, gfx::FillMode::Solid);
    device.SetViewport(viewport);
    device.SetTextureStageState(0, gfx::StageState::TextureTransformFlags, gfx::ttff::kCount2);
    device.SetTransform(gfx::TextureTransform(0), math::Mat4{});
    device.SetTexture(0, image->DeviceTexture(&device));
    device.SetSamplerState(0, gfx::SamplerState::AddressU, gfx::TextureAddress::Clamp);
    device.SetSamplerState(0, gfx::SamplerState::AddressV, gfx::TextureAddress::Clamp);
    device.SetTextureStageState(0, gfx::StageState::ColorOp, gfx::TextureOp::SelectArg1);
    device.SetTextureStageState(0, gfx::StageState::ColorArg1, gfx::TextureArg::Texture);
    device.SetTextureStageState(0, gfx::StageState::AlphaOp, gfx::TextureOp::SelectArg1);
    device.SetTextureStageState(0, gfx::StageState::AlphaArg1, gfx::TextureArg::Texture);
    device.SetTextureStageState(1, gfx::StageState::ColorOp, gfx::TextureOp::Disable);
    device.SetRenderState(RenderState::AlphaBlendEnable, 1u);
    device.SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    device.SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);

    // Pixel centres lie on integer coordinates: the half-pixel shift puts each texel on one.
    const float x0 = x - 0.5f;
    const float y0 = y - 0.5f;
    const std::array<ScreenTexVertex, 4> quad{{
        {x0, y0, 0, 1, 0, 0},
        {x0 + w, y0, 0, 1, 1, 0},
        {x0 + w, y0 + h, 0, 1, 1, 1},
        {x0, y0 + h, 0, 1, 0, 1},
    }};
    DrawTransientFan<ScreenTexVertex>(device, gfx::fvf::kXyzRhw | gfx::fvf::kTex1, quad);
    device.SetTexture(0, nullptr);
    device.SetTextureStageState(0, gfx::StageState::TextureTransformFlags, gfx::ttff::kDisable);
    device.SetViewport(savedViewport);
}

bool ProjectedImageWindow(const Background_& background, View_* view, math::Vec2* uRange,
                          math::Vec2* vRange) {
    *uRange = {-1, 1};
    *vRange = {-1, 1};
    if (!IsProjectedBackgroundKind(background.kind()) || background.backdrop() == nullptr) {
        return false;
    }
    BackgroundPass noTarget;
    math::Mat4 projection;
    DrawBackground(background, view, noTarget, &projection);
    const math::Vec3 a = math::TransformCoord(math::Vec3{1, -1, -1}, projection);
    const math::Vec3 b = math::TransformCoord(math::Vec3{1, 1, 1}, projection);
    *uRange = {std::min(a.x, b.x), std::max(a.x, b.x)};
    *vRange = {std::min(a.y, b.y), std::max(a.y, b.y)};
    return true;
}

bool ComputeObjectProjection(const Background_& background, View_* view, ObjectProjection* out) {
    *out = {};
    math::Vec2 xRange;
    math::Vec2 yRange;
    if (view == nullptr || !ProjectedImageWindow(background, view, &xRange, &yRange)) {
        return false;
    }
    out->xs = xRange.x;
    out->xe = xRange.y;
    out->ys = yRange.x;
    out->ye = yRange.y;
    // The picture's bottom-left corner has texture coordinates (0, 1), its top-right (1, 0).
    if (const auto block = StretchedPictureTransform(background, view->desc())) {
        const math::Vec3 bottomLeft = math::TransformCoord(math::Vec3{0, 1, 0}, block->matrix);
        const math::Vec3 topRight = math::TransformCoord(math::Vec3{1, 0, 0}, block->matrix);
        out->us = bottomLeft.x;
        out->vs = bottomLeft.y;
        out->ue = topRight.x;
        out->ve = topRight.y;
        out->addressU = block->addressU;
        out->addressV = block->addressV;
    }
    return true;
}

Background_* MakeDefaultBackground() {
    BackgroundSettings settings;
    settings.kind = kind::kColour;
    settings.colour1 = {58.0f / 255, 110.0f / 255, 165.0f / 255, 1.0f};
    return new Background_(&settings);
}
