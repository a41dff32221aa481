// The flat API of object containers: reading and replacing their name lists.

#include <cstring>
#include <memory>

#include "engine/core/engine_memory.h"
#include "engine/geometry/geometry_block.h"
#include "engine/loaders/container_model.h"
#include "engine/loaders/object_container.h"
#include "engine/zv_api.h"

base::HResult ZVGetObjectBlobEmbeddedData(const std::uint8_t* blob, std::uint32_t size,
                                          std::uint8_t* rawContainer, char** names) {
    if (blob == nullptr || names == nullptr) {
        return base::kInvalidArg;
    }
    *names = nullptr;
    if (rawContainer != nullptr) {
        *rawContainer = 0;
    }
    const EmbeddedNameList found = FindEmbeddedNameList({blob, size});
    if (rawContainer != nullptr) {
        *rawContainer = found.rawContainer ? 1 : 0;
    }
    switch (found.kind) {
        case EmbeddedNames::kNone:
            return base::kOk;
        case EmbeddedNames::kUnknown:
        case EmbeddedNames::kDamaged:
            return base::kFail;
        case EmbeddedNames::kList:
            break;
    }
    // One more NUL, so that a list cut without its final NUL still ends.
    *names = engine_memory::AllocateArray<char>(found.names.size() + 2);
    if (*names == nullptr) {
        return base::kFail;
    }
    std::memcpy(*names, found.names.data(), found.names.size());
    return base::kOk;
}

base::HResult ZVGetObjectBlobNamedData(const std::uint8_t* blob, std::uint32_t size,
                                       const char* names, std::uint8_t** out,
                                       std::uint32_t* outSize) {
    if (blob == nullptr || names == nullptr || out == nullptr || outSize == nullptr) {
        return base::kInvalidArg;
    }
    *out = nullptr;
    *outSize = 0;
    const auto replaced = ReplaceEmbeddedNameList({blob, size}, names);
    if (!replaced) {
        return base::kFail;
    }
    *out = engine_memory::DuplicateBytes(replaced->data(), replaced->size());
    if (*out == nullptr) {
        return base::kFail;
    }
    *outSize = static_cast<std::uint32_t>(replaced->size());
    return base::kOk;
}

base::HResult ZVSaveModelToBlobEx(Model_* model, const char* names, std::uint32_t positionBits,
                                  std::uint32_t blendWeightBits, std::uint32_t textureBits,
                                  std::uint8_t detectUntextured, float creaseAngle,
                                  std::uint8_t** blob, std::uint32_t* size) {
    if (model == nullptr || blob == nullptr || size == nullptr) {
        return base::kInvalidArg;
    }
    *blob = nullptr;
    *size = 0;
    ObjectBlobSettings settings;
    settings.positionBits = positionBits;
    settings.blendWeightBits = blendWeightBits;
    settings.textureBits = textureBits;
    settings.detectUntextured = detectUntextured != 0;
    settings.creaseAngle = creaseAngle;
    std::vector<std::uint8_t> bytes;
    if (const base::HResult written = ModelToObjectBlob(*model, names, settings, false, &bytes);
        base::Failed(written)) {
        return written;
    }
    *blob = engine_memory::DuplicateBytes(bytes.data(), bytes.size());
    if (*blob == nullptr) {
        return base::kFail;
    }
    *size = static_cast<std::uint32_t>(bytes.size());
    return base::kOk;
}

base::HResult ZVSaveModelToBlob(Model_* model, const char* names, std::uint8_t** blob,
                                std::uint32_t* size) {
    const ObjectBlobSettings defaults;
    return ZVSaveModelToBlobEx(model, names, defaults.positionBits, defaults.blendWeightBits,
                               defaults.textureBits, defaults.detectUntextured ? 1 : 0,
                               defaults.creaseAngle, blob, size);
}

base::HResult ZVParseGeometryBlob(const std::uint8_t* blob, std::uint32_t size,
                                  geometry_block::GeometryAnalysis** index) {
    if (blob == nullptr || index == nullptr) {
        return base::kInvalidArg;
    }
    *index = nullptr;
    auto analysis = std::make_unique<geometry_block::GeometryAnalysis>();
    if (const base::HResult read =
            geometry_block::AnalyseModelGeometry({blob, size}, analysis.get());
        base::Failed(read)) {
        return read;
    }
    *index = analysis.release();
    return base::kOk;
}

base::HResult ZVFreeGeometryData(geometry_block::GeometryAnalysis** index) {
    if (index == nullptr) {
        return base::kInvalidArg;
    }
    delete *index;
    *index = nullptr;
    return base::kOk;
}
