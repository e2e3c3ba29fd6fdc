#include "quorvel/timing.h"
#include "driver/clock_milliseconds.h"

#include <cstdint>
#include <ctime>
#include <new>

// Process-wide timing state, read by the host between calls. Every name has C
// linkage so that a host finds it undecorated in the library's symbol table.
extern "C" {
int starttimer = 0;
int finishtimer = 0;
std::list<double> timestamps;
std::vector<double> summtimes;
double cumulcount = 0.0;
int resumecount = 0;
int stopcount = 0;
unsigned char keys[256] = {};
bool active = false;
Vector stat_direction(3);
}

int ClockMilliseconds() {
    const long long ticks = static_cast<long long>(std::clock());
    const long long milliseconds = ticks * 1000LL / static_cast<long long>(CLOCKS_PER_SEC);
    // A reading is a 32-bit int; a longer-running process wraps around, and
    // differences of two readings stay right as long as they fit.
    return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(milliseconds)));
}

namespace {

// (later - earlier) / 1000.0 with the difference formed in 32-bit int
// arithmetic (wrapping, as the readings do).
double SecondsBetween(int earlier, int later) {
    const auto difference =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(later) - static_cast<std::uint32_t>(earlier));
    return static_cast<double>(difference) / 1000.0;
}

}  // namespace

extern "C" void StartTiming(void) {
    timestamps.clear();
    starttimer = ClockMilliseconds();
    cumulcount = 0.0;
}

extern "C" void RecordTime(void) {
    const int now = ClockMilliseconds();
    finishtimer = now;
    // A host calls this through C; a failed list allocation loses the
    // measurement rather than unwinding into the caller.
    try {
        timestamps.push_front(cumulcount);
        timestamps.push_front(SecondsBetween(starttimer, now));
    } catch (const std::bad_alloc&) {
    }
}

extern "C" void ResumeCumulTime(void) { resumecount = ClockMilliseconds(); }

extern "C" void StopCumulTime(void) {
    stopcount = ClockMilliseconds();
    cumulcount += SecondsBetween(resumecount, stopcount);
}
