#include <algorithm>
#include <cstring>
#include <span>

#include "engine/core/engine_root.h"
#include "engine/geometry/geometry_arrays.h"
#include "engine/geometry/model.h"
#include "engine/geometry/object.h"
#include "engine/render/light_buffer.h"
#include "engine/render/light_buffer_api.h"
#include "engine/render/light_rig.h"
#include "engine/render/offscreen_window.h"
#include "engine/render/pick_colour.h"
#include "engine/render/render_api.h"
#include "engine/zv_api.h"

namespace {

constexpr std::uint32_t kGridSide = 360;
constexpr std::uint32_t kDefaultVisibilitySize = 512;

Model_* BuildUnitSquare(std::uint32_t side) {
    GeometryArrays geometry;
    const float last = static_cast<float>(side - 1);
    geometry.positions.reserve(static_cast<std::size_t>(side) * side);
    for (std::uint32_t j = 0; j < side; ++j) {
        for (std::uint32_t i = 0; i < side; ++i) {
            const float x = static_cast<float>(i) / last;
            const float y = static_cast<float>(j) / last;
            geometry.positions.push_back({{x, y, 0}, {x, y}});
        }
    }
    geometry.indices.reserve(static_cast<std::size_t>(side - 1) * (side - 1) * 6);
    for (std::uint32_t j = 0; j + 1 < side; ++j) {
        for (std::uint32_t i = 0; i + 1 < side; ++i) {
            const std::uint32_t k = j * side + i;
            geometry.indices.insert(geometry.indices.end(),
                                    {k, k + 1, k + side, k + 1, k + side + 1, k + side});
        }
    }
    PartRecord part;
    part.faceCount = static_cast<std::uint32_t>(geometry.FaceCount());
    part.takesLightBuffer = false;
    geometry.parts.push_back(part);
    auto* model = new Model_();
    ModelBuildOptions options;
    options.fullOptimisation = false;
    if (model->BuildFromArrays(std::move(geometry), options) != base::kOk) {
        ZVReleaseModel(&model);
    }
    return model;
}

// The scan's state while the identifier picture is read; one query runs at a time.
struct ScanContext {
    gfx::Rect rect;
    std::uint32_t objectCount = 0;
    Object_* const* objects = nullptr;
    VisibleParts* found = nullptr;
};
ScanContext*& CurrentScan() {
    static ScanContext* scan = nullptr;
    return scan;
}

// Remembers whether the caller's callback asked to stop, so that no further object is baked.
struct ProgressRelay {
    ZVLightBufProgress progress = nullptr;
    void* cookie = nullptr;
    bool stopped = false;
};
bool RelayProgress(float value, void* cookie) {
    auto* relay = static_cast<ProgressRelay*>(cookie);
    if (!relay->progress(value, relay->cookie)) {
        relay->stopped = true;
    }
    return !relay->stopped;
}

void OnIdentifierPixels(std::uint32_t, const PixelCallbackInfo& info) {
    if (ScanContext* scan = CurrentScan()) {
        ScanIdentifierPixels(info, scan->rect, scan->objectCount, scan->objects, *scan->found);
    }
}

}  // namespace

Model_* MakeLightBufGridModel() {
    return BuildUnitSquare(kGridSide);
}

Model_* MakeLightBufQuadModel() {
    return BuildUnitSquare(2);
}

void ScanIdentifierPixels(const PixelCallbackInfo& info, const gfx::Rect& rect,
                          std::uint32_t objectCount, Object_* const* objects, VisibleParts& found) {
    const gfx::Rect& part = info.part;
    const std::int32_t left = std::max(rect.left, part.left);
    const std::int32_t top = std::max(rect.top, part.top);
    const std::int32_t right = std::min(rect.right, part.right - 1);
    const std::int32_t bottom = std::min(rect.bottom, part.bottom - 1);
    if (left > right || top > bottom || info.pixels == nullptr) {
        return;
    }
    std::uint32_t pixelSize = 0;
    switch (info.format) {
        case gfx::Format::A8R8G8B8:
        case gfx::Format::X8R8G8B8:
            pixelSize = 4;
            break;
        case gfx::Format::R5G6B5:
        case gfx::Format::X1R5G5B5:
        case gfx::Format::A1R5G5B5:
            pixelSize = 2;
            break;
        default:
            return;
    }
    std::uint32_t previous = 0;
    for (std::int32_t y = top; y <= bottom; ++y) {
        const std::uint8_t* row = info.pixels + static_cast<std::size_t>(y - part.top) * info.pitch;
        for (std::int32_t x = left; x <= right; ++x) {
            const std::uint8_t* at = row + static_cast<std::size_t>(x - part.left) * pixelSize;
            std::uint32_t value = 0;
            if (pixelSize == 4) {
                std::memcpy(&value, at, 4);
            } else {
                std::uint16_t small = 0;
                std::memcpy(&small, at, 2);
                value = small;
            }
            // Identifiers carry no alpha; only their colour bits count.
            if (pixelSize == 4) {
                value &= 0xFFFFFF;
            }
            if (value == 0 || value == previous) {
                continue;
            }
            previous = value;
            const DecodedPick pick = DecodePickColour(value, info.format);
            if (pick.objectIndex < 0 ||
                static_cast<std::uint32_t>(pick.objectIndex) >= objectCount) {
                continue;
            }
            const Object_* object = objects[pick.objectIndex];
            if (object == nullptr || object->model() == nullptr ||
                pick.partIndex >= object->model()->PartCount()) {
                continue;
            }
            found[static_cast<std::uint32_t>(pick.objectIndex)].insert(pick.partIndex);
        }
    }
}

