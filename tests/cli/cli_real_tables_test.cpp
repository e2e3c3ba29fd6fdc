// The real tables through the command line: `quorvel region` with
// --columns and --format csv on rounded, tied tables, its full-precision
// tables read back and judged by the geometric checks (facets support the
// region, none repeated, vertices on their facets, vertices reaching the
// support function in random directions, ridges shared).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/check_suite.h"
#include "support/temp_dir.h"
#include "support/tied_region_run.h"

namespace qtest {
namespace {

// The rows of a CSV file with a header, as numbers.
std::vector<std::vector<double>> CsvRows(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    std::vector<std::vector<double>> rows;
    while (std::getline(in, line)) {
        std::vector<double> row;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) row.push_back(std::stod(cell));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The region of the command's tables in `dir`: facets (index, normal,
// constant), distinct vertices (index, coordinates) and each facet's corners.
Region RegionFromTables(const std::string& dir, int d) {
    Region region;
    region.dimension = d;
    std::map<long, Coordinates> vertices;
    for (const auto& row : CsvRows(dir + "region_vertices.csv"))
        vertices[static_cast<long>(row[0])] = Coordinates(row.begin() + 1, row.end());
    for (const auto& row : CsvRows(dir + "region_facets.csv")) {
        RegionFacet f;
        f.normal.assign(row.begin() + 1, row.begin() + 1 + d);
        f.constant = row[static_cast<std::size_t>(d) + 1];
        region.facets.push_back(std::move(f));
    }
    for (const auto& row : CsvRows(dir + "region_facet_vertices.csv"))
        region.facets.at(static_cast<std::size_t>(row[0]) - 1)
            .vertices.push_back(vertices.at(static_cast<long>(row[2])));
    return region;
}

struct TableRun {
    const char* file;
    const char* columns;         // as given to --columns
    std::vector<int> zeroBased;  // the same columns for the oracle
    const char* notion;
    float alpha;
    double relative;  // the checks' tolerance in units of the data's scale
};

class CliRealTableTest : public ::testing::TestWithParam<TableRun> {};

TEST_P(CliRealTableTest, WritesTheExactRegion) {
    const TableRun& c = GetParam();
    const std::string table = std::string(QUORVEL_SOURCE_DIR) + "/tests/data/real/" + c.file;
    TempDir out;
    const std::string command = std::string("'") + QUORVEL_CLI_PATH + "' region '" + table + "' --columns '" +
                                c.columns + "' --notion '" + c.notion + "' --alpha " + std::to_string(c.alpha) +
                                " --format csv --quiet --out '" + out.Prefix() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    DataSet data;
    ASSERT_TRUE(ReadCsvColumns(table, c.zeroBased, &data.points));
    data.notion = c.notion;
    data.alpha = c.alpha;
    data.dimension = static_cast<int>(c.zeroBased.size());
    const Region region = RegionFromTables(out.Prefix(), data.dimension);
    ASSERT_FALSE(region.facets.empty());
    CheckSelection selection;
    selection.relative = c.relative;
    selection.ridgesShared = data.dimension >= 3;
    EXPECT_EQ(FailedChecks(RunRegionChecks(region, data, selection)), "");
}

const TableRun kTableRuns[] = {
    {"women.csv", "height,weight", {0, 1}, "zonoid", 0.1f, 1e-4},
    {"airquality.csv", "Ozone,Wind", {0, 2}, "ECH", 0.2f, 4e-7},
    {"rock.csv", "shape,perm", {2, 3}, "ECH*", 0.5f, 4e-7},
    {"trees.csv", "1,2,3", {0, 1, 2}, "ECH", 0.2f, 4e-7},
    {"stackloss.csv", "1,2,3", {0, 1, 2}, "geometrical", 0.9f, 1e-4},
    {"stackloss.csv", "1,2,3,4", {0, 1, 2, 3}, "zonoid", 0.3f, 1e-4},
};

std::string TableRunName(const ::testing::TestParamInfo<TableRun>& info) {
    std::string name = info.param.file;
    name = name.substr(0, name.find('.')) + "_" + std::to_string(info.param.zeroBased.size()) + "d_";
    for (const char* c = info.param.notion; *c; ++c) name += *c == '*' ? std::string("star") : std::string(1, *c);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Tables, CliRealTableTest, ::testing::ValuesIn(kTableRuns), TableRunName);

}  // namespace
}  // namespace qtest
