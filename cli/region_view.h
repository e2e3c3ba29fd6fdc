#pragma once
// A computed region as the viewer draws it.
#include <array>
#include <string>
#include <vector>
#include "quorvel/region.h"
#include "viewer_page.h"

namespace quorvel_cli {

// d = 3: the region's facets with their corners in order around each; a
// single point: the mean.
ViewRegion ViewOfRegion(const quorvel::Region& region, const std::string& label, const std::string& detail);

// d = 2: the polygon, corners in order around it (one corner: a single point).
ViewRegion ViewOfPolygon(const std::vector<std::array<double, 2>>& corners, const std::string& label,
                         const std::string& detail);

}  // namespace quorvel_cli
