#include "engine/geometry/model_constructor.h"

#include <utility>

#include "engine/core/engine_root.h"
#include "engine/geometry/model.h"
#include "engine/resources/material.h"
#include "platform/math/vector.h"

using base::kFail;
using base::kInvalidArg;
using base::kOk;

namespace {

void Raise(Material_* material) {
    if (material != nullptr) {
        material->AddRef();
    }
}

void Drop(Material_*& material) {
    if (material != nullptr) {
        LoadedPart_::Release(material);
        material = nullptr;
    }
}

}  // namespace

ModelConstructor_::ModelConstructor_() = default;

ModelConstructor_::~ModelConstructor_() {
    ReleaseAll();
    Drop(current_.material);
}

void ModelConstructor_::ReleaseAll() {
    for (ConstructedFace& face : faces_) {
        Drop(face.material);
    }
    faces_.clear();
    raw_.clear();
}

void ModelConstructor_::SetMaterial(Material_* material) {
    Raise(material);
    Drop(current_.material);
    current_.material = material;
}

void ModelConstructor_::SetTransforms(const math::Mat4* placement, const math::Mat4* texture) {
    placementActive_ = placement != nullptr;
    if (placement != nullptr) {
        placement_ = *placement;
    }
    textureActive_ = texture != nullptr;
    if (texture != nullptr) {
        texture_ = *texture;
    }
}

void ModelConstructor_::SetVertexCallback(ConstructorVertexCallback callback, void* context) {
    callback_ = callback;
    callbackContext_ = context;
}

PositionRecord ModelConstructor_::Make(math::Vec3 position, const float* uv) const {
    PositionRecord v{position, uv != nullptr ? math::Vec2{uv[0], uv[1]}
                                             : math::Vec2{position.x, 1.0f - position.y}};
    if (callback_ != nullptr) {
        callback_(callbackContext_, &v.position.x, &v.uv.x);
        return v;
    }
    if (placementActive_) {
        v.position = math::TransformCoord(v.position, placement_);
    }
    if (textureActive_) {
        v.uv = math::TransformCoord(v.uv, texture_);
    }
    return v;
}

void ModelConstructor_::OfferEdge(const PositionRecord& a, const PositionRecord& b) {
    const math::Vec3 d = b.position - a.position;
    const float squared = math::Dot(d, d);
    if (squared > longestSquaredEdge_) {
        longestSquaredEdge_ = squared;
        directions_.back() = d;
    }
}

void ModelConstructor_::AppendFace() {
    faces_.push_back(current_);
    Raise(current_.material);
}

void ModelConstructor_::TexGen(std::uint32_t mode, std::uint32_t parameter,
                               const math::Plane* plane1, const math::Plane* plane2) {
    ++current_.texGenGroup;
    current_.texGenMode = mode;
    current_.texGenParameter = parameter;
    directions_.push_back({});
    longestSquaredEdge_ = 0;
    // A plane moves with the geometry: its foot point and the tip of its normal are made like
    // vertices, and the plane is rebuilt through them.
    const auto place = [this](const math::Plane& plane) {
        const math::Vec3 n{plane.a, plane.b, plane.c};
        const math::Vec3 foot = n * -plane.d;
        const math::Vec3 p = Make(foot, nullptr).position;
        const math::Vec3 q = Make(foot + n, nullptr).position;
        const math::Vec3 normal = math::Normalize(q - p);
        return math::Plane{normal.x, normal.y, normal.z, -math::Dot(normal, p)};
    };
    current_.plane1Given = plane1 != nullptr;
    current_.plane2Given = plane2 != nullptr;
    current_.plane1 = plane1 != nullptr ? place(*plane1) : math::Plane{};
    current_.plane2 = plane2 != nullptr ? place(*plane2) : math::Plane{};
}

void ModelConstructor_::AddFan(const float* points, std::uint32_t count, const float* uvs) {
    if (count < 3) {
        return;
    }
    const auto made = [&](std::uint32_t i) {
        return Make({points[i * 3], points[i * 3 + 1], points[i * 3 + 2]},
                    uvs != nullptr ? uvs + std::size_t{i} * 2 : nullptr);
    };
    const PositionRecord c0 = made(0);
    PositionRecord previous = made(1);
    OfferEdge(c0, previous);
    for (std::uint32_t i = 2; i < count; ++i) {
        const PositionRecord c = made(i);
        if (reversed_) {
            raw_.insert(raw_.end(), {c, previous, c0});
            OfferEdge(c, previous);
        } else {
            raw_.insert(raw_.end(), {c0, previous, c});
            OfferEdge(previous, c);
        }
        AppendFace();
        previous = c;
    }
}

