#pragma once
// The summary of a command on stdout: a short text for people, or one JSON
// document for scripts.
#include <ostream>
#include "report.h"

namespace quorvel_cli {

void PrintTextSummary(const CommandReport& report, std::ostream& out);

void PrintJsonSummary(const CommandReport& report, std::ostream& out);

// A duration for people: "0.35 ms", "124 ms", "3.21 s"; whole milliseconds
// for a clock that counts no finer.
std::string FormatSeconds(double seconds, bool wholeMilliseconds);

}  // namespace quorvel_cli
