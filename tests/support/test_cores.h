#pragma once
// The cores a test may use: its CPU affinity (taskset, a CI runner's share), at least one.
// A test's load (processes, threads) scales with it, so that two cores and fifteen both
// finish within the test's time limit; its limits on waits scale with timeScale().

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace kivo::test {

inline int availableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// The machine a test's fixed limits were chosen on: this many cores, nothing else running.
inline constexpr int kReferenceCores = 4;

// How many times longer than there the work may take here, from 1 to 4: fewer cores for the
// test, and more runnable work per core of the machine (the load average over the last
// minute: parallel tests, other builds), stretch it. KIVO_TEST_TIME_SCALE (a number from 1 to 10) overrides it for a
// machine known to be slower still. A limit only bounds a wait for an event, so a longer one
// never makes a test slower when things work; it keeps a slow machine from failing a test.
inline double timeScale() {
    if (const char* forced = std::getenv("KIVO_TEST_TIME_SCALE")) {
        const double f = std::strtod(forced, nullptr);
        if (f >= 1.0) return std::min(f, 10.0);
    }
    double scale = std::max(1.0, double(kReferenceCores) / availableCores());
    const double machineCores = std::max(1u, std::thread::hardware_concurrency());
    double load = 0;
    if (getloadavg(&load, 1) == 1) scale *= std::max(1.0, load / machineCores);
    return std::clamp(scale, 1.0, 4.0);
}

// A limit chosen for the reference machine, stretched for this one.
inline std::chrono::milliseconds scaled(std::chrono::milliseconds quiet) {
    return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(quiet.count()) * timeScale()));
}
// The same in the ints QProcess and QTest take.
inline int scaledMs(int quietMs) { return static_cast<int>(scaled(std::chrono::milliseconds(quietMs)).count()); }

}  // namespace kivo::test
