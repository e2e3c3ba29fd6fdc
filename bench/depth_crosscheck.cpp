// Depth of every row of a table against a second route: a plain bisection
// on alpha (on m for "ECH") whose every step is a membership test of its
// own, decided exactly inside and proven outside. Both routes give
// intervals that hold the true depth; they must overlap.
//   quorvel_depth_crosscheck TABLE.csv COLUMNS NOTION
// COLUMNS are 1-based and comma-separated. Prints one line: the rows, the
// largest gap between the two intervals (0 where all overlap), the widest
// bracket of each route, and the rows without a value on either route.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "depth/centred_cloud.h"
#include "depth/exact_inside.h"
#include "depth/level_bounds.h"
#include "depth/level_weights.h"
#include "depth/membership_test.h"
#include "depth/support_function.h"
#include "quorvel/depth.h"

namespace {

using namespace quorvel::depth;

bool ReadTable(const std::string& path, const std::vector<int>& columns, std::vector<float>& data) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return false;  // the header
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        std::string field;
        while (std::getline(row, field, ',')) fields.push_back(field);
        for (const int c : columns) data.push_back(std::stof(fields.at(static_cast<std::size_t>(c))));
    }
    return true;
}

struct Interval {
    double low = 0.0;
    double high = 1.0;
    bool settled = true;
};

bool Outside(Notion notion, double level, const CentredCloud& cloud, const Membership& m) {
    if (m.verdict != Verdict::kOutside) return false;
    SortedProjections projections;
    ProjectAndSort(cloud, m.direction.data(), projections);
    return OutsideAtLevel(notion, level, projections);
}

Interval BisectEch(const CentredCloud& cloud) {
    const int n = cloud.count;
    MembershipSolver solver(cloud);
    int outside = 0;     // x lies outside the regions of m <= outside
    int inside = n + 1;  // and inside those of m >= inside (n + 1: none)
    std::vector<double> weights;
    while (inside - outside > 1) {
        const int m = outside + (inside - outside) / 2;
        EchWeightsOf(m, n, weights);
        const IntegerWeights exact = EchIntegers(m, n);
        const Membership test = solver.Test(weights, false, &exact);
        if (test.verdict == Verdict::kInside) {
            inside = m;
        } else if (Outside(Notion::kEch, m, cloud, test)) {
            outside = m;
        } else {
            return Interval{inside > n ? 0.0 : 1.0 / inside, outside == 0 ? 1.0 : 1.0 / outside, false};
        }
    }
    const double depth = inside > n ? 0.0 : 1.0 / inside;
    return Interval{depth, depth, true};
}

Interval BisectContinuous(Notion notion, const CentredCloud& cloud) {
    const int n = cloud.count;
    MembershipSolver solver(cloud);
    Interval interval;
    std::vector<double> weights;
    WeightsAt(notion, 0.0, n, weights);
    const Membership hull = solver.Test(weights);
    if (hull.verdict == Verdict::kOutside && Outside(notion, 0.0, cloud, hull)) return Interval{0.0, 0.0, true};
    for (int step = 0; step < 60 && interval.high - interval.low > 1e-11; ++step) {
        const double t = 0.5 * (interval.low + interval.high);
        WeightsAt(notion, t, n, weights);
        for (double& w : weights) w = std::max(w, kSmallestWeight);
        const IntegerWeights exact = IntegersOf(weights);
        const Membership test = solver.Test(weights, false, &exact);
        const double level = test.verdict == Verdict::kInside ? LevelHolding(notion, t, weights) : -1.0;
        if (level > interval.low) {
            interval.low = level;
        } else if (Outside(notion, t, cloud, test)) {
            interval.high = t;
        } else {
            interval.settled = false;
            break;
        }
    }
    return interval;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s TABLE.csv COLUMNS NOTION\n", argv[0]);
        return 2;
    }
    std::vector<int> columns;
    std::stringstream list(argv[2]);
    std::string item;
    while (std::getline(list, item, ',')) columns.push_back(std::stoi(item) - 1);
    std::vector<float> data;
    if (!ReadTable(argv[1], columns, data)) return 1;
    const std::string notionName = argv[3];
    Notion notion;
    if (!NotionOf(notionName, notion)) return 2;
    const int d = static_cast<int>(columns.size());
    const int n = static_cast<int>(data.size()) / d;
    const quorvel::DepthResult library = quorvel::Depth(data.data(), n, data.data(), n, d, notionName);
    const double scale = SpreadScale(data.data(), n, d);
    double gap = 0.0;
    double widestLibrary = 0.0;
    double widestBisection = 0.0;
    int unsettled = 0;
    int uncertified = 0;
    for (int i = 0; i < n; ++i) {
        CentredCloud cloud;
        CentreOn(data.data(), n, d, data.data() + static_cast<std::size_t>(i) * d, scale, cloud);
        const Interval b = notion == Notion::kEch ? BisectEch(cloud) : BisectContinuous(notion, cloud);
        unsettled += !b.settled;
        if (library.status[static_cast<std::size_t>(i)] != QUORVEL_OK) {
            ++uncertified;
            continue;
        }
        const double low = library.values[static_cast<std::size_t>(i)];
        const double high = library.upper[static_cast<std::size_t>(i)];
        gap = std::max({gap, b.low - high, low - b.high});
        widestLibrary = std::max(widestLibrary, high - low);
        if (b.settled) widestBisection = std::max(widestBisection, b.high - b.low);
    }
    std::printf("%s %s %s rows %d gap %.3g widest %.3g bisection %.3g unsettled %d uncertified %d\n", argv[1],
                argv[2], argv[3], n, gap, widestLibrary, widestBisection, unsettled, uncertified);
    return gap > 0.0 || uncertified > 0 ? 1 : 0;
}
