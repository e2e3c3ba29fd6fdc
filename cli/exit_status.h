#pragma once
// Exit statuses of the command-line tool, and the error that carries one.
//
// A computation that the library refuses exits with 10 + its outcome code, and
// the checks that the tool makes itself before calling the library use the
// status of the outcome they stand for (a missing file 11, a malformed line
// 12, too few points 13, a file that cannot be written 19), so that one table
// of statuses covers both.
#include <stdexcept>
#include <string>

namespace quorvel_cli {

enum ExitStatus : int {
    kExitSuccess = 0,
    kExitInternal = 1,  // an unexpected failure of the tool itself
    kExitUsage = 2,     // the command line asks for something that cannot be done
};

// 0 for the outcomes of a computed region, 10 + the code otherwise.
int ExitStatusOfOutcome(int outcome);

// The enumerator's name of an outcome ("QUORVEL_OK", ...), or "unknown".
const char* OutcomeName(int outcome);

// The library's message for an outcome with its name, and for some outcomes
// what to look at: "The points lie ... (QUORVEL_DEGENERATE_DATA); check ...".
std::string DescribeOutcome(int outcome);

// True for the outcomes of a computed region.
bool OutcomeSucceeded(int outcome);

// An error that ends the command with `status` after `what()` is shown to
// the user.
class CliError : public std::runtime_error {
public:
    CliError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int Status() const { return status_; }

private:
    int status_;
};

// The error for an input problem that the library would report as `outcome`.
inline CliError InputError(int outcome, const std::string& message) {
    return CliError(ExitStatusOfOutcome(outcome), message);
}

}  // namespace quorvel_cli
