#pragma once
// Starts the engine for the scope of the work that needs it (a conversion) and stops it again.
// Starts nest: the engine stops when the last of them ends.

#include <cstdint>

#include "platform/base/result.h"

namespace persistence {

class CZVStarter {
  public:
    // `multisampleType` is asked of the devices; `minimalBackBuffer` and
    // `preserveFloatingPoint` are the start switches of the same names.
    CZVStarter(bool minimalBackBuffer, bool preserveFloatingPoint, std::uint32_t multisampleType);
    ~CZVStarter();
    CZVStarter(const CZVStarter&) = delete;
    CZVStarter& operator=(const CZVStarter&) = delete;

    // What the start answered.
    base::HResult result() const { return result_; }

  private:
    base::HResult result_;
};

}  // namespace persistence
