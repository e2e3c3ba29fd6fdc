#include "geometry/facet.h"

#include <utility>

Facet::Facet(kFace face)
    : dimension(face.dimension),
      removedDofCount(face.removedDofCount),
      normal(std::move(face.normal)),
      groupStarts(std::move(face.groupStarts)),
      groupSizes(std::move(face.groupSizes)),
      order(std::move(face.order)) {}

Facet::~Facet() = default;

void Facet::CalculateAbsoluteMemberH(const Point& p) {
    // The facet's dimension, never more than the point holds.
    const int held = static_cast<int>(p.coordinates.size());
    const int used = dimension < held ? dimension : held;
    // The sign is flipped, not subtracted from zero: a hyperplane through the
    // origin gets -0.0.
    absoluteMember = -ScalarProductOf(normal.coordinates.data(), normal.dimension, p.coordinates.data(), used);
}
