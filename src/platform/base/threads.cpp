#include "platform/base/threads.h"

#include <system_error>
#include <thread>
#include <vector>

namespace base {

void RunOnThreads(std::size_t threads, const std::function<void()>& work) {
    std::vector<std::thread> helpers;
    try {
        for (std::size_t t = 1; t < threads; ++t) {
            helpers.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // Fewer threads: those that started and this one share the work.
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

}  // namespace base
