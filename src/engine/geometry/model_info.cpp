#include "engine/geometry/model_info.h"

#include <algorithm>

#include "engine/core/engine_root.h"
#include "engine/geometry/model.h"
#include "engine/resources/material.h"
#include "engine/zv_api.h"
#include "platform/math/matrix.h"

namespace {

// The failure value of a model that has no built geometry.
constexpr base::HResult kNoGeometry = static_cast<base::HResult>(0xFFFFFFF7u);

// Categories seen through at each level; a level includes those of the levels below.
constexpr std::uint32_t kLevel1[] = {0x80000000, 0x5000, 0x11000, 0x13000};
constexpr std::uint32_t kLevel2[] = {0x2000, 0x3000, 0x6000};
constexpr std::uint32_t kLevel3[] = {0x8000, 0x9000, 0xA000, 0xB000, 0xE000, 0xF000};

bool Contains(std::span<const std::uint32_t> list, std::uint32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

bool IsTransparentInCategory(const Material_& material, std::uint32_t category, std::uint32_t level,
                             float value) {
    if ((material.flags & material_flag::kTransparent) == 0 || category == 0 || level == 0 ||
        value > material.transparency || level > 3) {
        return false;
    }
    const std::uint32_t kind = category & 0xFFFFF000u;
    return Contains(kLevel1, kind) || (level >= 2 && Contains(kLevel2, kind)) ||
           (level >= 3 && Contains(kLevel3, kind));
}

base::HResult ZVGetModelInfo(Model_* model, ModelInfo* info, math::Mat4* fit) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (model == nullptr) {
        return base::kInvalidArg;
    }
    DeviceSpecificModelData_* data = model->MainData();
    if (data == nullptr) {
        return kNoGeometry;
    }
    const PartBounds& bounds = model->baseBounds();
    if (info != nullptr) {
        *info = ModelInfo{};
        info->min = bounds.min;
        info->max = bounds.max;
        info->chunkCount = model->chunkCount();
        info->partCount = model->PartCount();
        for (const auto& chunk : data->chunks()) {
            if (chunk == nullptr || chunk->mesh() == nullptr) {
                continue;
            }
            const std::uint32_t v = chunk->mesh()->VertexCount();
            const std::uint32_t f = chunk->mesh()->FaceCount();
            info->vertices += v;
            info->faces += f;
            const std::uint32_t figures[5] = {v, v, f, f, f};
            for (int k = 0; k < 5; ++k) {
                info->detail[k] += figures[k];
            }
        }
        info->options[0] = model->rotate ? 1 : 0;
        std::copy(model->optionBytes.begin(), model->optionBytes.end(), info->options + 1);
        info->setting = model->settingFloat;
    }
    if (fit != nullptr) {
        const math::Vec3 extent = bounds.max - bounds.min;
        const float largest = std::max({extent.x, extent.y, extent.z});
        const float scale = largest > 0 ? 2 / largest : 1;
        *fit =
            math::Translation(-(bounds.min + extent * 0.5f)) * math::Scaling({scale, scale, scale});
    }
    return base::kOk;
}

std::uint32_t ZVVisitModelPartMaterials(Model_* model, base::IzoruVector<void**>* slots) {
    if (model == nullptr || slots == nullptr) {
        return 0;
    }
    for (PartRecord& part : model->parts()) {
        slots->Append(&part.referenceSlots[0]);
        slots->Append(&part.referenceSlots[1]);
    }
    return model->PartCount();
}

bool ZVSetModelPartMaterials(Model_* model, std::uint32_t count,
                             const base::IzoruVector<void*>* slots) {
    if (model == nullptr || slots == nullptr || count != model->PartCount() ||
        slots->GetCount() != 2 * count) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        model->parts()[i].referenceSlots = {*slots->GetAt(2 * i), *slots->GetAt(2 * i + 1)};
    }
    return true;
}

base::HResult ZVSetModelFileExtensions(const char* directories, std::uint8_t flag) {
    AllGlobals_* root = StartedRoot();
    if (root == nullptr || root->slots[kKindObjectFile].loader == nullptr) {
        return base::kFail;
    }
    SearchPathStruct_TYP& path = root->slots[kKindObjectFile].searchPath;
    path.directories.reset();
    if (directories == nullptr) {
        return base::kOk;
    }
    path.directories = std::string(directories);
    path.recursive = flag != 0;
    return base::kOk;
}
