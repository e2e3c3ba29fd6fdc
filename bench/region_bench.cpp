// Benchmarks of the in-memory computation of a trimmed region: engine set-up,
// facet walk and vertices, for each case of the suite (region_cases.cpp).
//
// Besides the time of an iteration (set-up, walk and vertices) each case
// reports:
//   facets         the number of facets found
//   s_per_facet    seconds of walk and vertices per facet
//   floor_s        seconds of the floor: a tuned weighted sum of the same
//                  data, over the weighted positions only, the points laid
//                  out contiguously and summed with vector accumulators
//                  (weighted_sum_floor.h)
//   R_floor_walk   walk seconds / (facets * floor_s)
//   R_floor_total  (walk + vertices) seconds / (facets * floor_s)
//   R_floor_walk_cpu, R_floor_total_cpu
//                  the same ratios from the thread's CPU time, which time
//                  slicing on a busy machine leaves out
//   cep_s          seconds of one CurrentExtremePoint on the same data (a
//                  loop over all n positions through the points' own
//                  vectors: the denominator of the earlier ratios, kept
//                  for comparison with the history)
//   R_walk, R_total, R_walk_cpu, R_total_cpu
//                  the same ratios against cep_s
//   certificate_s  seconds of the checks of the region the computation
//                  hands out (CertifyFacets and CertifyVertices, run once
//                  more on its facets and vertices)
//   certificate_share
//                  certificate_s / total_s
//   vertices_s     seconds of the vertex computation alone (run once more
//                  after the computation, on its facets); for a region of
//                  the tied method, which finds its corners within its
//                  walk, the seconds of that walk
//   tied           1 when the tied method computed the region, else 0
//   measures_s     seconds of MeasureRegion(region): volume, surface and
//                  barycenter; in four or more dimensions from the tie
//                  records of the vertex computation (whose recording
//                  vertices_s includes), or, for a region without them,
//                  with the distinct-vertex table it builds for the facets'
//                  shapes
//   R_measures     measures_s / vertices_s
//   distinct_s     seconds of DistinctVertices(region) alone, the table a
//                  front end needs for meshes
//   R_distinct     distinct_s / vertices_s
//   peak_MiB       peak resident size of the process while the case ran
//   growth_MiB     that peak less the resident size before the case began
//   region_MiB     the bytes of the region a computation returns (its arrays'
//                  contents), from a separate computation through
//                  quorvel::ComputeRegion, run once before the timed ones
//   beyond_MiB     that computation's growth less region_MiB: the memory the
//                  computation used beyond the region it returns
//   beyond_B_per_facet
//                  beyond_MiB in bytes per facet
//   bound_MiB      the allowance for it, 32 MiB + 64 bytes per facet
//   bound_held     1 when beyond_MiB <= bound_MiB, else 0
//   threads        the walk's thread count (0: sequential)
//   walk_s, total_s
//                  mean wall seconds of the walk, and of walk and vertices
// With threads the CPU ratios count the calling thread alone.
// cep_s is measured in the same run as the walk, so the ratios stay
// meaningful on a noisy machine.
//
//   quorvel_bench                           the default suite
//   quorvel_bench --quorvel_suite=long      the longer cases (minutes each)
//   quorvel_bench --quorvel_suite=all       both
//   quorvel_bench --quorvel_suite=degenerate  rounded, doubled and lattice data beside their clouds
//   quorvel_bench --quorvel_suite=plane     plane clouds of normal points, 10^4 to 2 * 10^5
//   quorvel_bench --quorvel_case=3,zonoid,0.3,1000 [--quorvel_case=...]
//                                           only the cases given
//   quorvel_bench --quorvel_threads=0,1,2,4,8
//                                           each case once per thread count
//                                           (0: the sequential walks; N: the
//                                           walk on N threads), named
//                                           CASE/threads:N; without it, the
//                                           sequential walks, named CASE
//   quorvel_bench --quorvel_memory=0        without the separate computation
//                                           of the memory counters
//   quorvel_bench --quorvel_min_facets=20000
//                                           only the cases with at least this
//                                           many facets (known from one
//                                           sequential run of each first)
// together with the usual --benchmark_* options.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "memory_peak.h"
#include "driver/region_engine.h"
#include "engine/checks/certificate.h"
#include "engine/setup/process_ag.h"
#include "quorvel/region.h"
#include "quorvel/region_measures.h"
#include "region_cases.h"
#include "repeated_timing.h"
#include "weighted_sum_floor.h"

