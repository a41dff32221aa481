#include "engine/geometry/parallel_jobs.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<unsigned> requestedThreads{0};
// Helper threads running jobs now, of every RunJobs at once (jobs may run jobs of their own).
std::atomic<std::size_t> runningHelpers{0};

// Takes up to `wanted` helpers while the helpers of all jobs stay below `limit`.
std::size_t TakeHelpers(std::size_t wanted, std::size_t limit) {
    std::size_t running = runningHelpers.load(std::memory_order_relaxed);
    std::size_t taken = 0;
    do {
        taken = running < limit ? std::min(wanted, limit - running) : 0;
    } while (taken != 0 && !runningHelpers.compare_exchange_weak(running, running + taken,
                                                                 std::memory_order_relaxed));
    return taken;
}

// Helpers taken, given back when they are done.
class HelperShare {
  public:
    explicit HelperShare(std::size_t count) : count_(count) {}
    ~HelperShare() { GiveBack(count_); }
    HelperShare(const HelperShare&) = delete;
    HelperShare& operator=(const HelperShare&) = delete;
    std::size_t count() const { return count_; }
    void GiveBack(std::size_t count) {
        runningHelpers.fetch_sub(count, std::memory_order_relaxed);
        count_ -= count;
    }

  private:
    std::size_t count_;
};

// Ranges smaller than this are faulted in by their writer; larger ones in pieces of kFaultPiece.
constexpr std::size_t kLeastFaultedInSideBySide = std::size_t{8} << 20;
constexpr std::size_t kFaultPiece = std::size_t{4} << 20;
constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// How often the calling thread reports while the other threads finish their jobs.
constexpr auto kReportInterval = std::chrono::milliseconds(30);

// As many threads as the fewest rounds of jobs need: more would only hold more memory.
std::size_t ThreadsFor(std::size_t count) {
    std::size_t threads = std::min<std::size_t>(JobThreads(), count);
    if (threads > 1) {
        const std::size_t rounds = (count + threads - 1) / threads;
        threads = (count + rounds - 1) / rounds;
    }
    return threads;
}

}  // namespace

void SetJobThreads(unsigned count) {
    requestedThreads.store(count, std::memory_order_relaxed);
}

unsigned JobThreads() {
    const unsigned requested = requestedThreads.load(std::memory_order_relaxed);
    return requested != 0 ? requested : std::max(1u, std::thread::hardware_concurrency());
}

void RunJobs(std::size_t count, const std::function<void(std::size_t)>& job) {
    RunJobsReporting(count, job, {});
}

