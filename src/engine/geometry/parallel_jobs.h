#pragma once
// Runs independent jobs across the cores. Each job writes only its own results, so the outcome
// does not depend on how many threads share the work or in which order they finish.

#include <cstddef>
#include <functional>
#include <vector>

// How many threads RunJobs may use; 0 (the default) means one per core.
void SetJobThreads(unsigned count);
unsigned JobThreads();

// Calls `job(i)` once for every i below `count` and returns when all have run. The calling thread
// takes part; no more threads run than the fewest rounds of jobs need (17 jobs on 15 cores run
// on 9 threads, in two rounds), and no more helper threads run jobs at once, over all calls (a
// job may call RunJobs too), than JobThreads() - 1. An exception thrown by a job is thrown again
// here once every thread has stopped.
void RunJobs(std::size_t count, const std::function<void(std::size_t)>& job);

// As RunJobs, and `report(done)` tells how many jobs have run, on the calling thread only: after
// each job that thread runs and, once it has none left, every few hundredths of a second until
// the others are done, so that a window it paints stays painted. Once `report` answers false no
// job starts any more; those running are finished, and the answer is false.
bool RunJobsReporting(std::size_t count, const std::function<void(std::size_t)>& job,
                      const std::function<bool(std::size_t done)>& report);

// Cuts `count` items into runs of `runLength` (the last one shorter) and calls `job(begin, end)`
// once for each run, as RunJobs calls its jobs.
void RunJobsInRuns(std::size_t count, std::size_t runLength,
                   const std::function<void(std::size_t, std::size_t)>& job);

// Calls `job(i)` once for every i below `count`, as RunJobs calls its jobs, with consecutive
// items taken together until their `weight` reaches `batchWeight`: small items share a thread
// instead of each waking one.
void RunJobsInBatches(std::size_t count, const std::function<std::size_t(std::size_t)>& weight,
                      std::size_t batchWeight, const std::function<void(std::size_t)>& job);

// Faults in the pages of [begin, begin + size) on the job threads, without changing what they
// hold, when the range is large enough to pay (the kernel's cost of new pages is most of what
// filling a large new array costs on one thread); a smaller range, or a system that cannot do
// it, is left to be faulted in as it is written. The whole 2 MiB pages inside the range are
// asked for as huge pages while they are faulted in.
void FaultInSideBySide(void* begin, std::size_t size);

// Room in `list` for `count` elements as `reserve` makes it, the pages past its elements faulted
// in side by side.
template <typename T>
void ReserveFaultedIn(std::vector<T>& list, std::size_t count) {
    if (count > list.size()) {
        list.reserve(count);
        FaultInSideBySide(list.data() + list.size(), (count - list.size()) * sizeof(T));
    }
}

// `list` resized to `count` elements as `resize` does, its new pages faulted in side by side
// first.
template <typename T>
void ResizeFaultedIn(std::vector<T>& list, std::size_t count) {
    ReserveFaultedIn(list, count);
    list.resize(count);
}
