/*
 * Resets and reads this process's resident sizes through Linux's /proc files.
 */
#include "memory_peak.h"

#include <malloc.h>

#include <fstream>
#include <string>

namespace qbench {

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in MiB.
double StatusMiB(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matching the colon too keeps a name from matching a longer field that starts with it.
        if (line.compare(0, name.size() + 1, name + ":") == 0) return std::stod(line.substr(name.size() + 1)) / 1024.0;
    }
    return 0.0;
}

}  // namespace

bool RestartPeakResident() {
    malloc_trim(0);
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    // Closing flushes the write, so a refusal shows in the returned state.
    clearRefs.close();
    return static_cast<bool>(clearRefs);
}

double ResidentMiB() { return StatusMiB("VmRSS"); }

double PeakResidentMiB() { return StatusMiB("VmHWM"); }

}  // namespace qbench
