#pragma once
// Runs work that may crash, stall or swallow memory on hostile input (a third-party importer) in
// a forked child process, and hands its bytes back. The child only computes and writes; it
// leaves with _exit, so none of the parent's exit handlers or buffers run twice. Its address
// space and its time are bounded, and the caller may stop it while it waits.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mesh {

struct ChildBounds {
    // Bytes of address space the child may take beyond what it inherits; 0 sets no bound.
    std::uint64_t extraAddressSpace = 0;
    int timeoutMs = 60000;
};

// Why a child gave no bytes.
enum class ChildFailure { None, NotStarted, TimedOut, OutOfMemory, Crashed, Cancelled };

// Called on the waiting thread about every 50 ms while the child works (the place to keep a
// window painting); false stops the child.
using ChildWaitHook = std::function<bool()>;

// The bytes `work` returned, or nothing with a reason and its kind when the child could not be
// started, ran out of its memory, died, took longer than its time or was stopped by `keepWaiting`.
std::optional<std::vector<std::uint8_t>> RunInChildProcess(
    const std::function<std::vector<std::uint8_t>()>& work, const ChildBounds& bounds,
    const ChildWaitHook& keepWaiting, std::string* error, ChildFailure* failure = nullptr);

}  // namespace mesh
