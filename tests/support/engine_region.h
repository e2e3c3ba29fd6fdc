#pragma once
#include <vector>
#include "quorvel/point.h"
#include "engine/setup/process_ag.h"
#include "support/data_file.h"
#include "support/region.h"

namespace qtest {

// The library's points for a list of coordinate rows.
std::vector<Point> ToLibraryPoints(const PointList& points);
// The coordinate rows of the library's points.
PointList FromLibraryPoints(const std::vector<Point>& points);

// The order of an engine's (sorted) points that puts the engine's copy of
// positioned[p] at position p.
std::vector<int> OrderPlacing(const ProcessAg& engine, const PointList& positioned);

// Runs the library's engine in memory on a data set, without touching
// process-wide state: the walk, then the vertex routine of the dimension
// (the three-dimensional one for d = 3), and reads back the facets, their
// vertices and the engine's outcome.
Region ComputeRegionInMemory(const DataSet& data);

}  // namespace qtest