bool RunJobsReporting(std::size_t count, const std::function<void(std::size_t)>& job,
                      const std::function<bool(std::size_t done)>& report) {
    // No more helpers in all than the thread count allows beside the first caller: jobs that
    // run jobs of their own get the threads that the others leave.
    std::size_t threads = ThreadsFor(count);
    HelperShare share(threads > 1 ? TakeHelpers(threads - 1, JobThreads() - 1) : 0);
    threads = share.count() + 1;
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            job(i);
            if (report && !report(i + 1)) {
                return false;
            }
        }
        return true;
    }
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex lock;
    std::condition_variable changed;
    std::size_t done = 0;
    std::size_t working = 0;  // helper threads that have not stopped yet
    bool stopped = false;
    const auto runOne = [&](std::size_t i) {
        try {
            job(i);
        } catch (...) {
            const std::lock_guard held(lock);
            if (failure == nullptr) {
                failure = std::current_exception();
            }
            next = count;
        }
        const std::lock_guard held(lock);
        ++done;
        changed.notify_all();
    };
    const auto helper = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            runOne(i);
        }
        const std::lock_guard held(lock);
        --working;
        changed.notify_all();
    };
    // Reports once; false when the report called the work off.
    const auto reportDone = [&] {
        std::size_t seen = 0;
        {
            const std::lock_guard held(lock);
            seen = done;
        }
        if (report && !stopped && !report(seen)) {
            stopped = true;
            next = count;
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    try {
        for (std::size_t t = 1; t < threads; ++t) {
            {
                const std::lock_guard held(lock);
                ++working;
            }
            helpers.emplace_back(helper);
        }
    } catch (const std::system_error&) {
        // Fewer threads than asked for: those that started and this one share the jobs.
        const std::lock_guard held(lock);
        --working;
    }
    share.GiveBack(share.count() - helpers.size());
    for (std::size_t i = next++; i < count; i = next++) {
        runOne(i);
        reportDone();
    }
    for (;;) {
        {
            std::unique_lock held(lock);
            if (working == 0) {
                break;
            }
            changed.wait_for(held, kReportInterval);
            if (working == 0) {
                break;
            }
        }
        reportDone();
    }
    for (std::thread& helper : helpers) {
        helper.join();
    }
    share.GiveBack(helpers.size());
    if (failure != nullptr) {
        std::rethrow_exception(failure);
    }
    return !stopped;
}

void RunJobsInRuns(std::size_t count, std::size_t runLength,
                   const std::function<void(std::size_t, std::size_t)>& job) {
    const std::size_t length = std::max<std::size_t>(runLength, 1);
    RunJobs((count + length - 1) / length,
            [&](std::size_t r) { job(r * length, std::min(count, (r + 1) * length)); });
}

void RunJobsInBatches(std::size_t count, const std::function<std::size_t(std::size_t)>& weight,
                      std::size_t batchWeight, const std::function<void(std::size_t)>& job) {
    std::vector<std::size_t> starts;
    std::size_t gathered = batchWeight;
    for (std::size_t i = 0; i < count; ++i) {
        if (gathered >= batchWeight) {
            starts.push_back(i);
            gathered = 0;
        }
        gathered += weight(i);
    }
    starts.push_back(count);
    RunJobs(starts.size() - 1, [&](std::size_t b) {
        for (std::size_t i = starts[b]; i < starts[b + 1]; ++i) {
            job(i);
        }
    });
}

void FaultInSideBySide(void* begin, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    if (size < kLeastFaultedInSideBySide) {
        return;
    }
    // The advice takes whole pages: those inside the range.
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + kPage - 1) / kPage * kPage;
    const auto end = (reinterpret_cast<std::uintptr_t>(begin) + size) / kPage * kPage;
    if (end <= first) {
        return;
    }
    // The whole huge pages inside the range are asked for as such, and the pieces cut on their
    // boundaries, so that each is faulted in once rather than as 512 small pages.
    const std::uintptr_t hugeFirst = (first + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t hugeEnd = end / kHugePage * kHugePage;
    const bool huge = hugeEnd > hugeFirst;
    if (huge) {
        (void)::madvise(reinterpret_cast<void*>(hugeFirst), hugeEnd - hugeFirst, MADV_HUGEPAGE);
    }
    const std::uintptr_t cut = huge ? hugeFirst : first;
    const std::size_t pieces = 1 + (end - cut + kFaultPiece - 1) / kFaultPiece;
    RunJobs(pieces, [&](std::size_t k) {
        const std::uintptr_t from = k == 0 ? first : cut + (k - 1) * kFaultPiece;
        const std::uintptr_t to = k == 0 ? cut : std::min(end, cut + k * kFaultPiece);
        if (to > from) {
            // Only advice: where the system cannot do it, the pages come as they are written.
            (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
        }
    });
    if (huge) {
        // The huge pages already there stay. The range is then marked to take no more of them
        // (there is no going back to no advice at all), so that memory the heap hands out again
        // for something else is not made of huge pages on this list's account.
        (void)::madvise(reinterpret_cast<void*>(hugeFirst), hugeEnd - hugeFirst, MADV_NOHUGEPAGE);
    }
#else
    (void)begin;
    (void)size;
#endif
}
