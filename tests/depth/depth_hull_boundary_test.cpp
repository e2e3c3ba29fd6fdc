// Rows of the real tables on the boundary of their hull (by qhull's facets)
// have ECH* and geometrical depth 0, for every weight of these notions above
// alpha 0 is positive, so that their regions lie inside the hull's
// interior; rows well inside have a positive depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include "depth_fixture.h"
#include "support/convex_hull.h"
#include "support/tied_region_run.h"

namespace {

TEST(DepthHullBoundary, RowsOnTheHullOfRealTablesHaveDepthZero) {
    struct Table {
        const char* file;
        std::vector<int> columns;
    };
    const Table tables[] = {{"women.csv", {0, 1}}, {"rock.csv", {2, 3}}, {"stackloss.csv", {0, 1, 2}}};
    for (const Table& t : tables) {
        qtest::PointList points;
        ASSERT_TRUE(
            qtest::ReadCsvColumns(std::string(QUORVEL_SOURCE_DIR) + "/tests/data/real/" + t.file, t.columns, &points));
        const int d = static_cast<int>(t.columns.size());
        std::vector<qtest::Coordinates> rows;
        for (const auto& p : points) rows.emplace_back(p.begin(), p.end());
        const qtest::HullResult hull = qtest::ConvexHull(rows, d, 1e-9);
        ASSERT_TRUE(hull.ok) << hull.error;
        const std::vector<float> data = depth_test::Flat(points);
        for (const char* notion : {"ECH*", "geometrical"}) {
            const quorvel::DepthResult r = depth_test::DepthOf(data, data, d, notion);
            ASSERT_EQ(r.outcome, QUORVEL_OK) << t.file << " " << notion << ": " << r.message;
            int onHull = 0;
            int inside = 0;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                double slack = -1e300;
                for (const qtest::Hyperplane& f : hull.facets) {
                    double v = f.offset;
                    for (int j = 0; j < d; ++j) v += f.normal[static_cast<std::size_t>(j)] * rows[i][j];
                    slack = std::max(slack, v);
                }
                if (std::fabs(slack) < 1e-9) {
                    ++onHull;
                    EXPECT_EQ(r.values[i], 0.0) << t.file << " " << notion << ", row " << i + 1;
                    EXPECT_EQ(r.upper[i], 0.0) << t.file << " " << notion << ", row " << i + 1;
                } else if (slack < -1e-6) {
                    ++inside;
                    EXPECT_GT(r.values[i], 0.0) << t.file << " " << notion << ", row " << i + 1;
                }
            }
            EXPECT_GT(onHull, 2) << t.file;
            EXPECT_GT(inside, 0) << t.file;
        }
    }
}

}  // namespace
