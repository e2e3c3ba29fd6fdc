#include <new>
#include "quorvel/input_ag.h"
#include "quorvel/quorvel.h"
#include "quorvel/result_ag.h"

namespace {

// Why a run on this input must stop before anything is computed or written;
// QUORVEL_OK when the input can go to the engine.
int RefusalOf(const InputAg& input) {
    const ReceiveStatus& status = input.readStatus;
    if (!status.fileOpened) return QUORVEL_FILE_UNREADABLE;
    if (status.countTooLarge) return QUORVEL_COUNT_TOO_LARGE;
    if (status.outOfMemory) return QUORVEL_OUT_OF_MEMORY;
    if (status.countRefused) return QUORVEL_BAD_SIZE;
    if (status.endedEarly || status.malformedToken) return QUORVEL_MALFORMED_CONTENT;
    if (input.pointCount < 1 || input.dimension < 1) return QUORVEL_BAD_SIZE;
    return QUORVEL_OK;
}

// The engine's outcomes that come with a region to write.
bool HasResult(int outcome) {
    return outcome == QUORVEL_OK || outcome == QUORVEL_SINGLE_POINT || outcome == QUORVEL_OK_ROBUST;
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

        ResultAg result;
        InputAg input;
        input.Receive(name, directory);
        const int refusal = RefusalOf(input);
        if (refusal != QUORVEL_OK) return refusal;

        const int outcome = input.StartComputing(&result);
        if (!HasResult(outcome)) return outcome;

        result.points = input.points;
        result.centre = input.centre;
        result.PrintResultsHyperplanes(directory, selection);
        result.PrintResults(directory, selection);
        result.GLSceneToExport(directory, selection);
        return result.outputFailed ? QUORVEL_OUTPUT_FAILED : outcome;
    } catch (const std::bad_alloc&) {
        return QUORVEL_OUT_OF_MEMORY;
    } catch (...) {
        return QUORVEL_NUMERICAL_BREAKDOWN;
    }
}
