// Zonoid depths equal those of R's ddalpha (depth.zonoid) to 1e-9 on the
// real tables. On a cloud ddalpha's simplex stops short on some rows (1e-8
// below a depth whose lambda certifies it): there it never exceeds the
// certified upper bound. Skipped where R or ddalpha is not installed
// (scripts/install-r-deps.sh installs it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>
#include "depth_fixture.h"
#include "support/temp_dir.h"
#include "support/tied_region_run.h"

namespace {

bool HaveDdalpha() {
    return std::system("Rscript -e 'quit(status = !requireNamespace(\"ddalpha\", quietly = TRUE))' >/dev/null 2>&1") ==
           0;
}

void WriteRows(const std::string& path, const std::vector<float>& rows, int d) {
    std::ofstream out(path);
    // 17 digits of the float widened to double: R reads back the very float.
    out << std::setprecision(17);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out << static_cast<double>(rows[i]) << ((i + 1) % d == 0 ? "\n" : " ");
    }
}

// ddalpha's zonoid depth of every data point in the data.
std::vector<double> DdalphaDepths(const std::vector<float>& data, int d) {
    qtest::TempDir dir;
    WriteRows(dir.Prefix() + "data.txt", data, d);
    const std::string command = "Rscript -e 'suppressMessages(library(ddalpha)); x <- as.matrix(read.table(\"" +
                                dir.Prefix() + "data.txt\")); write(sprintf(\"%.17g\", depth.zonoid(x, x)), \"" +
                                dir.Prefix() + "depth.txt\")' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(dir.Prefix() + "depth.txt");
    std::vector<double> depths;
    double v = 0.0;
    while (in >> v) depths.push_back(v);
    return depths;
}

TEST(DepthDdalpha, ZonoidDepthsAgree) {
    if (!HaveDdalpha()) GTEST_SKIP() << "R's ddalpha is not installed";
    struct Table {
        const char* file;
        std::vector<int> columns;
    };
    const Table tables[] = {{"trees.csv", {0, 1, 2}},
                            {"stackloss.csv", {0, 1, 2, 3}},
                            {"airquality.csv", {0, 1, 2, 3}},
                            {"rock.csv", {0, 3}},
                            {"women.csv", {0, 1}}};
    std::vector<std::pair<std::string, std::pair<int, std::vector<float>>>> sets;
    for (const Table& t : tables) {
        qtest::PointList points;
        ASSERT_TRUE(
            qtest::ReadCsvColumns(std::string(QUORVEL_SOURCE_DIR) + "/tests/data/real/" + t.file, t.columns, &points));
        sets.push_back({t.file, {static_cast<int>(t.columns.size()), depth_test::Flat(points)}});
    }
    sets.push_back({"cloud", {3, depth_test::Flat(qtest::RandomCloud(700, 150, 3))}});
    for (const auto& [name, set] : sets) {
        const bool cloud = name == "cloud";
        const auto& [d, data] = set;
        const std::vector<double> expected = DdalphaDepths(data, d);
        ASSERT_EQ(expected.size(), data.size() / d) << name;
        const quorvel::DepthResult r = depth_test::DepthOf(data, data, d, "zonoid");
        ASSERT_EQ(r.outcome, QUORVEL_OK) << name << ": " << r.message;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(r.values[i], expected[i], cloud ? 1e-7 : 1e-9) << name << ", row " << i + 1;
            EXPECT_LE(expected[i], r.upper[i] + 1e-12) << name << ", row " << i + 1;
        }
    }
}

}  // namespace
