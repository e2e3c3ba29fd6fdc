#pragma once
// The viewer's scene from the result files of earlier runs: a directory that
// holds them (a run of the file entry point, or `quorvel region` with one
// alpha), or one whose subdirectories alpha_* hold them (`quorvel region`
// with several alphas).
#include <string>
#include "viewer_page.h"

namespace quorvel_cli {

// Throws CliError naming the file and line of anything it cannot read.
ViewScene ReadRunFiles(const std::string& directory);

}  // namespace quorvel_cli
