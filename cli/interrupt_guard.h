#pragma once
// Ctrl-C (SIGINT) or SIGTERM during a computation or while its files are
// written asks it to stop instead of killing the process, so that the command
// removes what it had staged and says what was and was not written.

namespace quorvel_cli {

class InterruptGuard {
public:
    InterruptGuard();   // catches SIGINT and SIGTERM from now on
    ~InterruptGuard();  // and restores the previous handlers
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // True once SIGINT or SIGTERM arrived while a guard was in place.
    static bool Interrupted();
    // The signal that arrived first (0: none).
    static int Signal();
};

}  // namespace quorvel_cli
