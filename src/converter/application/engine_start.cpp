#include "converter/application/engine_start.h"

#include "engine/core/start_params.h"
#include "engine/zv_api.h"
#include "platform/ui/resources.h"
#include "resources/ids.h"

namespace converter {

namespace {

// What ZVStart answers when the device layer failed.
constexpr base::HResult kStatusNoDriver = static_cast<base::HResult>(0xFFFFFFFFu);

}  // namespace

std::optional<std::string> StartEngine(std::uint32_t antialiasing) {
    StartParams params;
    ZVInitStartParams(&params);
    params.multisampleType = antialiasing;
    const base::HResult result = ZVStart(&params);
    if (result == base::kOk) {
        return std::nullopt;
    }
    return ui::LoadString(result == kStatusNoDriver ? res::str::ConvEngineNoDriver
                                                    : res::str::ConvEngineNoDevice);
}

void StopEngine() {
    ZVStop();
}

}  // namespace converter
