#pragma once
// The exported globals of C++ type, beside the plain ones of quorvel.h.
#include <list>
#include <vector>
#include "quorvel/quorvel.h"
#include "quorvel/vector.h"

extern "C" {
// Measurements in seconds, newest first.
QUORVEL_API extern std::list<double> timestamps;
// Kept for hosts that read it; nothing fills it.
QUORVEL_API extern std::vector<double> summtimes;
// The direction along which Permutation::StaticPointOrder orders points.
QUORVEL_API extern Vector stat_direction;
}
