// The surroundings of a frame pass: background, clear and fog, the background's layers, the
// glow and flare of lights, cell culling and material-attached tiles.

#include "engine/render/scene_passes.h"

#include "engine/core/back_buffer.h"
#include "engine/geometry/object.h"
#include "engine/render/background.h"
#include "engine/render/background_pass.h"
#include "engine/render/cell_graph.h"
#include "engine/render/fog.h"
#include "engine/render/light.h"
#include "engine/render/light_sprites.h"
#include "engine/render/material_tiles.h"
#include "engine/resources/material.h"
#include "platform/gfx/device.h"

namespace {

// Whether a background routine draws behind the scene (and so must keep to the mirrors'
// stencil) or in front of it.
enum class BackgroundDepth { kBehindScene, kInFront };

BackgroundStencilLimit StencilLimitOf(const FramePass& pass, BackgroundDepth depth) {
    using Kind = BackgroundStencilLimit::Kind;
    if (depth == BackgroundDepth::kInFront) {
        return {};
    }
    if (pass.mirrorPlane != nullptr) {
        return {Kind::kInsideGroup, pass.stencilReference};
    }
    if (pass.finalMirrorPass) {
        return {Kind::kOutsideMirrors, 1};
    }
    return {};
}

// A mirror group after the first: the target already holds the earlier groups' reflections.
bool IsLaterMirrorGroup(const FramePass& pass) {
    return pass.mirrorPlane != nullptr && pass.stencilReference > 2;
}

// The fog's colour fills the background. A later mirror group keeps the colour the first one
// cleared to, and so the earlier groups' reflections; it clears only the depth.
void FillBackgroundWithFog(const FogDesc& fog, const FramePass& pass) {
    if (IsLaterMirrorGroup(pass)) {
        pass.device.Clear({}, gfx::clear::kDepth, 0, 1.0f, 0);
        pass.device.SetRenderState(gfx::RenderState::FogEnable, 1u);
        ApplyFog(fog, pass.nearPlane, pass.farPlane, pass.device);
        return;
    }
    FogClear(fog, pass.nearPlane, pass.farPlane, pass.device, pass.finalMirrorPass, false);
}

// The background routines' view of the pass.
BackgroundPass BackgroundPassOf(FramePass& pass, BackgroundDepth depth) {
    BackgroundPass background;
    background.device = &pass.device;
    const gfx::Rect covered =
        pass.params.backBuffer != nullptr
            ? pass.params.backBuffer->covered
            : gfx::Rect{0, 0, pass.part.client.width(), pass.part.client.height()};
    background.target = {{0, 0, covered.width(), covered.height()}, pass.part.client, &pass.device};
    background.targetOwner = &pass.part;
    background.mode = pass.mode;
    background.mirrorPlane = pass.mirrorPlane;
    // The final pass of a mirrored frame keeps what the reflected passes drew into the mirrors;
    // a later reflected pass keeps the earlier ones' mirrors.
    background.stencilLimitedClear = pass.finalMirrorPass;
    background.depthOnlyClear = IsLaterMirrorGroup(pass);
    background.maskObjectsPresent =
        pass.params.maskObjects != nullptr && pass.params.maskObjects->GetCount() != 0;
    background.stencilLimit = StencilLimitOf(pass, depth);
    const ObjectDrawCall call = pass.drawCall;
    background.drawObject = [call](Object_& object, const math::Plane* reflection) {
        if (reflection == nullptr) {
            object.Draw(call);
            return;
        }
        MirrorPassInfo mirror;
        mirror.plane = reflection;
        mirror.mirrored = 1;
        ObjectDrawCall reflected = call;
        reflected.mirror = &mirror;
        object.Draw(reflected);
    };
    return background;
}

}  // namespace

void DrawBackgroundBlock(FramePass& pass) {
    const FogDesc* fog = pass.params.fog;
    if (fog != nullptr && fog->on != 0 && fog->fillsBackground != 0) {
        FillBackgroundWithFog(*fog, pass);
        return;
    }
    pass.device.SetRenderState(gfx::RenderState::FogEnable, 0u);
    BackgroundPass background = BackgroundPassOf(pass, BackgroundDepth::kBehindScene);
    if (pass.params.background == nullptr || pass.view == nullptr) {
        Background_* fallback = MakeDefaultBackground();
        DrawBackground(*fallback, pass.view, background, nullptr);
        fallback->Release();
    } else {
        DrawBackground(*pass.params.background, pass.view, background, nullptr);
    }
    if (fog != nullptr && fog->on != 0) {
        ApplyFog(*fog, pass.nearPlane, pass.farPlane, pass.device);
    }
}

void DrawBackgroundViewLayer(FramePass& pass) {
    if (pass.params.background != nullptr) {
        BackgroundPass background = BackgroundPassOf(pass, BackgroundDepth::kBehindScene);
        DrawViewLayer(*pass.params.background, pass.view, background);
    }
}

void DrawBackgroundFront(FramePass& pass) {
    if (pass.params.background == nullptr) {
        return;
    }
    BackgroundPass background = BackgroundPassOf(pass, BackgroundDepth::kInFront);
    DrawPixelLayer(*pass.params.background, 1, pass.view, background);
    DrawOverlayImage(*pass.params.background, pass.device,
                     static_cast<std::uint32_t>(pass.part.client.height()));
}

void DrawLightSprites(FramePass& pass, Light_& light) {
    DrawGlow(light.desc(), pass.device, pass.view, pass.mirrorPlane);
    DrawFlare(light.desc(), pass.device, pass.view, pass.mirrorPlane);
}

void CullObjectsByCells(FramePass& pass, std::span<Object_* const> objects) {
    if (pass.params.cells != nullptr && pass.view != nullptr) {
        CullObjectsToView(*pass.params.cells, *pass.view, objects);
    }
}

void ExpandMaterialAttachedObjects(FramePass& pass, std::vector<FrameDrawEntry>& entries) {
    const std::size_t hosts = entries.size();
    for (std::size_t e = 0; e < hosts; ++e) {
        Object_& host = *entries[e].object;
        Model_& model = *entries[e].model;
        for (std::uint32_t part = 0; part < model.PartCount(); ++part) {
            Material_* material = host.EffectiveMaterial(part);
            auto* attached = material != nullptr ? dynamic_cast<Model_*>(material->model) : nullptr;
            if (attached == nullptr || attached == &model) {
                continue;
            }
            std::vector<TileInstance> tiles;
            PlaceMaterialTiles(model, part, host, *material, tiles, pass.params.animated);
            if (tiles.empty()) {
                continue;
            }
            // One object of the attached model, drawn with the host part's material, draws every
            // tile as an instance cut at the edges of its host triangle.
            auto* copy = new Object_(attached, &tiles.front().placement, nullptr, true);
            copy->SetTransformRaw(&tiles.front().placement);
            for (std::uint32_t p = 0; p < attached->PartCount(); ++p) {
                copy->ApplyPartMaterial(material, p);
            }
            for (const TileInstance& tile : tiles) {
                copy->instances.push_back(
                    {&host, true, tile.edges, tile.placement, tile.texture, nullptr});
            }
            entries.push_back({copy, attached, true});
        }
    }
}
