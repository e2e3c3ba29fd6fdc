#pragma once
// Finds where a data file of the library's format goes wrong, for the
// message shown when the library refuses it as malformed.
#include <string>

namespace quorvel_cli {

// "data.dat:3: "1.2.3" is not a number; expected coordinate 2 of point 1",
// or how far the file got before it ended; empty when no fault is found.
std::string LocateDataFileFault(const std::string& path);

// The dimension and the number of points as the data file declares them,
// in its own digits ("d = 2, n = 9223372036854775808"); empty when the
// file ends before them.
std::string DeclaredCounts(const std::string& path);

}  // namespace quorvel_cli
