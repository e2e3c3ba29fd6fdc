#pragma once
#include "quorvel/point.h"
#include "quorvel/export.h"

// Holds the comparator that orders points by their projection on `stat_direction`.
class QUORVEL_API Permutation {
public:
    // True when b projects strictly higher than a on `stat_direction`.
    static bool StaticPointOrder(Point a, Point b);
};
