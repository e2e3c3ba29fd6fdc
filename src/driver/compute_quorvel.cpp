#include <new>
#include <utility>
#include "driver/region_engine.h"
#include "quorvel/file_run.h"
#include "driver/input_ag.h"
#include "quorvel/stage_region.h"
#include "quorvel/quorvel.h"
#include "quorvel/region.h"

namespace {

// Why a run on this input must stop before anything is computed or written;
// QUORVEL_OK when the input can go to the engine.
int RefusalOf(const InputAg& input) {
    const ReceiveStatus& status = input.readStatus;
    // Memory that ran out may have stopped the reading anywhere, even before
    // the file was open, so it explains every other mark.
    if (status.outOfMemory) return QUORVEL_OUT_OF_MEMORY;
    if (!status.fileOpened) return QUORVEL_FILE_UNREADABLE;
    if (status.countTooLarge) return QUORVEL_COUNT_TOO_LARGE;
    if (status.countRefused) return QUORVEL_BAD_SIZE;
    if (status.endedEarly || status.malformedToken) return QUORVEL_MALFORMED_CONTENT;
    if (input.pointCount < 1 || input.dimension < 1) return QUORVEL_BAD_SIZE;
    return QUORVEL_OK;
}

}  // namespace

namespace quorvel::detail {

FileRun RunDataFileStaged(const char* name, const char* directory, int flag, quorvel::detail::StagedFiles& staged,
                          const std::function<bool()>& stop) {
    FileRun run;
    staged.SetStop(stop);
    // Read.
    InputAg input;
    input.Receive(name, directory);
    run.outcome = RefusalOf(input);
    if (run.outcome != QUORVEL_OK) return run;
    if (stop && stop()) {
        run.outcome = QUORVEL_CANCELLED;
        return run;
    }

    // Compute, through the process-wide point order and timing globals.
    RegionOptions options;
    if (stop) options.phaseProgress = [&stop](RegionPhase, std::size_t) { return stop() ? 1 : 0; };
    run.region = ComputeRegionOf(EngineInputOf(std::move(input)), /*useGlobals=*/true, options);
    run.outcome = run.region.outcome;
    if (!run.region.Computed()) return run;

    // Write.
    const int written = StageRegionFiles(run.region, directory, flag, 0, staged);
    if (stop && stop()) {
        run.outcome = QUORVEL_CANCELLED;
    } else if (written != QUORVEL_OK) {
        run.outcome = written;
    }
    return run;
}

}  // namespace quorvel::detail

extern "C" int ComputeQuorvel(char** fileName, char** dirPath, int* flag) {
    if (fileName == nullptr || dirPath == nullptr || flag == nullptr || *fileName == nullptr || *dirPath == nullptr) {
        return QUORVEL_INVALID_ARGUMENT;
    }
    // Nothing may unwind into the host.
    try {
        quorvel::detail::StagedFiles staged;
        const quorvel::detail::FileRun run = quorvel::detail::RunDataFileStaged(*fileName, *dirPath, *flag, staged, {});
        if (!run.region.Computed() || run.outcome != run.region.outcome) return run.outcome;
        return staged.Commit() ? run.outcome : QUORVEL_OUTPUT_FAILED;
    } catch (const std::bad_alloc&) {
        return QUORVEL_OUT_OF_MEMORY;
    } catch (...) {
        // A numerical limit ends as an outcome, never as an exception: what
        // is thrown is a fault of the library.
        return QUORVEL_INTERNAL_ERROR;
    }
}