base::HResult ModelConstructor_::Finish(std::uint8_t modelFlag, std::uint32_t options,
                                        Model_** out) {
    *out = nullptr;
    if (raw_.size() < 3) {
        ReleaseAll();
        return kFail;
    }
    GeometryArrays geometry;
    WeldConstructedGeometry(raw_, faces_, directions_, geometry);
    ReleaseAll();
    directions_.assign(1, math::Vec3{});
    if (geometry.positions.size() < 3) {
        for (PartRecord& part : geometry.parts) {
            Drop(part.material);
        }
        return kFail;
    }
    auto* model = new Model_();
    ModelBuildOptions buildOptions;
    buildOptions.fullOptimisation = options != 0;
    // The model takes the parts over with the references the weld raised for them.
    const base::HResult result = model->BuildFromArrays(std::move(geometry), buildOptions);
    if (result < 0) {
        LoadedPart_::Release(model);
        return result;
    }
    model->modelFlag = modelFlag;
    *out = model;
    return result;
}

base::HResult ZVCreateModelConstructor(ModelConstructor_** out) {
    if (StartedRoot() == nullptr) {
        return kFail;
    }
    if (out == nullptr) {
        return kInvalidArg;
    }
    *out = new ModelConstructor_();
    return kOk;
}

base::HResult ZVSetModelConstructorMaterial(ModelConstructor_* constructor, Material_* material) {
    if (constructor == nullptr) {
        return kInvalidArg;
    }
    constructor->SetMaterial(material);
    return kOk;
}

base::HResult ZVSetModelConstructorTransforms(ModelConstructor_* constructor,
                                              const math::Mat4* placement,
                                              const math::Mat4* texture) {
    if (constructor == nullptr) {
        return kInvalidArg;
    }
    constructor->SetTransforms(placement, texture);
    return kOk;
}

base::HResult ZVSetModelConstructorVertexCallback(ModelConstructor_* constructor,
                                                  ConstructorVertexCallback callback,
                                                  void* context) {
    if (constructor == nullptr) {
        return kInvalidArg;
    }
    constructor->SetVertexCallback(callback, context);
    return kOk;
}

base::HResult ZVSetModelConstructorFlag(ModelConstructor_* constructor, std::uint8_t reversed) {
    if (constructor == nullptr) {
        return kInvalidArg;
    }
    constructor->set_reversed(reversed != 0);
    return kOk;
}

base::HResult ZVGetModelConstructorFlag(ModelConstructor_* constructor, std::uint8_t* reversed) {
    if (constructor == nullptr || reversed == nullptr) {
        return kInvalidArg;
    }
    *reversed = constructor->reversed() ? 1 : 0;
    return kOk;
}

base::HResult ZVSetModelConstructorTexGen(ModelConstructor_* constructor, std::uint32_t mode) {
    return ZVSetModelConstructorTexGenEx(constructor, mode, 0);
}

base::HResult ZVSetModelConstructorTexGenEx(ModelConstructor_* constructor, std::uint32_t mode,
                                            std::uint32_t parameter) {
    if (constructor == nullptr) {
        return kInvalidArg;
    }
    constructor->TexGen(mode, parameter, nullptr, nullptr);
    return kOk;
}

base::HResult ZVSetModelConstructorTexGenPlane(ModelConstructor_* constructor, std::uint32_t mode,
                                               std::uint32_t parameter, const float* plane) {
    if (constructor == nullptr || plane == nullptr) {
        return kInvalidArg;
    }
    const math::Plane given{plane[0], plane[1], plane[2], plane[3]};
    constructor->TexGen(mode, parameter, nullptr, &given);
    return kOk;
}

base::HResult ZVIsModelConstructorEmpty(ModelConstructor_* constructor, std::uint8_t* empty) {
    if (constructor == nullptr) {
        return kInvalidArg;
    }
    if (empty != nullptr) {
        *empty = constructor->Empty() ? 1 : 0;
    }
    return kOk;
}

base::HResult ZVModelConstructorAddPolygon(ModelConstructor_* constructor, const float* points,
                                           std::uint32_t count, const float* uvs) {
    if (constructor == nullptr) {
        return kInvalidArg;
    }
    if (count < 3) {
        return kOk;
    }
    if (points == nullptr) {
        return kFail;
    }
    constructor->AddFan(points, count, uvs);
    return kOk;
}

base::HResult ZVModelConstructorCreateModel(ModelConstructor_** constructor, Model_** model,
                                            std::uint32_t options) {
    if (constructor == nullptr || model == nullptr || *constructor == nullptr) {
        return kInvalidArg;
    }
    (*constructor)->Finish(1, options, model);
    delete *constructor;
    *constructor = nullptr;
    return kOk;
}
