#include <new>
#include <utility>
#include "driver/region_engine.h"
#include "driver/input_ag.h"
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

extern "C" int ComputeQuorvel(char** fileName, char** dirPath, int* flag) {
    if (fileName == nullptr || dirPath == nullptr || flag == nullptr || *fileName == nullptr || *dirPath == nullptr) {
        return QUORVEL_INVALID_ARGUMENT;
    }
    // Nothing may unwind into the host.
    try {
        const char* const name = *fileName;
        const char* const directory = *dirPath;
        const int selection = *flag;

        // Read.
        InputAg input;
        input.Receive(name, directory);
        const int refusal = RefusalOf(input);
        if (refusal != QUORVEL_OK) return refusal;

        // Compute, through the process-wide point order and timing globals.
        const quorvel::Region region = quorvel::detail::ComputeRegionOf(
            quorvel::detail::EngineInputOf(std::move(input)), /*useGlobals=*/true, quorvel::RegionOptions{});
        if (!region.Computed()) return region.outcome;

        // Write.
        const int written = quorvel::WriteRegionFiles(region, directory, selection);
        return written == QUORVEL_OK ? region.outcome : written;
    } catch (const std::bad_alloc&) {
        return QUORVEL_OUT_OF_MEMORY;
    } catch (...) {
        // A numerical limit ends as an outcome, never as an exception: what
        // is thrown is a fault of the library.
        return QUORVEL_INTERNAL_ERROR;
    }
}