namespace qbench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The mean wall and CPU time of one CurrentExtremePoint of `order`.
CallTime TimeCurrentExtremePoint(const ProcessAg& engine, const std::vector<int>& order) {
    return TimeRepeated([&] {
        std::vector<float> x = engine.CurrentExtremePoint(order);
        benchmark::DoNotOptimize(x.data());
    });
}

// The mean wall and CPU time of one sum of the floor.
CallTime TimeFloor(const WeightedSumFloor& floor) {
    std::vector<float> x(static_cast<std::size_t>(floor.Dimension()), 0.0f);
    return TimeRepeated([&] {
        floor.SumInto(x.data());
        benchmark::DoNotOptimize(x.data());
    });
}

// The bytes of a region's contents (room its arrays have beyond their
// sizes counts as memory beyond the region).
double RegionBytes(const quorvel::Region& r) {
    return static_cast<double>(sizeof(float) * (r.normals.size() + r.constants.size() + r.vertices.size() +
                                                r.sortedPoints.size() + r.mean.size() + r.weights.size()) +
                               sizeof(int) * r.ties.size() +
                               sizeof(std::size_t) * (r.vertexStarts.size() + r.tieStarts.size()) +
                               sizeof(std::uint64_t) * r.vertexKeys.size() + r.polygonal.size() +
                               r.message.size());
}

struct MemoryUse {
    bool measured = false;
    double regionMiB = 0.0;
    double beyondMiB = 0.0;
    double facets = 0.0;
};

// One computation as the library's entry point runs it, for the memory it
// needs beyond the region it returns.
MemoryUse MeasureMemory(const RegionCase& c, const std::vector<Point>& points, const std::vector<float>& weights,
                        int threads) {
    std::vector<float> flat;
    for (const Point& p : points) flat.insert(flat.end(), p.coordinates.begin(), p.coordinates.end());
    MemoryUse use;
    if (!RestartPeakResident()) return use;
    const double before = ResidentMiB();
    quorvel::RegionOptions options;
    options.threads = threads;
    const quorvel::Region region = quorvel::ComputeRegion(flat.data(), c.pointCount, c.dimension, c.notion, c.alpha,
                                                          weights.data(), static_cast<int>(weights.size()), options);
    const double peak = PeakResidentMiB();
    if (!region.Computed()) return use;
    use.measured = true;
    use.regionMiB = RegionBytes(region) / (1024.0 * 1024.0);
    use.beyondMiB = peak - before - use.regionMiB;
    use.facets = static_cast<double>(region.FacetCount());
    return use;
}

bool measureMemory = true;

