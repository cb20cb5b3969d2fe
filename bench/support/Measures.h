// Small measuring helpers of the native benchmarks.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values);
double Milliseconds(Clock::duration d);
double Microseconds(Clock::duration d);
// Heap in use by the process (malloc's own count).
std::size_t HeapInUse();
// CPU time, user and system, of the calling thread (RUSAGE_THREAD) or of the process (RUSAGE_SELF).
double CpuMicroseconds(int who);

}  // namespace bench
