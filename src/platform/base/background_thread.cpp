#include "platform/base/background_thread.h"

#include <unistd.h>

#include <vector>

namespace base {

namespace {

// Every background thread's owner, so that a fork can wait for each. A fork holds the lock from
// its waiting until the child is made, and a start holds it while it starts its thread.
struct Registry {
    std::mutex mutex;
    std::vector<BackgroundThread*> threads;
};

Registry& TheRegistry() {
    // Never destroyed: owners that live in statics may still go after it.
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

BackgroundThread::BackgroundThread() {
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    registry.threads.push_back(this);
}

BackgroundThread::~BackgroundThread() {
    {
        Registry& registry = TheRegistry();
        const std::lock_guard lock(registry.mutex);
        std::erase(registry.threads, this);
    }
    Wait();
}

void BackgroundThread::Start(std::function<void()> work) {
    const std::lock_guard forks(TheRegistry().mutex);
    const std::lock_guard lock(mutex_);
    if (thread_.joinable()) {
        thread_.join();
    }
    thread_ = std::thread(std::move(work));
}

void BackgroundThread::Wait() {
    const std::lock_guard lock(mutex_);
    if (thread_.joinable()) {
        thread_.join();
    }
}

void WithoutBackgroundWork(const std::function<void()>& makeChild) {
    Registry& registry = TheRegistry();
    // Held across the fork: the child's copy is held by its one thread, which lets it go.
    const std::lock_guard lock(registry.mutex);
    for (BackgroundThread* thread : registry.threads) {
        thread->Wait();
    }
    makeChild();
}

pid_t Fork() {
    pid_t child = -1;
    WithoutBackgroundWork([&child] { child = ::fork(); });
    return child;
}

}  // namespace base
