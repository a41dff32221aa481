#pragma once
// Work done beside the program's own on a thread of its own, and the program's forks, which
// wait for it. A child made by fork has only the thread that forked, and a lock that another
// thread held at that moment (the heap's, a driver's) stays held in the child for ever, so a
// child that then takes it waits for ever too. Every fork of the program goes through `Fork`
// or `WithoutBackgroundWork`, which let the running background work end first and start none
// until the child is made. No fork handler does it: a fork's own wrappers (a sanitizer's among
// them) may hold locks of their own while those handlers run.

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <thread>

namespace base {

class BackgroundThread {
  public:
    BackgroundThread();
    // Waits for the work.
    ~BackgroundThread();
    BackgroundThread(const BackgroundThread&) = delete;
    BackgroundThread& operator=(const BackgroundThread&) = delete;

    // Waits for any earlier work, then runs `work` on a new thread; no fork comes in between.
    void Start(std::function<void()> work);
    // Returns once the work has ended and its thread is gone; from any thread but its own.
    void Wait();

  private:
    std::mutex mutex_;
    std::thread thread_;
};

// Calls `makeChild` (which makes a child process) once every background thread has ended;
// none starts until it returns.
void WithoutBackgroundWork(const std::function<void()>& makeChild);

// fork(), once every background thread has ended.
pid_t Fork();

}  // namespace base
