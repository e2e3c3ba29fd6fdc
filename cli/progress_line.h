#pragma once
// A one-line progress indicator on stderr for computations that take a
// while: the phase, the facets found so far and the time elapsed, redrawn in place and
// cleared when the computation ends. It appears only after a second, and
// only when stderr is a terminal.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace quorvel_cli {

// True when stderr is a terminal.
bool StderrIsTerminal();

class ProgressLine {
public:
    // `label` starts the line ("zonoid, alpha 0.25"); `countsFacets` tells
    // whether facet counts will be reported. A disabled line never draws.
    ProgressLine(bool enabled, std::string label, bool countsFacets);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Safe to call from the computing thread at any rate.
    void SetFacets(std::size_t facets) { facets_.store(facets, std::memory_order_relaxed); }

    // The phase the line names, with the counts it shows: reading and set-up
    // none, the walk the facets found, the vertices and the checks the
    // facets done of all found, the tied method's walk the pieces walked,
    // its merging the pieces done of all walked, writing the facets found.
    // Safe from any thread at any rate.
    enum class Phase { kNone, kReading, kSetUp, kWalk, kVertices, kWriting, kChecks, kTiedWalk, kTiedMerge };
    void SetPhase(Phase phase, std::size_t facets = 0) {
        const bool ofAll = phase == Phase::kVertices || phase == Phase::kChecks || phase == Phase::kTiedMerge;
        if (ofAll || phase == Phase::kWriting) found_.store(facets, std::memory_order_relaxed);
        facets_.store(ofAll ? 0 : facets, std::memory_order_relaxed);
        phase_.store(phase, std::memory_order_relaxed);
    }

    // From now on the line shows `step` ("writing the files") in place of the count.
    void SetStep(const std::string& step);

    // Stops drawing and clears the line; called by the destructor too.
    void Finish();

private:
    void Draw(std::chrono::steady_clock::duration elapsed);
    void Loop();

    const std::string label_;
    const bool countsFacets_;
    const std::chrono::steady_clock::time_point start_;
    std::atomic<std::size_t> facets_{0};
    std::atomic<std::size_t> found_{0};
    std::atomic<Phase> phase_{Phase::kNone};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string step_;  // guarded by mutex_
    bool finished_ = false;
    bool drawn_ = false;
    std::thread thread_;
};

}  // namespace quorvel_cli
