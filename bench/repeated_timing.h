#pragma once
// The mean time of one call of a short computation, from many calls.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>

namespace qbench {

// CPU seconds used by the calling thread so far.
inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct CallTime {
    double wall = 0.0;
    double cpu = 0.0;
};

// The mean wall and CPU seconds of one call(), over at least 20 ms of
// repeated calls in batches that double; call() keeps its result from the
// optimiser itself.
template <typename Call>
CallTime TimeRepeated(Call&& call) {
    using Clock = std::chrono::steady_clock;
    long calls = 0;
    long batch = 16;
    const Clock::time_point start = Clock::now();
    const double cpuStart = ThreadCpuSeconds();
    double elapsed = 0.0;
    do {
        for (long i = 0; i < batch; ++i) {
            call();
            benchmark::ClobberMemory();
        }
        calls += batch;
        batch *= 2;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < 0.02);
    return {elapsed / static_cast<double>(calls), (ThreadCpuSeconds() - cpuStart) / static_cast<double>(calls)};
}

}  // namespace qbench
