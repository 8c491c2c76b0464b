#pragma once
// The cores a test may use: its CPU affinity (taskset, a CI runner's share), at least one.
// A test's load (processes, threads) scales with it, so that two cores and fifteen both
// finish within the test's time limit.

#include <sched.h>

#include <algorithm>
#include <thread>

namespace kivo::test {

inline int availableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace kivo::test
