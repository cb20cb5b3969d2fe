// Work for the processor split into parts that several threads take in turn.
#pragma once

#include <cstddef>
#include <functional>

namespace toolkit {

// Threads worth giving to work for the processor on this machine: one per
// hardware thread, at most 8 (the orders of a listing gain little beyond).
unsigned WorkerThreads() noexcept;

// Runs work(part) for every part from 0 to parts - 1 on up to `threads`
// threads, the calling one among them, each thread taking the next part not
// yet taken; returns once every part has run. The first failure of a part is
// thrown here, after the other threads have stopped taking parts.
void ForEachPart(std::size_t parts, unsigned threads, const std::function<void(std::size_t part)>& work);

}  // namespace toolkit
