// Picking through a view: the object whose surface the ray through a point of the view meets
// first (or last), with where it was met.

#include <mutex>
#include <span>

#include "engine/core/back_buffer.h"
#include "engine/core/device_window.h"
#include "engine/geometry/object.h"
#include "engine/geometry/object_queries.h"
#include "engine/render/cell_graph.h"
#include "engine/render/scene_pick.h"
#include "engine/resources/material.h"
#include "engine/zv_api.h"

base::HResult ZVPickObjects(bool farthest, View_* view, std::uint32_t /*reserved*/,
                            std::uint32_t /*pickOption*/, CellGraph_* cells,
                            std::uint32_t objectCount, Object_* const* objects,
                            const math::Vec3* point, std::uint32_t pickFlags, PickResult* result) {
    AllGlobals_* root = StartedRoot();
    if (root == nullptr) {
        return base::kFail;
    }
    if (view == nullptr || result == nullptr || point == nullptr ||
        (objectCount != 0 && objects == nullptr)) {
        return base::kInvalidArg;
    }
    const std::lock_guard lock(root->renderLock);
    *result = {};
    const std::span<Object_* const> list{objects, objectCount};
    if (cells != nullptr) {
        CullObjectsToView(*cells, *view, list);
    } else {
        for (Object_* object : list) {
            if (object != nullptr) {
                object->visible = true;
            }
        }
    }
    PickRequest request;
    request.screen = {point->x, point->y};
    request.farthest = farthest;
    request.skipHidden = (pickFlags & kPickSkipsHidden) != 0;
    float best = farthest ? -1e20f : 1e20f;
    Object_* winner = nullptr;
    PickHit winning;
    for (std::uint32_t i = 0; i < objectCount; ++i) {
        Object_* object = objects[i];
        if (object == nullptr || !object->visible) {
            continue;
        }
        const std::optional<PickHit> hit = PickObject(*object, *view, request);
        if (!hit) {
            continue;
        }
        result->hit = 1;
        if (farthest ? hit->distance >= best : hit->distance < best) {
            best = hit->distance;
            winner = object;
            winning = *hit;
            result->objectIndex = i;
        }
    }
    if (winner == nullptr) {
        return base::kOk;
    }
    result->part = winning.part;
    result->face = winning.face;
    result->barycentric = {winning.u, winning.v};
    result->hitValue = winning.partValue;
    result->point = winning.point;
    FaceCorners face;
    if (GetObjectFace(*winner, winning.part, winning.face, &face) >= 0) {
        result->texture = face.uv[0] + (face.uv[1] - face.uv[0]) * winning.u +
                          (face.uv[2] - face.uv[0]) * winning.v;
    }
    result->material = winner->GetPartMaterial(winning.part);
    return base::kOk;
}

base::HResult ZVPickAtWindowPoint(const PickViewContext* context, std::uint32_t objectCount,
                                  Object_* const* objects, std::int32_t screenX,
                                  std::int32_t screenY, std::uint32_t pickFlags,
                                  PickResult* result) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (context == nullptr || context->backBuffer == nullptr || context->view == nullptr ||
        result == nullptr) {
        return base::kInvalidArg;
    }
    gfx::Rect client;
    const DeviceWindow* window = context->backBuffer->window;
    if (window == nullptr || !window->ClientRectOnScreen(&client) || client.width() == 0 ||
        client.height() == 0) {
        return base::kFail;
    }
    const math::Vec3 point{2.0f * static_cast<float>(screenX - client.left) / client.width() - 1.0f,
                           2.0f * static_cast<float>(screenY - client.top) / client.height() - 1.0f,
                           0.0f};
    return ZVPickObjects(false, context->view, 0, context->pickOption, context->cells, objectCount,
                         objects, &point, pickFlags, result);
}
