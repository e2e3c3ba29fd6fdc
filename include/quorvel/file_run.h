#pragma once
// A run of the file entry point whose files are staged for the caller to
// commit, and which a stop request ends in any phase.
#include <functional>
#include "quorvel/staged_files.h"
#include "quorvel/export.h"
#include "quorvel/region.h"

namespace quorvel::detail {

struct FileRun {
    int outcome = QUORVEL_OK;
    Region region;  // the computed region, when the outcome is a success
};

// Reads the data file `directory` + `name`, computes its region through the
// process-wide globals and writes its result files into `staged` (not yet
// moved to their names). Once `stop` (may be empty) answers true, the run
// ends with QUORVEL_CANCELLED, and the staged files refuse to commit.
// Throws std::bad_alloc when memory runs out.
QUORVEL_API FileRun RunDataFileStaged(const char* name, const char* directory, int flag,
                                      quorvel::detail::StagedFiles& staged, const std::function<bool()>& stop);

}  // namespace quorvel::detail
