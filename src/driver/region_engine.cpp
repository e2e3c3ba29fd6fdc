#include "driver/region_engine.h"

#include <algorithm>
#include <utility>
#include "quorvel/quorvel.h"
#include "quorvel/memory_budget.h"
#include "engine/checks/certificate.h"
#include "engine/checks/data_checks.h"
#include "engine/method_ladder.h"

namespace quorvel::detail {

namespace {

constexpr std::size_t kDefaultProgressInterval = 1024;

// Stops the engine once it has taken the memory `budget` allows: through
// its progress calls (the caller's are kept, after the check) and its own
// checks; it then ends with QUORVEL_CANCELLED or QUORVEL_OUT_OF_MEMORY.
void WatchMemory(ProcessAg& engine, MemoryBudget& budget) {
    // Without a caller's progress the walks report to the watch alone.
    if (!engine.progress) engine.progressInterval = kDefaultProgressInterval;
    engine.progress = [&budget, given = std::move(engine.progress)](std::size_t found) {
        if (budget.Exceeded()) return 1;
        return given ? given(found) : 0;
    };
    engine.vertexProgress = [&budget, given = std::move(engine.vertexProgress)](std::size_t done) {
        if (budget.Exceeded()) return 1;
        return given ? given(done) : 0;
    };
    engine.memoryExhausted = [&budget] { return budget.Exceeded(); };
}

}  // namespace

void TakeResults(ProcessAg& engine, Region& region) {
    const auto d = static_cast<std::size_t>(engine.dimension);
    region.dimension = engine.dimension;
    region.outcome = engine.outcome;
    region.firstFacetSeconds = engine.firstFacetSeconds;
    region.walkSeconds = engine.walkSeconds;

    region.sortedPoints.reserve(engine.points.size() * d);
    for (const Point& p : engine.points)
        region.sortedPoints.insert(region.sortedPoints.end(), p.coordinates.begin(), p.coordinates.end());
    region.mean = std::move(engine.centre.coordinates);
    region.weights = engine.weights;
    if (!region.Computed()) return;

    if (engine.compactFacets) {
        // The store's arrays are laid out as the region's.
        FacetStore& store = engine.finishedFacets;
        store.ApplyLayout();
        region.normals = std::move(store.normals);
        region.constants = std::move(store.constants);
        region.polygonal = std::move(store.polygonal);
        region.vertexStarts = std::move(store.vertexStarts);
        // A region's facets always have their vertex starts, zero or not.
        if (region.vertexStarts.empty() && !region.constants.empty()) {
            region.vertexStarts.assign(region.constants.size() + 1, 0);
        }
        region.vertices = std::move(store.vertices);
        if (store.vertexKeys.size() == region.VertexCount()) region.vertexKeys = std::move(store.vertexKeys);
        if (store.tieStarts.size() == region.constants.size() + 1) {
            region.ties = std::move(store.ties);
            region.tieStarts = std::move(store.tieStarts);
        }
        engine.ClearFacets();
        return;
    }
    const std::size_t facetCount = engine.facets.size();
    std::size_t vertexCount = 0;
    for (const Facet& f : engine.facets) vertexCount += f.vertices.size();
    region.normals.reserve(facetCount * d);
    region.constants.reserve(facetCount);
    region.polygonal.reserve(facetCount);
    region.vertices.reserve(vertexCount * d);
    if (facetCount > 0) {
        region.vertexStarts.reserve(facetCount + 1);
        region.vertexStarts.push_back(0);
    }
    for (Facet& f : engine.facets) {
        region.normals.insert(region.normals.end(), f.normal.coordinates.begin(), f.normal.coordinates.end());
        region.constants.push_back(f.absoluteMember);
        region.polygonal.push_back(f.polygonal ? 1 : 0);
        for (const ExtremePoint& v : f.vertices) {
            region.vertices.insert(region.vertices.end(), v.coordinates.begin(), v.coordinates.end());
            region.vertexKeys.push_back(v.key);
        }
        region.vertexStarts.push_back(region.vertexStarts.back() + f.vertices.size());
        // Release what was copied, so the engine's facets and the region do
        // not both hold a large region whole.
        // (Assigning a new vector frees the old one's memory; `= {}` would keep it.)
        f.order = std::vector<int>();
        f.groupStarts = std::vector<int>();
        f.groupSizes = std::vector<int>();
        f.vertices = std::vector<ExtremePoint>();
    }
}

void RunEngine(ProcessAg& engine, const std::function<int(RegionPhase, std::size_t)>& phaseStarts,
               MemoryBudget* budget) {
    if (budget != nullptr) WatchMemory(engine, *budget);
    ClimbMethodLadder(engine, phaseStarts);
    if (budget != nullptr && budget->WasExceeded()) {
        engine.ClearFacets();
        engine.outcome = QUORVEL_OUT_OF_MEMORY;
    }
}

EngineInput EngineInputOf(InputAg record) {
    EngineInput input;
    input.notion = std::move(record.notion);
    input.alpha = record.alpha;
    input.dimension = record.dimension;
    input.pointCount = record.pointCount;
    input.points = std::move(record.points);
    input.weights = std::move(record.weights);
    return input;
}

EngineInput EngineInputOf(std::string notion, float alpha, int dimension, int pointCount, const float* rows,
                          std::vector<float> weights) {
    EngineInput input;
    input.notion = std::move(notion);
    input.alpha = alpha;
    input.dimension = dimension;
    input.pointCount = pointCount;
    input.points.reserve(static_cast<std::size_t>(pointCount));
    const float* row = rows;
    for (int i = 0; i < pointCount; ++i, row += dimension) {
        Point p(dimension);
        p.coordinates.assign(row, row + dimension);
        input.points.push_back(std::move(p));
    }
    input.weights = std::move(weights);
    return input;
}

std::unique_ptr<ProcessAg> BuildEngine(EngineInput input, bool useGlobals) {
    auto engine = std::make_unique<ProcessAg>(std::move(input.notion), input.alpha, input.dimension, input.pointCount,
                                              std::move(input.points), std::move(input.weights), useGlobals);
    engine->compactFacets = true;
    engine->keepOrders = false;
    return engine;
}

Region ComputeRegionOf(EngineInput input, bool useGlobals, const RegionOptions& options) {
    const auto& phases = options.phaseProgress;
    if (phases && phases(RegionPhase::kSetUp, 0) != 0) {
        Region cancelled;
        cancelled.outcome = QUORVEL_CANCELLED;
        return cancelled;
    }
    const std::unique_ptr<ProcessAg> built = BuildEngine(std::move(input), useGlobals);
    ProcessAg& engine = *built;
    engine.walkThreads = options.threads;
    // The largest count reported: a walk that is redone counts from 1
    // again, and its callers see the count stay until it passes this.
    std::size_t largestCount = 0;
    if (options.progress || phases) {
        engine.progress = [&](std::size_t found) {
            largestCount = std::max(largestCount, found);
            if (options.progress && options.progress(largestCount) != 0) return 1;
            // The tied method walks pieces of facets of perturbed points:
            // they are counted as such, from its own start.
            if (engine.method == ProcessAg::WalkMethod::Tied) {
                return phases && phases(RegionPhase::kTiedWalk, found) != 0 ? 1 : 0;
            }
            return phases && phases(RegionPhase::kWalk, largestCount) != 0 ? 1 : 0;
        };
        engine.progressInterval = options.progressInterval > 0 ? options.progressInterval : kDefaultProgressInterval;
    }
    if (phases) {
        engine.vertexProgress = [&](std::size_t done) { return phases(RegionPhase::kVertices, done); };
        engine.phasePoll = [&](int phase, std::size_t count) { return phases(static_cast<RegionPhase>(phase), count); };
    }
    MemoryBudget budget(options.memoryLimit);
    RunEngine(engine,
              phases
                  ? [&](RegionPhase phase,
                        std::size_t count) { return phases(phase, phase == RegionPhase::kWalk ? largestCount : count); }
                  : std::function<int(RegionPhase, std::size_t)>(),
              &budget);
    Region region;
    if (budget.WasExceeded()) region.message = budget.Describe(std::max(largestCount, engine.progressReported));
    if (engine.outcome == QUORVEL_NUMERICAL_BREAKDOWN && TooThinToResolve(engine)) {
        region.message = kTooThinMessage;
    } else if (engine.outcome == QUORVEL_NUMERICAL_BREAKDOWN && BeyondSubnormalPrecision(engine)) {
        region.message = SubnormalDataMessage(engine);
    }
    TakeResults(engine, region);
    return region;
}

}  // namespace quorvel::detail
