/*
 * Swaps the SIGINT handler for one that only sets a flag, which running work can poll.
 */
#include "interrupt_guard.h"

#include <csignal>

namespace quorvel_cli {

namespace {

volatile std::sig_atomic_t interrupted = 0;
// Holds one saved handler, so guards must not overlap.
struct sigaction previous {};

extern "C" void OnInterrupt(int) { interrupted = 1; }

}  // namespace

InterruptGuard::InterruptGuard() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous);
}

InterruptGuard::~InterruptGuard() { sigaction(SIGINT, &previous, nullptr); }

bool InterruptGuard::Interrupted() { return interrupted != 0; }

}  // namespace quorvel_cli
