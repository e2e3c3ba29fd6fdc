#include "exit_status.h"

#include "quorvel/outcome.h"
#include "quorvel/quorvel.h"

namespace quorvel_cli {

bool OutcomeSucceeded(int outcome) {
    // A new success code must be added here, or ExitStatusOfOutcome would report it as a failure.
    return outcome == QUORVEL_OK || outcome == QUORVEL_OK_ROBUST || outcome == QUORVEL_SINGLE_POINT;
}

int ExitStatusOfOutcome(int outcome) { return OutcomeSucceeded(outcome) ? kExitSuccess : 10 + outcome; }

const char* OutcomeName(int outcome) {
    switch (outcome) {
        case QUORVEL_OK: return "QUORVEL_OK";
        case QUORVEL_FILE_UNREADABLE: return "QUORVEL_FILE_UNREADABLE";
        case QUORVEL_MALFORMED_CONTENT: return "QUORVEL_MALFORMED_CONTENT";
        case QUORVEL_BAD_SIZE: return "QUORVEL_BAD_SIZE";
        case QUORVEL_COUNT_TOO_LARGE: return "QUORVEL_COUNT_TOO_LARGE";
        case QUORVEL_SINGLE_POINT: return "QUORVEL_SINGLE_POINT";
        case QUORVEL_TOO_MANY_TIES: return "QUORVEL_TOO_MANY_TIES";
        case QUORVEL_NUMERICAL_BREAKDOWN: return "QUORVEL_NUMERICAL_BREAKDOWN";
        case QUORVEL_OUT_OF_MEMORY: return "QUORVEL_OUT_OF_MEMORY";
        case QUORVEL_OUTPUT_FAILED: return "QUORVEL_OUTPUT_FAILED";
        case QUORVEL_CANCELLED: return "QUORVEL_CANCELLED";
        case QUORVEL_INVALID_ARGUMENT: return "QUORVEL_INVALID_ARGUMENT";
        case QUORVEL_OK_ROBUST: return "QUORVEL_OK_ROBUST";
        case QUORVEL_DEGENERATE_DATA: return "QUORVEL_DEGENERATE_DATA";
        case QUORVEL_ALPHA_OUT_OF_RANGE: return "QUORVEL_ALPHA_OUT_OF_RANGE";
        case QUORVEL_UNKNOWN_NOTION: return "QUORVEL_UNKNOWN_NOTION";
        case QUORVEL_WEIGHT_COUNT: return "QUORVEL_WEIGHT_COUNT";
        case QUORVEL_BAD_WEIGHTS: return "QUORVEL_BAD_WEIGHTS";
        case QUORVEL_INTERNAL_ERROR: return "QUORVEL_INTERNAL_ERROR";
        case QUORVEL_UNCERTIFIED: return "QUORVEL_UNCERTIFIED";
        default: return "unknown";
    }
}

std::string DescribeOutcome(int outcome) {
    std::string text = QuorvelOutcomeMessage(outcome);
    text += std::string(" (") + OutcomeName(outcome) + ")";
    // Two outcomes get advice after the name; the others end at the closing parenthesis.
    if (outcome == QUORVEL_DEGENERATE_DATA) {
        text += "; look for a column that is constant or a combination of the others";
    } else if (outcome == QUORVEL_OUTPUT_FAILED) {
        text += "; check that the directory exists, is writable and has space";
    }
    return text;
}

}  // namespace quorvel_cli
