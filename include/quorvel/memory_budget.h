#pragma once
// The memory a computation may take, watched as it runs: past its limit the
// computation stops with QUORVEL_OUT_OF_MEMORY instead of running the
// system out of memory, where the kernel would kill the host process (an R
// or Python session with it). Allocation failures are caught elsewhere; on
// a system that overcommits memory they come too late or never.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include "quorvel/export.h"

namespace quorvel::detail {

// The resident size of this process in bytes (0 where it cannot be read).
std::size_t ResidentBytes();
// What the system can still give this process in bytes: the memory
// available (MemAvailable), and within the limits of its control groups,
// what is left of them. 0 where neither can be read.
std::size_t AvailableBytes();

// What the control groups of a process leave it: the least room (limit less
// usage) over its memory groups and their ancestors, version 1 and 2, where
// `listing` is the text of its /proc/self/cgroup and `root` the directory
// where the cgroup file systems are mounted (/sys/fs/cgroup). SIZE_MAX
// where no group sets a limit.
std::size_t GroupRoomLeft(const std::string& listing, const std::string& root);

class QUORVEL_API MemoryBudget {
public:
    // A computation that may add `limit` bytes to the process's resident
    // size. 0: nine tenths of what the system has available now; no limit
    // where that cannot be read. SIZE_MAX: no limit at all. Short of
    // SIZE_MAX, the computation also stops once what the system has
    // available falls below a tenth of what it had at the start, whoever
    // took it, before the kernel would end the process.
    explicit MemoryBudget(std::size_t limit);
    // The same with `available` in place of AvailableBytes (for tests).
    MemoryBudget(std::size_t limit, std::function<std::size_t()> available);

    // Whether the resident size has passed the limit, or the memory
    // available its reserve. The size is read at most every few
    // milliseconds, the memory available every tenth of a second; once
    // passed, it stays passed.
    bool Exceeded();
    bool WasExceeded() const { return exceeded_; }

    // What stopped the computation, with the memory it had taken and the
    // facets it had found.
    std::string Describe(std::size_t facetsFound) const;

private:
    std::size_t start_ = 0;
    std::size_t limit_ = 0;  // bytes beyond start_; 0: unlimited
    std::size_t reached_ = 0;
    std::size_t reserve_ = 0;  // available bytes below which it stops; 0: not watched
    std::size_t availableAtStop_ = 0;
    bool exceeded_ = false;
    std::function<std::size_t()> available_;
    std::chrono::steady_clock::time_point lastRead_{};
    std::chrono::steady_clock::time_point lastAvailableRead_{};
};

}  // namespace quorvel::detail
