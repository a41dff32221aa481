#include "platform/base/threads.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace base {

bool RunPieces(std::size_t pieces, std::size_t threads,
               const std::function<bool(std::size_t piece)>& step) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (std::size_t p = next++; p < pieces && !failed; p = next++) {
            if (!step(p)) {
                failed = true;
            }
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t t = 1; t < threads; ++t) {
            helpers.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // Fewer threads: those that started and this one share the pieces.
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
    return !failed;
}

}  // namespace base