void RunRegionCase(benchmark::State& state, const RegionCase& c, int threads) {
    const std::vector<Point> points = CasePoints(c);
    const std::vector<float> weights = CaseWeights(c);
    const MemoryUse memory = measureMemory ? MeasureMemory(c, points, weights, threads) : MemoryUse{};
    const bool peakRestarted = RestartPeakResident();
    const double residentBefore = ResidentMiB();

    double walkSeconds = 0.0, totalSeconds = 0.0, cepSeconds = 0.0, floorSeconds = 0.0;
    double walkCpu = 0.0, totalCpu = 0.0, cepCpu = 0.0, floorCpu = 0.0;
    double certificateSeconds = 0.0;
    double facetCount = 0.0;
    bool tied = false;
    double verticesSeconds = 0.0, measuresSeconds = 0.0, distinctSeconds = 0.0;
    for (auto _ : state) {
        const Clock::time_point built = Clock::now();
        ProcessAg engine(c.notion, c.alpha, c.dimension, c.pointCount, points, weights, /*useGlobals=*/false);
        engine.compactFacets = true;  // as the library's entry points run it
        engine.walkThreads = threads;
        const Clock::time_point started = Clock::now();
        const double cpuStarted = ThreadCpuSeconds();
        // The whole computation as the library's entry points run it: every
        // walk in turn, the checks, the tied method where the walks fail.
        quorvel::detail::RunEngine(engine);
        const bool computed = engine.outcome == QUORVEL_OK || engine.outcome == QUORVEL_OK_ROBUST;
        const double iterationTotal = SecondsSince(started);
        const double iterationCpu = ThreadCpuSeconds() - cpuStarted;
        state.SetIterationTime(SecondsSince(built));
        if (!computed || engine.FacetCount() == 0) {
            state.SkipWithError(("the walk ended with outcome " + std::to_string(engine.outcome)).c_str());
            break;
        }
        walkSeconds += engine.walkSeconds;
        totalSeconds += iterationTotal;
        totalCpu += iterationCpu;
        // The walk's share of the processor time, taken as its share of the
        // wall time (the vertices follow it in the same thread).
        walkCpu += iterationTotal > 0.0 ? iterationCpu * engine.walkSeconds / iterationTotal : 0.0;
        facetCount = static_cast<double>(engine.FacetCount());
        std::vector<int> firstOrder;
        engine.ForEachFacetWithOrder([&](std::size_t, Facet& f) {
            firstOrder = f.order;
            return false;
        });
        const CallTime cep = TimeCurrentExtremePoint(engine, firstOrder);
        cepSeconds += cep.wall;
        cepCpu += cep.cpu;
        const CallTime floor = TimeFloor(WeightedSumFloor(engine.points, engine.weights, firstOrder, c.dimension));
        floorSeconds += floor.wall;
        floorCpu += floor.cpu;
        // The checks once more on the region handed out.
        {
            std::string why;
            const Clock::time_point certificateStart = Clock::now();
            const bool certified = CertifyFacets(engine, why) && CertifyVertices(engine, why);
            certificateSeconds += SecondsSince(certificateStart);
            if (!certified) {
                state.SkipWithError(("the region fails its checks once more: " + why).c_str());
                break;
            }
        }

        // The vertices once more, alone, then the measures of the region.
        // The facets first drop the vertices of the computation, which the
        // three-dimensional method would otherwise keep and add to. The
        // tied method finds its corners within its walk: its facets' tie
        // groups are those of the data as they stand (a repeated point ties
        // with its copy along every normal), whose rearrangements the
        // vertex methods would enumerate, 2^(n/2) of them for a cloud listed
        // twice. Its region is measured as it stands, against the seconds
        // of that walk.
        tied = engine.method == ProcessAg::WalkMethod::Tied;
        if (tied) {
            verticesSeconds += engine.walkSeconds;
        } else {
            engine.ForEachFacetWithOrder([&](std::size_t, Facet& f) {
                f.vertices.clear();
                return true;
            });
            const Clock::time_point verticesStart = Clock::now();
            if (engine.dimension == 3) {
                engine.CalculateAllVertices3d();
            } else {
                engine.CalculateAllVertices();
            }
            verticesSeconds += SecondsSince(verticesStart);
        }
        quorvel::Region region;
        quorvel::detail::TakeResults(engine, region);
        const Clock::time_point distinctStart = Clock::now();
        const quorvel::DistinctVertexTable table = quorvel::DistinctVertices(region);
        distinctSeconds += SecondsSince(distinctStart);
        const Clock::time_point measuresStart = Clock::now();
        const quorvel::RegionMeasures measures = quorvel::MeasureRegion(region);
        measuresSeconds += SecondsSince(measuresStart);
        if (std::getenv("QUORVEL_BENCH_SIZES"))
            std::fprintf(stderr, "entries %zu distinct %zu\n", region.VertexCount(), table.Count());
        benchmark::DoNotOptimize(measures.volume);
        benchmark::DoNotOptimize(table.coordinates.data());
    }
    if (state.iterations() == 0 || facetCount == 0.0) return;

    const double iterations = static_cast<double>(state.iterations());
    const double meanCep = cepSeconds / iterations;
    const double meanFloor = floorSeconds / iterations;
    state.counters["facets"] = facetCount;
    state.counters["threads"] = threads;
    state.counters["walk_s"] = walkSeconds / iterations;
    state.counters["total_s"] = totalSeconds / iterations;
    state.counters["s_per_facet"] = totalSeconds / iterations / facetCount;
    state.counters["floor_s"] = meanFloor;
    // The ratios of walk and total time to one denominator's time per facet.
    const auto ratios = [&](const std::string& prefix, double wall, double cpu) {
        state.counters[prefix + "walk"] = walkSeconds / iterations / (facetCount * wall);
        state.counters[prefix + "total"] = totalSeconds / iterations / (facetCount * wall);
        state.counters[prefix + "walk_cpu"] = walkCpu / (facetCount * cpu);
        state.counters[prefix + "total_cpu"] = totalCpu / (facetCount * cpu);
    };
    ratios("R_floor_", meanFloor, floorCpu);
    state.counters["certificate_s"] = certificateSeconds / iterations;
    state.counters["certificate_share"] = certificateSeconds / totalSeconds;
    state.counters["cep_s"] = meanCep;
    ratios("R_", meanCep, cepCpu);
    state.counters["measures_s"] = measuresSeconds / iterations;
    state.counters["distinct_s"] = distinctSeconds / iterations;
    state.counters["vertices_s"] = verticesSeconds / iterations;
    state.counters["R_measures"] = measuresSeconds / verticesSeconds;
    state.counters["R_distinct"] = distinctSeconds / verticesSeconds;
    state.counters["tied"] = tied ? 1.0 : 0.0;
    const double peak = PeakResidentMiB();
    state.counters["peak_MiB"] = peak;
    state.counters["growth_MiB"] = peakRestarted ? peak - residentBefore : 0.0;
    if (!peakRestarted) state.SetLabel("peak is process-wide");
    if (memory.measured) {
        const double bound = 32.0 + 64.0 * memory.facets / (1024.0 * 1024.0);
        state.counters["region_MiB"] = memory.regionMiB;
        state.counters["beyond_MiB"] = memory.beyondMiB;
        state.counters["beyond_B_per_facet"] =
            memory.facets > 0.0 ? memory.beyondMiB * 1024.0 * 1024.0 / memory.facets : 0.0;
        state.counters["bound_MiB"] = bound;
        state.counters["bound_held"] = memory.beyondMiB <= bound ? 1.0 : 0.0;
    }
}

