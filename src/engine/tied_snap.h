#pragma once
#include <vector>

// Spans of difference vectors in double precision.

// The rank of `rows` (row after row, `dimension` coordinates each) with
// residuals of at most `tolerance` counting as zero, by Gram-Schmidt that
// takes the longest remaining row first; the orthonormal basis it found goes
// to `basis`.
int RankOf(const std::vector<double>& rows, int dimension, double tolerance, std::vector<double>& basis);

// A unit vector orthogonal to the orthonormal rows of `basis`; false when
// they span the space.
bool OrthogonalUnit(const std::vector<double>& basis, int dimension, std::vector<double>& out);

// The unit normal of the hyperplane spanned by `rows` (their rank must be
// dimension - 1 at `tolerance`), on the side of `orientation`; false when
// their rank is lower (a face of no (d-1)-volume).
bool SnappedNormal(const std::vector<double>& rows, int dimension, double tolerance,
                   const std::vector<double>& orientation, std::vector<double>& normal);
