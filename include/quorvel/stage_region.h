#pragma once
// The result files of a region written into a set of staged files that the
// caller commits, with files of its own beside them.
#include <string>
#include "quorvel/staged_files.h"
#include "quorvel/export.h"
#include "quorvel/region.h"

namespace quorvel::detail {

// Writes the region's result files for `dirPath` (the directory string with
// its separator) as temporaries of `staged`; QUORVEL_OK, or the outcome of
// what went wrong (the set then refuses to commit).
QUORVEL_API int StageRegionFiles(const Region& region, const std::string& dirPath, int flag, int threads,
                                 quorvel::detail::StagedFiles& staged);

}  // namespace quorvel::detail
