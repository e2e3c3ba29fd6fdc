#pragma once
// The memory a computation may take, watched as it runs: past its limit the
// computation stops with QUORVEL_OUT_OF_MEMORY instead of running the
// system out of memory, where the kernel would kill the host process (an R
// or Python session with it). Allocation failures are caught elsewhere; on
// a system that overcommits memory they come too late or never.
#include <chrono>
#include <cstddef>
#include <string>

namespace quorvel::detail {

// The resident size of this process in bytes (0 where it cannot be read).
std::size_t ResidentBytes();
// What the system can still give this process in bytes: the memory
// available (MemAvailable), and within a control group's limit, what is
// left of it. 0 where neither can be read.
std::size_t AvailableBytes();

class MemoryBudget {
public:
    // A computation that may add `limit` bytes to the process's resident
    // size. 0: nine tenths of what the system has available now; no limit
    // where that cannot be read. SIZE_MAX: no limit.
    explicit MemoryBudget(std::size_t limit);

    // Whether the resident size has passed the limit. The size is read at
    // most every few milliseconds; once passed, it stays passed.
    bool Exceeded();
    bool WasExceeded() const { return exceeded_; }

    // What stopped the computation, with the memory it had taken and the
    // facets it had found.
    std::string Describe(std::size_t facetsFound) const;

private:
    std::size_t start_ = 0;
    std::size_t limit_ = 0;  // bytes beyond start_; 0: unlimited
    std::size_t reached_ = 0;
    bool exceeded_ = false;
    std::chrono::steady_clock::time_point lastRead_{};
};

}  // namespace quorvel::detail
