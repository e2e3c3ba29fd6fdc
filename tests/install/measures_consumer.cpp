// Computes the region of the unit square's corners through the installed C++
// interface and prints its volume (1).
#include <cstdio>
#include "quorvel/region.h"
#include "quorvel/region_measures.h"

int main() {
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    const quorvel::Region region = quorvel::ComputeRegion(corners, 4, 2, "zonoid", 0.25f);
    if (!region.Computed()) return 1;
    std::printf("volume %.6f\n", quorvel::MeasureRegion(region).volume);
    return 0;
}
