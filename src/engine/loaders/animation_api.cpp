// The flat API of animations: blobs, references, model animations and typed chunks.

#include <cstring>

#include "engine/core/engine_memory.h"
#include "engine/geometry/model.h"
#include "engine/loaders/animation_blob.h"
#include "engine/loaders/animation_packed.h"
#include "engine/loaders/zco_blob.h"
#include "engine/zv_api.h"

base::HResult ZVLoadAnimationFromBlob(const std::uint8_t* blob, std::uint32_t size,
                                      AnimationStruct_TYP** animation, std::uint32_t* storedSize) {
    if (animation == nullptr) {
        return base::kInvalidArg;
    }
    *animation = nullptr;
    if (blob == nullptr) {
        return base::kFail;
    }
    *animation = LoadAnimationFromBlob({blob, size}, storedSize);
    return *animation != nullptr ? base::kOk : base::kFail;
}

base::HResult ZVSaveAnimationToBlob(const AnimationStruct_TYP* animation, std::uint8_t** blob,
                                    std::uint32_t* size) {
    if (animation == nullptr || blob == nullptr || size == nullptr) {
        return base::kInvalidArg;
    }
    const std::vector<std::uint8_t> bytes = SaveAnimationToBlob(*animation);
    *blob = engine_memory::DuplicateBytes(bytes.data(), bytes.size());
    *size = 0;
    if (*blob == nullptr) {
        return base::kFail;
    }
    *size = static_cast<std::uint32_t>(bytes.size());
    return base::kOk;
}

base::HResult ZVSaveAnimationToPackedBlock(const AnimationStruct_TYP* animation, Model_* model,
                                           std::uint8_t** block, std::uint32_t* size) {
    if (animation == nullptr || model == nullptr || block == nullptr || size == nullptr) {
        return base::kInvalidArg;
    }
    std::vector<std::int32_t> partNumbers;
    for (const PartRecord& part : model->parts()) {
        partNumbers.push_back(part.sourceId);
    }
    const std::vector<std::uint8_t> bytes = SaveAnimationToPackedBlock(*animation, partNumbers);
    *block = engine_memory::DuplicateBytes(bytes.data(), bytes.size());
    *size = 0;
    if (*block == nullptr) {
        return base::kFail;
    }
    *size = static_cast<std::uint32_t>(bytes.size());
    return base::kOk;
}

base::HResult ZVFreeBuffer(std::uint8_t** buffer) {
    engine_memory::FreeAndNull(buffer);
    return base::kOk;
}

base::HResult ZVReleaseAnimation(AnimationStruct_TYP** animation) {
    if (animation == nullptr) {
        return base::kInvalidArg;
    }
    ReleaseAnimationRef(*animation);
    *animation = nullptr;
    return base::kOk;
}

base::HResult ZVGetModelAnimation(Model_* model, AnimationStruct_TYP** animation) {
    if (model == nullptr || animation == nullptr) {
        return base::kInvalidArg;
    }
    *animation = model->animation();
    AddAnimationRef(*animation);
    return base::kOk;
}

base::HResult ZVSetModelAnimation(Model_* model, AnimationStruct_TYP* animation) {
    if (model == nullptr) {
        return base::kInvalidArg;
    }
    model->SetAnimation(animation, model->animationBySourceId());
    return base::kOk;
}

base::HResult ZVGetAnimationTimeRange(const AnimationStruct_TYP* animation, float* first,
                                      float* last) {
    if (animation == nullptr || first == nullptr || last == nullptr) {
        return base::kInvalidArg;
    }
    *first = 0;
    *last = 0;
    return GetAnimationTimeRange(*animation, *first, *last) ? base::kOk : base::kFail;
}

base::HResult ZVApplyModelAnimation(Model_* model, const TypedDataChunk* chunk) {
    if (model == nullptr || chunk == nullptr) {
        return base::kInvalidArg;
    }
    if (chunk->id != kEntryPackedAnimation) {
        model->SetDataEntry(chunk->id, {chunk->bytes, chunk->bytes != nullptr ? chunk->size : 0});
        return base::kOk;
    }
    if (chunk->bytes == nullptr || chunk->size == 0) {
        return base::kOk;
    }
    // A block without an animation leaves the model without one.
    AnimationStruct_TYP* animation = CreateAnimationFromPackedBlock({chunk->bytes, chunk->size});
    model->SetAnimation(animation, model->animationBySourceId());
    ReleaseAnimationRef(animation);
    return base::kOk;
}

base::HResult ZVGetModelDataEntries(Model_* model, TypedDataChunk** entries, std::uint32_t* count) {
    if (model == nullptr || entries == nullptr || count == nullptr) {
        return base::kInvalidArg;
    }
    *entries = nullptr;
    *count = 0;
    const auto& list = model->dataEntries();
    if (list.empty()) {
        return base::kOk;
    }
    *entries = engine_memory::AllocateArray<TypedDataChunk>(list.size());
    if (*entries == nullptr) {
        return base::kFail;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        (*entries)[i] = {list[i].type, list[i].data.data(),
                         static_cast<std::uint32_t>(list[i].data.size())};
    }
    *count = static_cast<std::uint32_t>(list.size());
    return base::kOk;
}
