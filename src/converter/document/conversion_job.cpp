#include "converter/document/conversion_job.h"

#include <algorithm>
#include <bit>
#include <fstream>

#include "engine/zv_api.h"

namespace converter {

namespace {

// A point light of the colour at the position, shining in every direction.
zoruvis::zvhLightWrapper MakePointLamp(math::Vec3 position, math::Vec3 colour) {
    LightDesc desc;
    ZVInitLightDesc(&desc);
    desc.light.type = gfx::LightType::Point;
    desc.light.diffuse = {colour.x, colour.y, colour.z, 1.0f};
    desc.light.specular = desc.light.diffuse;
    zoruvis::zvhLightWrapper light(desc);
    if (light.IsValid()) {
        const math::Mat4 placement = ComputeLightOrientation(position, {0, 0, -1});
        ZVSetLightTransform(light.Get(), &placement);
    }
    return light;
}

}  // namespace

Ck4vConversionJob::Ck4vConversionJob() {
    ZVInitLightBufferOptions(&lightBufferOptions_);
}

bool Ck4vConversionJob::ObjectSetFileExists() const {
    if (objects_.SourcePath().empty()) {
        return false;
    }
    std::ifstream file(objects_.SourcePath(), std::ios::binary);
    return file.good();
}

bool Ck4vConversionJob::GetLamp(std::size_t index, Light_** light, std::uint32_t* groups) const {
    if (index >= lamps_.size()) {
        return false;
    }
    if (light != nullptr) {
        *light = lamps_[index].light.GetHandleAddRef();
    }
    if (groups != nullptr) {
        *groups = lamps_[index].groups;
    }
    return true;
}

bool Ck4vConversionJob::SetLampGroups(std::size_t index, std::uint32_t groups) {
    if (index >= lamps_.size()) {
        return false;
    }
    lamps_[index].groups = groups;
    return true;
}

void Ck4vConversionJob::AddLamp(Light_* light, std::uint32_t groups) {
    if (light != nullptr) {
        lamps_.push_back({zoruvis::zvhLightWrapper(light), groups});
    }
}

bool Ck4vConversionJob::RemoveLamp(std::size_t index) {
    if (index >= lamps_.size()) {
        return false;
    }
    lamps_.erase(lamps_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

std::vector<zoruvis::zvhLightWrapper> Ck4vConversionJob::CreateSceneLights(
    std::uint32_t groupMask) const {
    std::vector<zoruvis::zvhLightWrapper> lights;
    for (const Lamp& lamp : lamps_) {
        if ((lamp.groups & groupMask) == 0) {
            continue;
        }
        LightDesc desc;
        ZVInitLightDesc(&desc);
        math::Mat4 placement;
        if (ZVGetLightDesc(lamp.light.Get(), &desc) != base::kOk ||
            ZVGetLightTransform(lamp.light.Get(), &placement) != base::kOk) {
            continue;
        }
        zoruvis::zvhLightWrapper copy(desc);
        if (copy.IsValid() && ZVSetLightTransform(copy.Get(), &placement) == base::kOk) {
            lights.push_back(std::move(copy));
        }
    }
    return lights;
}

void Ck4vConversionJob::TakeLampsFromObjects() {
    for (const zoruvis::zvhObjectWrapper& object : objects_.Objects()) {
        zoruvis::zvhModelWrapper model;
        math::Mat4 placement;
        if (ZVGetObjectModel(object.Get(), model.GetAddress()) != base::kOk ||
            ZVGetObjectTransform(object.Get(), &placement) != base::kOk) {
            continue;
        }
        std::uint32_t count = 0;
        float* records = nullptr;
        if (ZVGetModelLightSources(model.Get(), &count, &records) != base::kOk) {
            continue;
        }
        // Each source: its position, its colour, a weight.
        constexpr std::size_t kFloatsPerSource = 7;
        for (std::uint32_t i = 0; i < count && records != nullptr; ++i) {
            const float* source = records + i * kFloatsPerSource;
            const math::Vec3 position =
                math::TransformCoord({source[0], source[1], source[2]}, placement);
            zoruvis::zvhLightWrapper lamp =
                MakePointLamp(position, {source[3], source[4], source[5]});
            AddLamp(lamp.Get(), kFirstLightGroup);
        }
        auto* bytes = reinterpret_cast<std::uint8_t*>(records);
        ZVFreeArray(&bytes);
    }
}

void Ck4vConversionJob::SetLightTable(std::vector<StandardLights> groups) {
    for (StandardLights& group : groups) {
        group.resize(kStandardLightsPerGroup);
    }
    lightTable_ = std::move(groups);
}

bool Ck4vConversionJob::HasLight(std::size_t group, std::size_t index) const {
    return group < lightTable_.size() && index < lightTable_[group].size() &&
           lightTable_[group][index].IsValid();
}

bool Ck4vConversionJob::ReleaseLight(std::size_t group, std::size_t index) {
    if (!HasLight(group, index)) {
        return false;
    }
    lightTable_[group][index].Release();
    return true;
}

const std::vector<StandardLights>* Ck4vConversionJob::GetNonEmptyList() const {
    return lightTable_.empty() ? nullptr : &lightTable_;
}

std::uint32_t Ck4vConversionJob::GetLightGroupCount() const {
    std::uint32_t count = static_cast<std::uint32_t>(lightTable_.size());
    for (const Lamp& lamp : lamps_) {
        const std::uint32_t named = lamp.groups & ((1u << kMaxLightGroups) - 1);
        count = std::max(count, static_cast<std::uint32_t>(std::bit_width(named)));
    }
    return std::min(count, kMaxLightGroups);
}

}  // namespace converter
