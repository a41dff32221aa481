#pragma once
// Work shared by a few threads of its own, for the file layer's large transfers.

#include <cstddef>
#include <functional>

namespace base {

// Runs `work` on `threads` threads, the calling one among them, and returns once every one has
// returned. Where no more threads can be started, those that started and the calling one do the
// work; `work` takes its own share until none is left.
void RunOnThreads(std::size_t threads, const std::function<void()>& work);

}  // namespace base
