#include "progress_line.h"

#include <unistd.h>
#include <cstdio>

namespace quorvel_cli {

namespace {

constexpr auto kFirstDraw = std::chrono::seconds(1);
constexpr auto kRedraw = std::chrono::milliseconds(200);

}  // namespace

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

ProgressLine::ProgressLine(bool enabled, std::string label, bool countsFacets)
    : label_(std::move(label)), countsFacets_(countsFacets), start_(std::chrono::steady_clock::now()) {
    if (enabled) thread_ = std::thread([this] { Loop(); });
}

ProgressLine::~ProgressLine() { Finish(); }

void ProgressLine::Finish() {
    {
        // Set under the mutex so that Loop cannot miss the wake-up between testing the flag and
        // going to sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    wake_.notify_all();
    // Not joinable when the line is disabled or Finish has already run, so repeated calls are
    // harmless.
    if (thread_.joinable()) thread_.join();
}

void ProgressLine::SetStep(const std::string& step) {
    std::lock_guard<std::mutex> lock(mutex_);
    step_ = step;
}

void ProgressLine::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    // A computation that finishes before the first draw leaves no trace on the terminal.
    if (wake_.wait_until(lock, start_ + kFirstDraw, [this] { return finished_; })) return;
    while (!finished_) {
        Draw(std::chrono::steady_clock::now() - start_);
        // Waiting releases the mutex, which lets SetStep and Finish in between two draws.
        wake_.wait_for(lock, kRedraw, [this] { return finished_; });
    }
    if (drawn_) {
        // Back to the start of the line, and erase it.
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}

void ProgressLine::Draw(std::chrono::steady_clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const Phase phase = phase_.load(std::memory_order_relaxed);
    const std::size_t facets = facets_.load(std::memory_order_relaxed);
    const std::size_t found = found_.load(std::memory_order_relaxed);
    if (step_.empty() && phase != Phase::kNone) {
        const char* label = label_.c_str();
        switch (phase) {
            case Phase::kReading: std::fprintf(stderr, "\rquorvel: %s: reading, %.1f s\033[K", label, seconds); break;
            case Phase::kSetUp: std::fprintf(stderr, "\rquorvel: %s: set-up, %.1f s\033[K", label, seconds); break;
            case Phase::kWalk:
                std::fprintf(stderr, "\rquorvel: %s: walk, %zu facets, %.1f s\033[K", label, facets, seconds);
                break;
            case Phase::kVertices:
                std::fprintf(stderr, "\rquorvel: %s: vertices, %zu of %zu facets done, %.1f s\033[K", label, facets,
                             found, seconds);
                break;
            case Phase::kChecks:
                std::fprintf(stderr, "\rquorvel: %s: checks, %zu of %zu facets done, %.1f s\033[K", label, facets,
                             found, seconds);
                break;
            case Phase::kTiedWalk:
                std::fprintf(stderr, "\rquorvel: %s: tied method, walk, %zu pieces of facets, %.1f s\033[K", label,
                             facets, seconds);
                break;
            case Phase::kTiedMerge:
                std::fprintf(stderr, "\rquorvel: %s: tied method, merging, %zu of %zu pieces done, %.1f s\033[K",
                             label, facets, found, seconds);
                break;
            default: std::fprintf(stderr, "\rquorvel: %s: writing, %zu facets, %.1f s\033[K", label, found, seconds);
        }
    } else if (!step_.empty()) {
        std::fprintf(stderr, "\rquorvel: %s: %s, %.1f s\033[K", label_.c_str(), step_.c_str(), seconds);
    } else if (countsFacets_) {
        std::fprintf(stderr, "\rquorvel: %s: %zu facets, %.1f s\033[K", label_.c_str(),
                     facets_.load(std::memory_order_relaxed), seconds);
    } else {
        std::fprintf(stderr, "\rquorvel: %s: %.1f s\033[K", label_.c_str(), seconds);
    }
    std::fflush(stderr);
    drawn_ = true;
}

}  // namespace quorvel_cli
