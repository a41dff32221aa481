#include <cstring>

#include "engine/core/engine_memory.h"
#include "engine/resources/filter_host.h"
#include "engine/zv_api.h"

namespace {

constexpr std::uint32_t kMaxFilterSide = 32767;  // rectangles of the record are 16-bit

}  // namespace

base::HResult ZVLoadImageFilter(const char* fileName, char** category, char** name,
                                PSFilter_** filter, std::int32_t* status) {
    if (fileName == nullptr || filter == nullptr) {
        return base::kInvalidArg;
    }
    *filter = nullptr;
    if (category != nullptr) {
        *category = nullptr;
    }
    if (name != nullptr) {
        *name = nullptr;
    }
    auto* loaded = new PSFilter_(fileName);
    if (status != nullptr) {
        *status = loaded->status();
    }
    if (loaded->status() != 0) {
        delete loaded;
        return base::kFail;
    }
    if (category != nullptr) {
        *category = engine_memory::DuplicateString(loaded->category());
    }
    if (name != nullptr) {
        *name = engine_memory::DuplicateString(loaded->name());
    }
    *filter = loaded;
    return base::kOk;
}

base::HResult ZVFreeImageFilterNames(char** category, char** name) {
    engine_memory::FreeAndNull(category);
    engine_memory::FreeAndNull(name);
    return base::kOk;
}

base::HResult ZVReleaseImageFilter(PSFilter_** filter) {
    if (filter != nullptr) {
        delete *filter;
        *filter = nullptr;
    }
    return base::kOk;
}

base::HResult ZVApplyImageFilter(PSFilter_* filter, std::uint8_t reuseParameters,
                                 ZVFilterProgress progress, std::uint32_t cookie,
                                 const std::uint8_t* pixels, std::uint32_t width,
                                 std::uint32_t height, std::uint32_t rowBytes,
                                 std::uint8_t** result, std::int32_t* pluginResult) {
    if (filter == nullptr || pixels == nullptr || width == 0 || height == 0 || rowBytes == 0 ||
        result == nullptr) {
        return base::kInvalidArg;
    }
    *result = nullptr;
    if (width > kMaxFilterSide || height > kMaxFilterSide || rowBytes < width * 4) {
        return base::kInvalidArg;
    }
    const std::size_t bytes = std::size_t{height} * rowBytes;
    auto* work = engine_memory::AllocateArray<std::uint8_t>(bytes);
    if (work == nullptr) {
        if (pluginResult != nullptr) {
            *pluginResult = -1;
        }
        return base::kFail;
    }
    std::memcpy(work, pixels, bytes);
    *result = work;
    const std::int16_t outcome = filter->Apply(
        reuseParameters != 0, progress, cookie, pixels, static_cast<std::int32_t>(width),
        static_cast<std::int32_t>(height), static_cast<std::int32_t>(rowBytes), work);
    if (pluginResult != nullptr) {
        *pluginResult = outcome;
    }
    return outcome < 0 ? base::kFail : base::kOk;
}
