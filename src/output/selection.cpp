/*
 * Joins output paths and decides from the signs of a normal's leading coordinates which facets are
 * written. Both predicates share the two sign tests and differ only in their answer to other
 * flags.
 */
#include "output/selection.h"

#include <algorithm>
#include <cstddef>

namespace quorvel_output {

namespace {

// The first three coordinates of a normal, or as many as it has.
std::size_t JudgedCoordinates(const Vector& normal) {
    const std::size_t held = normal.coordinates.size();
    // A negative dimension counts as 0, since the cast would wrap it to a huge number. The minimum
    // below keeps indexing in range: dimension 3 with two coordinates held gives 2.
    const std::size_t declared = normal.dimension > 0 ? static_cast<std::size_t>(normal.dimension) : 0;
    return std::min<std::size_t>({3, held, declared});
}

bool NoneNegative(const Vector& normal) {
    const std::size_t count = JudgedCoordinates(normal);
    for (std::size_t j = 0; j < count; ++j) {
        // Zeros pass both tests, so (0, 0, 1) fits flag 1 only, (0, 0, 0) fits both flags and (1,
        // -1, 0) neither.
        if (0.0f > normal.coordinates[j]) return false;
    }
    return true;
}

bool NonePositive(const Vector& normal) {
    const std::size_t count = JudgedCoordinates(normal);
    for (std::size_t j = 0; j < count; ++j) {
        if (normal.coordinates[j] > 0.0f) return false;
    }
    return true;
}

}  // namespace

std::string JoinPath(const char* dirPath, const char* fileName) {
    std::string path = dirPath != nullptr ? dirPath : "";
    path += fileName;
    return path;
}

bool SelectedForBounds(const Vector& normal, int flag) {
    if (flag == 1) return NoneNegative(normal);
    if (flag == -1) return NonePositive(normal);
    return false;
}

bool AdmittedToScene(const Vector& normal, int flag) {
    if (flag == 1) return NoneNegative(normal);
    if (flag == -1) return NonePositive(normal);
    return true;
}

}  // namespace quorvel_output
