// The flat API of lights.

#include <algorithm>
#include <cstring>

#include "engine/core/engine_memory.h"
#include "engine/render/light_blob.h"
#include "engine/zv_api.h"

using base::kFail;
using base::kInvalidArg;
using base::kOk;

namespace {

// Brings a colour whose largest component exceeds 1 down to 1 there; returns the factor taken
// off (1 when nothing changed).
float ScaleDownToUnit(gfx::ColorValue& colour) {
    const float largest = std::max({colour.r, colour.g, colour.b});
    if (largest <= 1.0f) {
        return 1.0f;
    }
    colour.r /= largest;
    colour.g /= largest;
    colour.b /= largest;
    return largest;
}

gfx::ColorValue ColourOf(const float* rgb) {
    return {rgb[0], rgb[1], rgb[2], 1.0f};
}

// A directional light placed at the origin along its description's direction.
Light_* NewDirectionalLight(const LightDesc& desc) {
    auto* light = new Light_(desc);
    const gfx::Vector3& d = desc.light.direction;
    light->SetPlacement(ComputeLightOrientation({0, 0, 0}, {d.x, d.y, d.z}));
    return light;
}

}  // namespace

base::HResult ZVInitLightDesc(LightDesc* desc) {
    if (desc == nullptr) {
        return kInvalidArg;
    }
    *desc = DefaultLightDesc();
    return kOk;
}

base::HResult ZVCreateLight(const LightDesc* desc, Light_** light) {
    if (desc == nullptr || light == nullptr) {
        return kInvalidArg;
    }
    *light = new Light_(*desc);
    return kOk;
}

base::HResult ZVLightAddRef(Light_* light) {
    if (light != nullptr) {
        light->AddRef();
    }
    return kOk;
}

base::HResult ZVReleaseLight(Light_** light) {
    if (light == nullptr) {
        return kInvalidArg;
    }
    if (*light != nullptr) {
        (*light)->Release();
    }
    *light = nullptr;
    return kOk;
}

base::HResult ZVSetLightDesc(Light_* light, const LightDesc* desc) {
    if (light == nullptr || desc == nullptr) {
        return kInvalidArg;
    }
    light->SetDesc(*desc);
    return kOk;
}

base::HResult ZVGetLightDesc(Light_* light, LightDesc* desc) {
    if (light == nullptr || desc == nullptr) {
        return kInvalidArg;
    }
    *desc = light->desc();
    return kOk;
}

base::HResult ZVSetLightTransform(Light_* light, const math::Mat4* placement) {
    if (light == nullptr || placement == nullptr) {
        return kInvalidArg;
    }
    light->SetPlacement(*placement);
    return kOk;
}

base::HResult ZVGetLightTransform(Light_* light, math::Mat4* placement) {
    if (light == nullptr || placement == nullptr) {
        return kInvalidArg;
    }
    *placement = light->placement();
    return kOk;
}

base::HResult ZVSaveLightToBlob(Light_* light, std::uint8_t** data, std::uint32_t* size) {
    if (light == nullptr || data == nullptr) {
        return kInvalidArg;
    }
    *data = nullptr;
    if (size == nullptr) {
        return kInvalidArg;
    }
    *size = 0;
    const std::vector<std::uint8_t> blob = WriteLightBlob(light->desc());
    auto* block = engine_memory::DuplicateBytes(blob.data(), blob.size());
    if (block == nullptr) {
        return base::kOutOfMemory;
    }
    *data = block;
    *size = static_cast<std::uint32_t>(blob.size());
    return kOk;
}

base::HResult ZVCreateLightFromBlob(const std::uint8_t* data, std::uint32_t length, Light_** light,
                                    std::uint32_t* sizeField) {
    if (light == nullptr) {
        return kInvalidArg;
    }
    *light = nullptr;
    if (data == nullptr) {
        return kInvalidArg;
    }
    if (sizeField != nullptr) {
        *sizeField = 0;
    }
    const LightDesc desc = ReadLightBlob({data, length}, sizeField);
    auto* made = new Light_(desc);
    const gfx::Vector3& p = desc.light.position;
    const gfx::Vector3& d = desc.light.direction;
    made->SetPlacement(ComputeLightOrientation({p.x, p.y, p.z}, {d.x, d.y, d.z}));
    *light = made;
    return kOk;
}

base::HResult ZVCreateLightFromRecord(const std::uint8_t* records, std::uint32_t size,
                                      std::vector<std::vector<Light_*>>* groups) {
    if (records == nullptr || groups == nullptr) {
        return kInvalidArg;
    }
    if (size < 4) {
        return kFail;
    }
    std::uint32_t count = 0;
    std::memcpy(&count, records, 4);
    constexpr std::uint32_t kRecordBytes = 60;
    if (count > (size - 4) / kRecordBytes || size != 4 + kRecordBytes * count) {
        return kFail;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        float values[15];
        std::memcpy(values, records + 4 + i * kRecordBytes, sizeof values);
        const float* ambient = values;
        const float* firstDirection = values + 3;
        const float* firstColour = values + 6;
        const float* secondDirection = values + 9;
        const float* secondColour = values + 12;

        LightDesc first = DefaultLightDesc();
        first.light.type = gfx::LightType::Directional;
        first.light.ambient = ColourOf(ambient);
        first.light.diffuse = ColourOf(firstColour);
        first.light.direction = {-firstDirection[0], -firstDirection[1], firstDirection[2]};
        first.ambientOn = 1;
        first.castsShadows = i != 1 ? 1 : 0;
        const float ambientFactor = ScaleDownToUnit(first.light.ambient);
        const float colourFactor = ScaleDownToUnit(first.light.diffuse);
        first.light.specular = first.light.diffuse;
        first.intensity = ambientFactor * colourFactor;

        LightDesc second = DefaultLightDesc();
        second.light.type = gfx::LightType::Directional;
        second.light.diffuse = ColourOf(secondColour);
        second.light.direction = {-secondDirection[0], -secondDirection[1], secondDirection[2]};
        second.ambientOn = 0;
        second.castsShadows = 0;
        second.intensity = ScaleDownToUnit(second.light.diffuse);
        second.light.specular = second.light.diffuse;

        groups->push_back({NewDirectionalLight(first), NewDirectionalLight(second)});
    }
    return kOk;
}
