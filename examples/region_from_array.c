/* Computes the trimmed region of six points in the plane held in an array,
 * prints its facets and releases it. */
#include <stdio.h>
#include "quorvel/quorvel_region.h"

int main(void) {
    const float points[] = {2.2f, 0.4f, 0.1f, 0.3f, 1.3f, 2.9f, -0.7f, 1.6f, 0.9f, -1.1f, 3.0f, 2.1f};
    QuorvelRegion* region = NULL;
    const int outcome = QuorvelComputeRegion(points, 6, 2, "zonoid", 0.4f, NULL, 0, NULL, NULL, 0, &region);
    if (region == NULL) {
        fprintf(stderr, "%s\n", QuorvelOutcomeMessage(outcome));
        return 1;
    }
    const size_t facets = QuorvelRegionFacetCount(region);
    printf("%zu facets\n", facets);
    for (size_t i = 0; i < facets; ++i) {
        const float* u = QuorvelRegionNormals(region) + 2 * i;
        const float* v = QuorvelRegionFacetVertices(region, i);
        printf("normal %g %g constant %g vertices", u[0], u[1], QuorvelRegionConstants(region)[i]);
        for (size_t k = 0; k < QuorvelRegionFacetVertexCount(region, i); ++k) printf(" %g %g", v[2 * k], v[2 * k + 1]);
        printf("\n");
    }
    QuorvelReleaseRegion(region);
    return 0;
}
