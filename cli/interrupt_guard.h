#pragma once
// Ctrl-C during a computation asks it to stop instead of killing the process,
// so that the command can say what was and was not written.

namespace quorvel_cli {

class InterruptGuard {
public:
    InterruptGuard();   // catches SIGINT from now on
    ~InterruptGuard();  // and restores the previous handler
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // True once SIGINT arrived while a guard was in place.
    static bool Interrupted();
};

}  // namespace quorvel_cli
