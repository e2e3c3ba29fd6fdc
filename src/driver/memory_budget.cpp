#include "quorvel/memory_budget.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

namespace quorvel::detail {

namespace {

// How often the resident size is read at most: reading it costs a few
// microseconds, and memory grows by far less than a reserve in this time.
constexpr auto kReadInterval = std::chrono::milliseconds(5);

// How often the memory available is read at most: it takes tens of microseconds.
constexpr auto kAvailableInterval = std::chrono::milliseconds(100);
// Limits at or above this mean none (version 1 writes "no limit" as a
// number near 2^63).
constexpr unsigned long long kNoLimit = 1ULL << 60;

// A number of bytes from a one-line file; false for "max" and unreadable files.
bool BytesInFile(const std::string& path, unsigned long long& value) {
    std::ifstream in(path);
    return static_cast<bool>(in >> value);
}

// The least room under the limits of the group at `group` (a directory) and
// of its ancestors up to `mount`.
void Tighten(const std::string& mount, std::string group, const char* limitFile, const char* usageFile,
             std::size_t& room) {
    while (true) {
        unsigned long long limit = 0;
        unsigned long long usage = 0;
        const std::string directory = mount + group;
        if (BytesInFile(directory + "/" + limitFile, limit) && limit < kNoLimit) {
            if (!BytesInFile(directory + "/" + usageFile, usage)) usage = 0;
            const auto left = static_cast<std::size_t>(limit > usage ? limit - usage : 0);
            room = std::min(room, left);
        }
        if (group.empty() || group == "/") return;
        const auto slash = group.find_last_of('/');
        group = slash == std::string::npos || slash == 0 ? std::string() : group.substr(0, slash);
    }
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
    // The process's control groups may allow less than the machine has.
    std::ifstream in("/proc/self/cgroup");
    const std::string listing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t room = GroupRoomLeft(listing, "/sys/fs/cgroup");
    if (room != std::numeric_limits<std::size_t>::max() && (available == 0 || room < available)) available = room;
    return available;
}

std::size_t GroupRoomLeft(const std::string& listing, const std::string& root) {
    std::size_t room = std::numeric_limits<std::size_t>::max();
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        // "hierarchy:controllers:path"; version 2 has hierarchy 0 and no controllers.
        const auto first = line.find(':');
        const auto second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        std::string path = line.substr(second + 1);
        if (path == "/") path.clear();
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            // A mount inside a namespace may lack the outer levels: the
            // levels that exist are read.
            Tighten(root, path, "memory.max", "memory.current", room);
            continue;
        }
        std::istringstream names(controllers);
        std::string name;
        while (std::getline(names, name, ',')) {
            if (name != "memory") continue;
            Tighten(root + "/memory", path, "memory.limit_in_bytes", "memory.usage_in_bytes", room);
        }
    }
    return room;
}

MemoryBudget::MemoryBudget(std::size_t limit) : MemoryBudget(limit, AvailableBytes) {}

MemoryBudget::MemoryBudget(std::size_t limit, std::function<std::size_t()> available)
    : available_(std::move(available)) {
    if (limit == std::numeric_limits<std::size_t>::max()) return;
    start_ = ResidentBytes();
    if (start_ == 0) return;  // the resident size cannot be watched here
    const std::size_t availableNow = available_();
    limit_ = limit > 0 ? limit : availableNow / 10 * 9;
    reserve_ = availableNow / 10;
    lastRead_ = std::chrono::steady_clock::now();
    lastAvailableRead_ = lastRead_;
}

bool MemoryBudget::Exceeded() {
    if (exceeded_) return true;
    if (limit_ == 0 && reserve_ == 0) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRead_ < kReadInterval) return false;
    lastRead_ = now;
    const std::size_t resident = ResidentBytes();
    reached_ = resident > start_ ? resident - start_ : 0;
    if (limit_ > 0 && reached_ > limit_) exceeded_ = true;
    if (!exceeded_ && reserve_ > 0 && now - lastAvailableRead_ >= kAvailableInterval) {
        lastAvailableRead_ = now;
        const std::size_t available = available_();
        if (available > 0 && available < reserve_) {
            availableAtStop_ = available;
            exceeded_ = true;
        }
    }
    return exceeded_;
}

std::string MemoryBudget::Describe(std::size_t facetsFound) const {
    if (availableAtStop_ > 0) {
        return "The computation stopped when it had taken " + SizeText(reached_) + " of memory and the system had " +
               SizeText(availableAtStop_) + " left, below the reserve of " + SizeText(reserve_) + ", with " +
               std::to_string(facetsFound) + " facets found: the region needs more memory than is available.";
    }
    return "The computation stopped when it had taken " + SizeText(reached_) + " of memory, past its limit of " +
           SizeText(limit_) + ", with " + std::to_string(facetsFound) +
           " facets found: the region needs more memory than the limit allows. The depth of given points, and "
           "whether they lie in the region, need no listing of it: quorvel depth (quorvel::Depth).";
}

}  // namespace quorvel::detail
