#include "engine/core/engine_memory.h"
#include "engine/resources/background_blob.h"
#include "engine/zv_api.h"

base::HResult InitBackgroundSettings(BackgroundSettings* settings) {
    if (settings == nullptr) {
        return base::kInvalidArg;
    }
    *settings = BackgroundSettings{};
    return base::kOk;
}

bool ZVLoadBackgroundBlob(const std::uint8_t* blob, std::uint32_t size,
                          BackgroundSettings* settings, std::uint32_t* consumed) {
    if (settings == nullptr) {
        return false;
    }
    if (blob == nullptr) {
        *settings = BackgroundSettings{};
        return false;
    }
    return LoadBackgroundBlob({blob, size}, *settings, consumed);
}

base::HResult ZVCopyBackgroundSettings(const BackgroundSettings* settings,
                                       BackgroundSettings** copy) {
    if (settings == nullptr || copy == nullptr) {
        return base::kInvalidArg;
    }
    *copy = new BackgroundSettings(CopyBackgroundSettings(*settings));
    return base::kOk;
}

base::HResult ZVFreeBackgroundDesc(BackgroundSettings** settings) {
    if (settings == nullptr || *settings == nullptr) {
        return base::kOk;
    }
    ReleaseBackgroundTextures(**settings);
    delete *settings;
    *settings = nullptr;
    return base::kOk;
}

base::HResult ZVBackgroundSettingsToBlob(const BackgroundSettings* settings, std::uint8_t** blob,
                                         std::uint32_t* size, BackgroundNameVisitor* visitor) {
    if (blob != nullptr) {
        *blob = nullptr;
    }
    if (size != nullptr) {
        *size = 0;
    }
    if (settings == nullptr || blob == nullptr || size == nullptr) {
        return base::kInvalidArg;
    }
    const std::vector<std::uint8_t> bytes = WriteBackgroundBlob(*settings, visitor);
    *blob = engine_memory::DuplicateBytes(bytes.data(), bytes.size());
    if (*blob == nullptr) {
        return base::kOutOfMemory;
    }
    *size = static_cast<std::uint32_t>(bytes.size());
    return base::kOk;
}

base::HResult ZVCreateBackgroundHeader(const BackgroundSettings* settings, std::uint8_t** blob,
                                       std::uint32_t* size) {
    if (settings == nullptr || blob == nullptr || size == nullptr) {
        return base::kInvalidArg;
    }
    const auto header = WriteBackgroundHeader(*settings, settings->mainTexture != nullptr);
    *blob = engine_memory::DuplicateBytes(header.data(), header.size());
    *size = *blob != nullptr ? kBackgroundHeaderSize : 0;
    return *blob != nullptr ? base::kOk : base::kOutOfMemory;
}

base::HResult ZVFillSettingsBlock(const std::uint8_t* record, std::uint32_t size,
                                  BackgroundSettings* settings) {
    if (record == nullptr || settings == nullptr) {
        return base::kFail;
    }
    return FillSettingsBlock({record, size}, *settings);
}
