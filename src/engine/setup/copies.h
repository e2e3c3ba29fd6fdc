#pragma once
#include <vector>
#include "quorvel/point.h"

// Repeated rows: for each point, the index of its first copy (the smallest
// index of a point with equal coordinates; its own
// index for a point given once). A point listed m times takes m consecutive
// positions in every order that sorts the points along a direction, so its
// copies act as one point whose weight is the sum of those positions'.
std::vector<int> FirstCopies(const std::vector<Point>& points);

// Whether some row is given more than once (data with a non-finite
// coordinate count as without: they are refused before any walk).
bool HasRepeatedRows(const std::vector<Point>& points);
