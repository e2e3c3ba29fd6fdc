#pragma once
// The edges of a trimmed region in the plane, in the order of their normals'
// angles, by a sweep of the direction once round.
//
// The weights split the positions of an order into weight groups: runs of
// equal weight, each starting where the weight increases. For a direction
// u, the points sorted by their projection on u fill the groups from the
// lowest up, and the region's point farthest along u depends only on which
// points each group holds. It changes exactly where the highest point of a
// group and the lowest of the next cross: that crossing is an edge of the
// region, with normal u, and the two points change groups. The sweep keeps
// the highest and lowest point of every group (KineticExtreme) and the next
// crossing of each pair of neighbouring groups in one queue, so that each
// edge costs a few changes of logarithmic cost.
//
// Every comparison is made in double precision with a margin; one too close
// to call, points that coincide, or weights that decrease make the sweep
// give up (Declined) rather than guess.
#include <string>
#include <vector>

namespace plane {

struct PlaneEdge {
    double angle;   // of the edge's outward normal (cos, sin)
    int lower;      // the point that leaves the lower group, in the sweep's sense
    int upper;      // the point that leaves the upper group
    int boundary;   // the lower group's index
};

enum class SweepOutcome { Complete, Declined };

struct SweepResult {
    SweepOutcome outcome = SweepOutcome::Declined;
    std::vector<PlaneEdge> edges;  // by ascending angle from the start angle
    std::string why;               // when declined
};

// The weight groups of non-decreasing weights, as the sizes of their runs;
// empty when a weight decreases or is not a number.
std::vector<int> WeightGroupSizes(const std::vector<float>& weights);

// The edges met while the direction turns from `start` (an angle) through
// one full turn, for the n points `xy` (row after row, two coordinates) and
// groups of the given sizes (summing to n).
SweepResult SweepPlane(const double* xy, int n, const std::vector<int>& groupSizes, double start);

}  // namespace plane
