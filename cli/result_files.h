#pragma once
// The names of the result files a run writes.
#include <string>
#include <vector>

namespace quorvel_cli {

// The hyperplane and vertex files, then the scene files for d = 3.
inline std::vector<std::string> ResultFileNames(int dimension) {
    std::vector<std::string> names{"TRegion.dat", "TRegion_bound.dat", "TRegion_vertices.dat",
                                   "TRegion_vertices_bound.dat", "tmp_vrtheap.dat"};
    if (dimension == 3) names.insert(names.end(), {"tmp_vis_dt.dat", "tmp_vis_fc.dat", "tmp_vis_rg.dat"});
    return names;
}

}  // namespace quorvel_cli
