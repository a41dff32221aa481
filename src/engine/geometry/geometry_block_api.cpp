// The flat API of geometry blocks.

#include <cstring>

#include "engine/core/engine_memory.h"
#include "engine/core/engine_root.h"
#include "engine/geometry/geometry_block.h"
#include "engine/geometry/model.h"
#include "engine/zv_api.h"

base::HResult ZVSaveModelGeometry(Model_* model, std::uint32_t positionBits,
                                  std::uint32_t blendWeightBits, std::uint32_t textureBits,
                                  std::uint8_t detectUntextured, float creaseAngle,
                                  std::uint8_t** block, std::uint32_t* size) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (model == nullptr || block == nullptr || size == nullptr) {
        return base::kInvalidArg;
    }
    *block = nullptr;
    *size = 0;
    geometry_block::EncodeOptions options;
    options.widths = {positionBits, blendWeightBits, textureBits};
    options.detectUntexturedParts = detectUntextured != 0;
    options.creaseAngle = creaseAngle;
    std::vector<std::uint8_t> bytes;
    if (const base::HResult hr = geometry_block::EncodeModelGeometry(*model, options, &bytes);
        base::Failed(hr)) {
        return hr;
    }
    *block = static_cast<std::uint8_t*>(engine_memory::Allocate(bytes.size()));
    if (*block == nullptr) {
        return base::kFail;
    }
    std::memcpy(*block, bytes.data(), bytes.size());
    *size = static_cast<std::uint32_t>(bytes.size());
    return base::kOk;
}

base::HResult ZVSaveModelGeometryEx(Model_* model, std::uint32_t positionBits,
                                    std::uint32_t blendWeightBits, std::uint32_t textureBits,
                                    std::uint8_t detectUntextured, float creaseAngle,
                                    std::uint32_t /*option*/, std::uint8_t** block,
                                    std::uint32_t* size) {
    return ZVSaveModelGeometry(model, positionBits, blendWeightBits, textureBits, detectUntextured,
                               creaseAngle, block, size);
}

base::HResult ZVCreateModelFromData(const std::uint8_t* block, std::uint32_t size,
                                    std::uint8_t modelFlags, AnimationStruct_TYP* animation,
                                    Model_** model) {
    return ZVCreateModelFromDataWithProgress(block, size, modelFlags, animation, nullptr, nullptr,
                                             model);
}

base::HResult ZVCreateModelFromDataWithProgress(const std::uint8_t* block, std::uint32_t size,
                                                std::uint8_t modelFlags,
                                                AnimationStruct_TYP* animation,
                                                ZVBuildProgress progress, void* cookie,
                                                Model_** model) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (block == nullptr || size == 0 || model == nullptr) {
        return base::kInvalidArg;
    }
    *model = nullptr;
    auto* made = new Model_();
    BuildProgress steps;
    if (progress != nullptr) {
        steps = [progress, cookie](float done) { return progress(done, cookie); };
    }
    const base::HResult hr =
        made->BuildFromGeometryBlock({block, size}, (modelFlags & 0x1) != 0, nullptr, steps);
    if (base::Failed(hr)) {
        LoadedPart_::Release(made);
        return hr;
    }
    if (animation != nullptr) {
        made->SetAnimation(animation, false);
    }
    *model = made;
    return base::kOk;
}
