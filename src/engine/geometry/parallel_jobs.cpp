#include "engine/geometry/parallel_jobs.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/threads.h"

namespace {

std::atomic<unsigned> requestedThreads{0};

// Ranges smaller than this are faulted in by their writer; larger ones in pieces of kFaultPiece.
constexpr std::size_t kLeastFaultedInSideBySide = std::size_t{8} << 20;
constexpr std::size_t kFaultPiece = std::size_t{4} << 20;
constexpr std::uintptr_t kPage = 4096;

}  // namespace

void SetJobThreads(unsigned count) {
    requestedThreads.store(count, std::memory_order_relaxed);
}

unsigned JobThreads() {
    const unsigned requested = requestedThreads.load(std::memory_order_relaxed);
    return requested != 0 ? requested : std::max(1u, std::thread::hardware_concurrency());
}

void RunJobs(std::size_t count, const std::function<void(std::size_t)>& job) {
    // As many threads as the fewest rounds of jobs need: more would only hold more memory.
    std::size_t threads = std::min<std::size_t>(JobThreads(), count);
    if (threads > 1) {
        const std::size_t rounds = (count + threads - 1) / threads;
        threads = (count + rounds - 1) / rounds;
    }
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            job(i);
        }
        return;
    }
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                job(i);
            } catch (...) {
                const std::lock_guard lock(failureLock);
                if (failure == nullptr) {
                    failure = std::current_exception();
                }
                next = count;
            }
        }
    };
    // Fewer threads than asked for, where no more can be started: those share the jobs.
    base::RunOnThreads(threads, work);
    if (failure != nullptr) {
        std::rethrow_exception(failure);
    }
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
    RunJobsInRuns(end - first, kFaultPiece, [&](std::size_t from, std::size_t to) {
        // Only advice: where the system cannot do it, the pages come as they are written.
        (void)::madvise(reinterpret_cast<void*>(first + from), to - from, MADV_POPULATE_WRITE);
    });
#else
    (void)begin;
    (void)size;
#endif
}
