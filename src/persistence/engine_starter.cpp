#include "persistence/engine_starter.h"

#include "engine/zv_api.h"

namespace persistence {
namespace {

StartParams MakeParams(bool minimalBackBuffer, bool preserveFloatingPoint,
                       std::uint32_t multisampleType) {
    StartParams params;
    ZVInitStartParams(&params);
    params.multisampleType = multisampleType;
    params.minimalBackBuffer = minimalBackBuffer ? 1 : 0;
    params.preserveFloatingPoint = preserveFloatingPoint ? 1 : 0;
    return params;
}

}  // namespace

CZVStarter::CZVStarter(bool minimalBackBuffer, bool preserveFloatingPoint,
                       std::uint32_t multisampleType) {
    const StartParams params =
        MakeParams(minimalBackBuffer, preserveFloatingPoint, multisampleType);
    result_ = ZVStart(&params);
}

// Every start counts, also one that failed, so every guard stops once.
CZVStarter::~CZVStarter() {
    ZVStop();
}

}  // namespace persistence
