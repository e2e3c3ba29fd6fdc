#pragma once

// The current clock reading in milliseconds (processor time, wrapping as a
// 32-bit int); the timing functions take their readings from it.
int ClockMilliseconds();