// The number of facets of a case, from one sequential computation.
std::size_t FacetCountOf(const RegionCase& c) {
    ProcessAg engine(c.notion, c.alpha, c.dimension, c.pointCount, CasePoints(c), CaseWeights(c), /*useGlobals=*/false);
    engine.compactFacets = true;
    quorvel::detail::RunEngine(engine);
    return engine.FacetCount();
}

void Register(const RegionCase& c, int threads, bool named) {
    const std::string name = named ? CaseName(c) + "/threads:" + std::to_string(threads) : CaseName(c);
    benchmark::RegisterBenchmark(name.c_str(),
                                 [c, threads](benchmark::State& state) { RunRegionCase(state, c, threads); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
}

// Takes the --quorvel_* options out of argv, registers their cases, and
// returns false (after a message) on an option it does not know.
bool RegisterFromArguments(int* argc, char** argv) {
    std::vector<RegionCase> chosen;
    std::string suite = "default";
    std::vector<int> threadCounts;
    std::size_t minFacets = 0;
    bool casesGiven = false;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--quorvel_suite=", 0) == 0) {
            suite = arg.substr(std::strlen("--quorvel_suite="));
            if (suite != "default" && suite != "long" && suite != "all" && suite != "degenerate" && suite != "plane") {
                std::fprintf(stderr, "unknown suite '%s' (default, long, all, degenerate or plane)\n", suite.c_str());
                return false;
            }
        } else if (arg.rfind("--quorvel_threads=", 0) == 0) {
            std::string list = arg.substr(std::strlen("--quorvel_threads="));
            std::size_t start = 0;
            while (start <= list.size()) {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                const std::string item = list.substr(start, comma - start);
                char* end = nullptr;
                const long value = std::strtol(item.c_str(), &end, 10);
                if (item.empty() || *end != '\0' || value < 0 || value > 1024) {
                    std::fprintf(stderr, "bad thread count '%s' in %s (0 to 1024, comma-separated)\n", item.c_str(),
                                 argv[i]);
                    return false;
                }
                threadCounts.push_back(static_cast<int>(value));
                start = comma + 1;
            }
        } else if (arg.rfind("--quorvel_memory=", 0) == 0) {
            const std::string value = arg.substr(std::strlen("--quorvel_memory="));
            if (value != "0" && value != "1") {
                std::fprintf(stderr, "bad value in %s (0 or 1)\n", argv[i]);
                return false;
            }
            measureMemory = value == "1";
        } else if (arg.rfind("--quorvel_min_facets=", 0) == 0) {
            minFacets = std::strtoul(arg.c_str() + std::strlen("--quorvel_min_facets="), nullptr, 10);
        } else if (arg.rfind("--quorvel_case=", 0) == 0) {
            RegionCase c;
            if (!ParseCase(arg.substr(std::strlen("--quorvel_case=")), &c)) {
                std::fprintf(stderr, "bad case '%s' (D,NOTION,ALPHA,N)\n", argv[i]);
                return false;
            }
            chosen.push_back(c);
            casesGiven = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    *argc = kept;
    if (!casesGiven && suite == "plane") {
        chosen = PlaneSuite();
    } else if (!casesGiven && suite == "degenerate") {
        chosen = DegenerateSuite();
    } else if (!casesGiven) {
        if (suite != "long") chosen = DefaultSuite();
        if (suite != "default") chosen.insert(chosen.end(), LongSuite().begin(), LongSuite().end());
    }
    const bool named = !threadCounts.empty();
    if (!named) threadCounts.push_back(0);
    for (const RegionCase& c : chosen) {
        if (minFacets > 0 && FacetCountOf(c) < minFacets) continue;
        for (int threads : threadCounts) Register(c, threads, named);
    }
    return true;
}

}  // namespace
}  // namespace qbench

int main(int argc, char** argv) {
    if (!qbench::RegisterFromArguments(&argc, argv)) return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
