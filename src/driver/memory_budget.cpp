#include "driver/memory_budget.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace quorvel::detail {

namespace {

// How often the resident size is read at most: reading it costs a few
// microseconds, and memory grows by far less than a reserve in this time.
constexpr auto kReadInterval = std::chrono::milliseconds(5);

// A number of bytes from a one-line file ("max" and unreadable files: 0).
std::size_t BytesInFile(const char* path) {
    std::ifstream in(path);
    unsigned long long value = 0;
    if (!(in >> value)) return 0;
    return static_cast<std::size_t>(value);
}

std::string SizeText(std::size_t bytes) {
    const double b = static_cast<double>(bytes);
    char text[32];
    if (b >= 1e9) {
        std::snprintf(text, sizeof text, "%.2f GB", b / 1e9);
    } else if (b >= 1e6) {
        std::snprintf(text, sizeof text, "%.0f MB", b / 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.0f kB", b / 1e3);
    }
    return text;
}

}  // namespace

std::size_t ResidentBytes() {
    std::ifstream in("/proc/self/statm");
    unsigned long long size = 0;
    unsigned long long resident = 0;
    if (!(in >> size >> resident)) return 0;
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(resident) * static_cast<std::size_t>(page) : 0;
}

std::size_t AvailableBytes() {
    std::size_t available = 0;
    {
        std::ifstream in("/proc/meminfo");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("MemAvailable:", 0) != 0) continue;
            std::istringstream fields(line.substr(13));
            unsigned long long kilobytes = 0;
            if (fields >> kilobytes) available = static_cast<std::size_t>(kilobytes) * 1024;
            break;
        }
    }
    // A control group (version 2) may allow less than the machine has.
    const std::size_t groupLimit = BytesInFile("/sys/fs/cgroup/memory.max");
    const std::size_t groupUsed = BytesInFile("/sys/fs/cgroup/memory.current");
    if (groupLimit > 0) {
        const std::size_t left = groupLimit > groupUsed ? groupLimit - groupUsed : 0;
        if (available == 0 || left < available) available = left;
    }
    return available;
}

MemoryBudget::MemoryBudget(std::size_t limit) {
    if (limit == std::numeric_limits<std::size_t>::max()) return;
    start_ = ResidentBytes();
    if (start_ == 0) return;  // the resident size cannot be watched here
    limit_ = limit > 0 ? limit : AvailableBytes() / 10 * 9;
    lastRead_ = std::chrono::steady_clock::now();
}

bool MemoryBudget::Exceeded() {
    if (exceeded_) return true;
    if (limit_ == 0) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRead_ < kReadInterval) return false;
    lastRead_ = now;
    const std::size_t resident = ResidentBytes();
    if (resident > start_ && resident - start_ > limit_) {
        reached_ = resident - start_;
        exceeded_ = true;
    }
    return exceeded_;
}

std::string MemoryBudget::Describe(std::size_t facetsFound) const {
    return "The computation stopped when it had taken " + SizeText(reached_) + " of memory, past its limit of " +
           SizeText(limit_) + ", with " + std::to_string(facetsFound) +
           " facets found: the region needs more memory than the limit allows. The depth of given points, and "
           "whether they lie in the region, need no listing of it: quorvel depth (quorvel::Depth).";
}

}  // namespace quorvel::detail
