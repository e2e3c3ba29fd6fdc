#pragma once
// `quorvel depth`: the depth of points in a table, or their membership in
// one region, without listing the region.
#include <string>
#include <vector>

namespace quorvel_cli {

struct DepthArguments {
    std::string data;
    std::string notion;
    std::string points;  // the query points; empty: the data points themselves
    std::string alpha;   // membership at this alpha; empty: depth
    std::string weights;
    int threads = 1;  // 0: one per core
    std::vector<std::string> columns;
    std::string na = "refuse";
    std::string sep;
    std::string decimal = ".";
    std::string memoryLimit;
    bool json = false;
};

// Prints the table (or the JSON document) on stdout and messages on
// stderr; returns the exit status.
int ComputeDepths(const DepthArguments& arguments);

}  // namespace quorvel_cli
