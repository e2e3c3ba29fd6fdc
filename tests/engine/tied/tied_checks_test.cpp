// The closure check of the tied method: the facets of a polytope, weighted
// by their (d-1)-volumes, sum to zero along their normals; a facet missing
// shows. The unit cube in d = 2, 3 and 4 (volumes from the corners for
// d <= 3, given for d = 4).
#include <gtest/gtest.h>

#include <vector>

#include "engine/tied/tied_checks.h"

namespace {

// The 2d facets of the unit cube [0, 1]^d: normal -e_k at x_k = 0 and +e_k
// at x_k = 1, with their corners (d <= 3, counter-clockwise seen from
// outside) or their volume 1.
std::vector<TiedFacet> UnitCubeFacets(int d) {
    std::vector<TiedFacet> facets;
    for (int k = 0; k < d; ++k) {
        for (int side = 0; side < 2; ++side) {
            TiedFacet f;
            f.normal.assign(static_cast<std::size_t>(d), 0.0);
            f.normal[k] = side == 0 ? -1.0 : 1.0;
            f.level = side == 0 ? 0.0 : 1.0;
            f.volume = 1.0;
            if (d == 2) {
                const int other = 1 - k;
                for (int end = 0; end < 2; ++end) {
                    std::vector<double> corner(2);
                    corner[k] = side;
                    corner[other] = end;
                    f.corners.insert(f.corners.end(), corner.begin(), corner.end());
                }
            } else if (d == 3) {
                const int a = (k + 1) % 3;
                const int b = (k + 2) % 3;
                // (a, b) runs counter-clockwise seen from +e_k; reversed for -e_k.
                const double square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (int i = 0; i < 4; ++i) {
                    const int j = side == 1 ? i : 3 - i;
                    std::vector<double> corner(3);
                    corner[k] = side;
                    corner[a] = square[j][0];
                    corner[b] = square[j][1];
                    f.corners.insert(f.corners.end(), corner.begin(), corner.end());
                }
            }
            facets.push_back(f);
        }
    }
    return facets;
}

TEST(TiedChecks, TheUnitCubeClosesAndAMissingFacetShows) {
    for (int d = 2; d <= 4; ++d) {
        std::vector<TiedFacet> facets = UnitCubeFacets(d);
        EXPECT_TRUE(Closed(facets, d, 1e-9)) << d;
        facets.pop_back();
        EXPECT_FALSE(Closed(facets, d, 1e-9)) << d;
    }
}

}  // namespace
