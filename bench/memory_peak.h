#pragma once
// Resident memory of this process, for the peak-memory counters.

namespace qbench {

// Hands freed heap memory back to the system and restarts the process's
// peak resident size (VmHWM) from the present resident size, so that the
// next peak belongs to what runs after. False when the kernel does not
// allow the restart; the peak then stays the process-wide one.
bool RestartPeakResident();

// Present and peak resident size in MiB, from /proc/self/status (0 when
// unreadable).
double ResidentMiB();
double PeakResidentMiB();

}  // namespace qbench
