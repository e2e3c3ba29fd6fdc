#pragma once
#include <vector>
#include "geometry/extreme_point.h"
#include "geometry/kface.h"
#include "quorvel/point.h"
#include "quorvel/vector.h"
#include "quorvel/export.h"

// A face of full dimension d-1: a kFace whose normal is fixed, with the
// constant term of its hyperplane (normal . x + absoluteMember = 0) and its vertices.
class QUORVEL_API Facet {
public:
    int dimension = 0;
    int removedDofCount = 0;
    Vector normal;
    std::vector<int> groupStarts;
    std::vector<int> groupSizes;
    std::vector<int> order;
    std::vector<ExtremePoint> vertices;
    bool polygonal = false;
    bool visited = false;
    float absoluteMember = 0.0f;

    explicit Facet(kFace face);
    Facet(const Facet&) = default;
    Facet(Facet&&) noexcept = default;
    Facet& operator=(const Facet&) = default;
    Facet& operator=(Facet&&) noexcept = default;
    ~Facet();

    // Sets absoluteMember so that the hyperplane passes through p.
    void CalculateAbsoluteMemberH(const Point& p);
};
