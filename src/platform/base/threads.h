#pragma once
// Work shared by a few threads of its own, for the file layer's large transfers.

#include <cstddef>
#include <functional>

namespace base {

// Calls `step` for each piece from 0 to `pieces` - 1, on up to `threads` threads, the calling
// one among them, and returns once every one has returned. Once a step answers false no further
// piece starts, and the answer is false. Where no more threads can be started, those that
// started and the calling one take the pieces.
bool RunPieces(std::size_t pieces, std::size_t threads,
               const std::function<bool(std::size_t piece)>& step);

}  // namespace base
