#include "interrupt_guard.h"

#include <csignal>

namespace quorvel_cli {

namespace {

volatile std::sig_atomic_t arrived = 0;
struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};

extern "C" void OnSignal(int signal) {
    if (arrived == 0) arrived = signal;
}

}  // namespace

InterruptGuard::InterruptGuard() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

InterruptGuard::~InterruptGuard() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
}

bool InterruptGuard::Interrupted() { return arrived != 0; }

int InterruptGuard::Signal() { return arrived; }

}  // namespace quorvel_cli
