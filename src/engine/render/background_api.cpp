#include <vector>

#include "engine/core/engine_memory.h"
#include "engine/core/engine_root.h"
#include "engine/render/background.h"
#include "engine/zv_api.h"

namespace {

base::HResult ReleaseCounted(Background_** background) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (background == nullptr) {
        return base::kInvalidArg;
    }
    if (*background != nullptr) {
        (*background)->Release();
        *background = nullptr;
    }
    return base::kOk;
}

}  // namespace

base::HResult ZVCreateBackground(const BackgroundSettings* settings, Background_** background) {
    if (StartedRoot() == nullptr) {
        return base::kFail;
    }
    if (background == nullptr) {
        return base::kInvalidArg;
    }
    *background = new Background_(settings);
    return base::kOk;
}

base::HResult ZVCreateBackgroundFromBlob(const std::uint8_t* blob, std::uint32_t size,
                                         Background_** background, std::uint32_t* consumed) {
    if (background != nullptr) {
        *background = nullptr;
    }
    if (consumed != nullptr) {
        *consumed = 0;
    }
    if (background == nullptr || blob == nullptr) {
        return base::kInvalidArg;
    }
    BackgroundSettings settings;
    if (!ZVLoadBackgroundBlob(blob, size, &settings, consumed)) {
        return base::kFail;
    }
    const base::HResult result = ZVCreateBackground(&settings, background);
    ReleaseBackgroundTextures(settings);
    return result;
}

base::HResult ZVReleaseBackground(Background_** background) {
    return ReleaseCounted(background);
}

base::HResult ZVReleaseCountedBlock(Background_** block) {
    return ReleaseCounted(block);
}

base::HResult ZVCopyBackgroundDesc(const Background_* background, BackgroundSettings** copy) {
    if (background == nullptr || copy == nullptr) {
        return base::kInvalidArg;
    }
    return ZVCopyBackgroundSettings(&background->settings(), copy);
}

base::HResult ZVBackgroundDescToBlob(const Background_* background, std::uint8_t** blob,
                                     std::uint32_t* size, BackgroundNameVisitor* visitor) {
    if (blob != nullptr) {
        *blob = nullptr;
    }
    if (size != nullptr) {
        *size = 0;
    }
    if (background == nullptr || blob == nullptr || size == nullptr) {
        return base::kInvalidArg;
    }
    BackgroundSettings* copy = nullptr;
    base::HResult result = ZVCopyBackgroundDesc(background, &copy);
    if (result >= 0) {
        result = ZVBackgroundSettingsToBlob(copy, blob, size, visitor);
    }
    ZVFreeBackgroundDesc(&copy);
    return result;
}
