#pragma once
// The viewer's scene from the result files of earlier runs: a directory that
// holds them (a run of the file entry point, or `quorvel region` with one
// alpha), or one whose subdirectories alpha_* hold them (`quorvel region`
// with several alphas).
#include <string>
#include <vector>
#include "viewer_page.h"

namespace quorvel_cli {

// Throws CliError naming the file and line of anything it cannot read. Each
// region's facet count is that of its hyperplane file. `notes`, when given,
// gets a warning for subdirectories that hold regions of different data
// (earlier runs into the same directory).
ViewScene ReadRunFiles(const std::string& directory, std::vector<std::string>* notes = nullptr);

}  // namespace quorvel_cli
