#pragma once
// A picture of two-dimensional data and its nested trimmed regions, as SVG.
#include <string>
#include <vector>
#include "plane_polygon.h"

namespace quorvel_cli {

struct PlotRegion {
    std::string label;                // "alpha = 0.25"
    std::string detail;               // shown on hover and in the legend ("12 facets")
    std::vector<PlanePoint> corners;  // in order around the region; one corner for a single point
};

struct Plot {
    std::string title;
    std::string xName = "x1";
    std::string yName = "x2";
    std::vector<PlanePoint> points;
    std::vector<PlotRegion> regions;
};

// The SVG document: the data points, every region as a filled polygon (the
// larger ones below the smaller ones) labelled with its alpha, axes with
// ticks and a legend. One <polygon class="region"> per region with corners.
std::string RenderSvg(const Plot& plot);

}  // namespace quorvel_cli
