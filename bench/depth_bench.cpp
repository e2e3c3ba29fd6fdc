// The depth suite: the depth of m query points in n data points, d = 2, 3,
// 4 and 6, every notion, on 1 and 8 threads. The data and the query points
// are standard normal clouds of fixed seeds.
//   quorvel_depth_bench                          m = 1,000
//   quorvel_depth_bench --depth_suite=long       m = 100,000 as well
//   quorvel_depth_bench --depth_threads=1,4,8
// Counters: us_per_point (wall time per query point) and uncertified (points
// without a value, which should be 0). bench/depth_report.py runs R's
// ddalpha beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include "quorvel/depth.h"

namespace {

std::vector<float> NormalCloud(std::uint32_t seed, int count, int d) {
    std::mt19937 generator(seed);
    std::normal_distribution<float> normal;
    std::vector<float> cloud(static_cast<std::size_t>(count) * d);
    for (float& v : cloud) v = normal(generator);
    return cloud;
}

void DepthCase(benchmark::State& state, const char* notion, int d, int n, int m, int threads) {
    const std::vector<float> data = NormalCloud(1000 + d, n, d);
    const std::vector<float> query = NormalCloud(2000 + d, m, d);
    quorvel::DepthOptions options;
    options.threads = threads;
    std::size_t uncertified = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const quorvel::DepthResult r = quorvel::Depth(query.data(), m, data.data(), n, d, notion, options);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        uncertified = 0;
        for (const int s : r.status) uncertified += s != QUORVEL_OK;
        benchmark::DoNotOptimize(r.values.data());
    }
    state.counters["us_per_point"] = 1e6 * seconds / m;
    state.counters["uncertified"] = static_cast<double>(uncertified);
}

std::vector<int> ThreadCounts(const std::string& text) {
    std::vector<int> counts;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) counts.push_back(std::stoi(item));
    return counts;
}

}  // namespace

int main(int argc, char** argv) {
    std::string suite = "default";
    std::vector<int> threads = {1, 8};
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--depth_suite=", 0) == 0) {
            suite = arg.substr(std::strlen("--depth_suite="));
        } else if (arg.rfind("--depth_threads=", 0) == 0) {
            threads = ThreadCounts(arg.substr(std::strlen("--depth_threads=")));
        } else {
            rest.push_back(argv[i]);
        }
    }
    std::vector<int> queries = {1000};
    if (suite == "long") queries.push_back(100000);
    for (const int m : queries) {
        for (const int n : {1000, 10000}) {
            for (const int d : {2, 3, 4, 6}) {
                for (const char* notion : {"zonoid", "ECH", "ECH*", "geometrical"}) {
                    for (const int t : threads) {
                        const std::string name = std::string("depth/") + notion + "/d" + std::to_string(d) + "/n" +
                                                 std::to_string(n) + "/m" + std::to_string(m) + "/threads" +
                                                 std::to_string(t);
                        benchmark::RegisterBenchmark(name.c_str(), DepthCase, notion, d, n, m, t)
                            ->Unit(benchmark::kMillisecond)
                            ->Iterations(1)
                            ->UseRealTime();
                    }
                }
            }
        }
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