base::HResult QueryVisibleParts(const ZVRenderParams* params, std::uint32_t objectCount,
                                Object_* const* objects, const gfx::Rect* rect, bool opaqueOnly,
                                VisibleParts* result) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (params == nullptr || params->backBuffer == nullptr || params->view == nullptr ||
        rect == nullptr || result == nullptr || (objectCount != 0 && objects == nullptr)) {
        return base::kInvalidArg;
    }
    ZVRenderParams copy = *params;
    ScanContext scan{*rect, objectCount, objects, result};
    ScanContext* const outer = CurrentScan();
    CurrentScan() = &scan;
    copy.pixelCallback = OnIdentifierPixels;
    copy.mode = opaqueOnly ? render_mode::kPickColoursOpaque : render_mode::kPickColours;
    // The identifier colours carry each object's option word: for the query, its index.
    std::vector<std::uint32_t> savedOptions(objectCount);
    for (std::uint32_t i = 0; i < objectCount; ++i) {
        if (objects[i] != nullptr) {
            savedOptions[i] = objects[i]->option;
            objects[i]->option = i;
        }
    }
    const base::HResult hr = ZVRenderScene(&copy, objectCount, objects, 0, nullptr);
    for (std::uint32_t i = 0; i < objectCount; ++i) {
        if (objects[i] != nullptr) {
            objects[i]->option = savedOptions[i];
        }
    }
    CurrentScan() = outer;
    return hr < 0 ? hr : base::kOk;
}

base::HResult ZVComputeLightBuffers(std::uint32_t objectCount, Object_* const* objects,
                                    std::uint32_t lightCount, Light_* const* lights,
                                    const float* weightScale, const ZVLightBufferOptions* options,
                                    ZVLightBufProgress progress, void* cookie, bool shadowOnly,
                                    View_* visibilityView, std::uint32_t size,
                                    const LightBufferLighting* lighting) {
    if (objectCount == 0) {
        return base::kOk;
    }
    if (objects == nullptr || options == nullptr || (lightCount != 0 && lights == nullptr)) {
        return base::kInvalidArg;
    }
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    const ZVLightBufferOptions copied = *options;
    Model_* grid = MakeLightBufGridModel();
    Model_* quad = MakeLightBufQuadModel();

    const std::span<Object_* const> scene(objects, objectCount);
    const LightingSettings* settings = lighting != nullptr ? lighting->settings : nullptr;
    std::vector<Light_*> rig =
        BuildLightRig(scene, settings, 1, lighting != nullptr ? lighting->headView : nullptr,
                      {lights, lightCount});
    if (settings == nullptr) {
        rig.assign(lights, lights + lightCount);
    }

    VisibleParts visible;
    if (visibilityView != nullptr) {
        const std::uint32_t side = size != 0 ? size : kDefaultVisibilitySize;
        CZVBackBWnd window(side, side);
        ZVRenderParams params;
        params.backBuffer = window.BackBuffer();
        params.view = visibilityView;
        const gfx::Rect rect{0, 0, static_cast<std::int32_t>(side) - 1,
                             static_cast<std::int32_t>(side) - 1};
        if (params.backBuffer != nullptr) {
            QueryVisibleParts(&params, objectCount, objects, &rect, false, &visible);
        }
    }

    ProgressRelay relay{progress, cookie};
    for (std::uint32_t i = 0; i < objectCount && !relay.stopped; ++i) {
        Object_* object = objects[i];
        if (object == nullptr) {
            continue;
        }
        std::vector<std::uint32_t> parts;
        if (visibilityView != nullptr) {
            const auto found = visible.find(i);
            if (found == visible.end() || found->second.empty()) {
                if (copied.keepExisting == 0) {
                    ReleaseLightBuffers(*object);
                }
                continue;
            }
            parts.assign(found->second.begin(), found->second.end());
        }
        LightBufBakeInputs inputs;
        inputs.pointLightModel = grid;
        inputs.directionalLightModel = quad;
        inputs.objectIndex = i;
        inputs.objectCount = objectCount;
        inputs.objects = objects;
        inputs.lightCount = static_cast<std::uint32_t>(rig.size());
        inputs.lights = rig.data();
        inputs.weightScale = weightScale;
        inputs.options = &copied;
        inputs.progress = progress != nullptr ? RelayProgress : nullptr;
        inputs.cookie = &relay;
        inputs.shadowOnly = shadowOnly;
        inputs.parts = visibilityView != nullptr ? &parts : nullptr;
        BakeObjectLightBuffers(*object, inputs);
    }

    FreeLightRig(settings, scene, rig);
    ZVReleaseModel(&grid);
    ZVReleaseModel(&quad);
    return base::kOk;
}
