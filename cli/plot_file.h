#pragma once
// Where a plot goes: an SVG file in a directory that exists.
#include <string>

namespace quorvel_cli {

// Refuses, before anything is computed, a --plot path whose extension is not
// ".svg" (any case) and one whose directory does not exist: a plot never
// creates directories. `outputDirectory` (may be empty), which the command
// creates itself, counts as existing.
void CheckPlotPath(const std::string& path, const std::string& outputDirectory = "");

}  // namespace quorvel_cli
