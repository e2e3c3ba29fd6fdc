// --format csv|json: the tables hold the library's own values, bit for bit
// in single precision (coordinates) and double (measures).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include "cli_harness.h"
#include "point_table.h"
#include "quorvel/region.h"
#include "quorvel/region_measures.h"

namespace cli_test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A CSV file of plain fields: its header and its rows.
Rows ReadCsv(const std::string& text, std::vector<std::string>* header) {
    Rows rows;
    std::istringstream in(text);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        // Splits at every comma without regard to quotes, which is enough for numbers and plain
        // names. An empty field after a final comma is not counted: "1,2," gives two fields.
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, ',')) fields.push_back(field);
        if (first) {
            *header = fields;
            first = false;
        } else {
            rows.push_back(fields);
        }
    }
    return rows;
}

// Comparing bits instead of values tells -0 from 0. memcpy is the well-defined way to get at the
// bytes of a float.
std::uint32_t Bits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The float a text reads as, as its bits.
std::uint32_t FloatBits(const std::string& text) { return Bits(std::strtof(text.c_str(), nullptr)); }

// One region with the two results derived from it, the reference for both formats.
struct Expected {
    quorvel::Region region;
    quorvel::DistinctVertexTable distinct;
    quorvel::RegionMeasures measures;
};

// The region as the library computes it from the points the command reads.
Expected Library(const std::string& text, const char* notion, float alpha) {
    std::istringstream in(text);
    // Uses the command's own reader, so both sides start from identical floats and a difference
    // can only come from later steps.
    const quorvel_cli::PointTable table = quorvel_cli::ReadPointTable(in, "p");
    Expected e;
    e.region = quorvel::ComputeRegion(table.coordinates.data(), static_cast<int>(table.RowCount()), table.dimension,
                                      notion, alpha);
    // This call and the next read e.region, so they must follow its computation.
    e.distinct = quorvel::DistinctVertices(e.region);
    e.measures = quorvel::MeasureRegion(e.region);
    return e;
}

struct FormatCase {
    const char* name;
    std::string points;
    const char* notion;
    float alpha;
};

// One case each in two, three and four dimensions, with differing notions and headers, so that
// column counts and index arithmetic that depend on d are checked at more than one value.
const FormatCase kCases[] = {
    {"plane", "x,y\n0.3,0.1\n4.2,0.5\n0.7,3.1\n1.9,1.3\n3.3,2.6\n-1.1,0.9\n", "zonoid", 0.4f},
    {"space", "a b c\n0.3 0.1 0.2\n4.2 0.5 -0.3\n0.7 3.1 0.4\n-0.2 0.6 2.3\n1.9 1.3 1.1\n3.3 2.6 -0.9\n2.1 -0.8 1.7\n",
     "ECH", 0.5f},
    {"four dimensions", "0 0 0 0\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n1 1 1 1\n0.5 0.2 0.7 0.1\n", "ECH*", 0.3f},
};

// Lets the CSV and the JSON test below share the same cases, each run in its own scratch
// directory.
class FormatTest : public CliTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTest, CsvHoldsTheLibrarysValues) {
    const FormatCase& c = GetParam();
    Write("p.txt", c.points);
    const Invocation result = Run({"region", "p.txt", "--notion", c.notion, "--alpha", std::to_string(c.alpha), "--out",
                                   "o", "--format", "csv", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Expected e = Library(c.points, c.notion, std::stof(std::to_string(c.alpha)));
    ASSERT_TRUE(e.region.Computed());
    const auto d = static_cast<std::size_t>(e.region.dimension);
    const nlohmann::json summary = nlohmann::json::parse(result.out);
    EXPECT_EQ(summary["regions"][0]["distinct_vertices"].get<std::size_t>(), e.distinct.Count());

    std::vector<std::string> header;
    const Rows facets = ReadCsv(Read("o/region_facets.csv"), &header);
    ASSERT_EQ(header.size(), d + 2);
    EXPECT_EQ(header.front(), "facet");
    EXPECT_EQ(header.back(), "offset");
    ASSERT_EQ(facets.size(), e.region.FacetCount());
    for (std::size_t i = 0; i < facets.size(); ++i) {
        ASSERT_EQ(facets[i].size(), d + 2);
        EXPECT_EQ(facets[i][0], std::to_string(i + 1));
        for (std::size_t k = 0; k < d; ++k) EXPECT_EQ(FloatBits(facets[i][1 + k]), Bits(e.region.normals[i * d + k]));
        EXPECT_EQ(FloatBits(facets[i][d + 1]), Bits(e.region.constants[i]));
    }

    const Rows vertices = ReadCsv(Read("o/region_vertices.csv"), &header);
    ASSERT_EQ(vertices.size(), e.distinct.Count());
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        for (std::size_t k = 0; k < d; ++k) {
            EXPECT_EQ(FloatBits(vertices[v][1 + k]), Bits(e.distinct.coordinates[v * d + k]));
        }
    }

    // Each facet's corners, in order, name the distinct vertices of its
    // entries; and every corner lies on its facet's hyperplane.
    const Rows corners = ReadCsv(Read("o/region_facet_vertices.csv"), &header);
    EXPECT_EQ(header, (std::vector<std::string>{"facet", "corner", "vertex"}));
    ASSERT_EQ(corners.size(), e.region.VertexCount());
    for (std::size_t entry = 0; entry < corners.size(); ++entry) {
        const std::size_t facet = std::stoul(corners[entry][0]) - 1;
        const std::size_t vertex = std::stoul(corners[entry][2]) - 1;
        ASSERT_LT(facet, e.region.FacetCount());
        ASSERT_LT(vertex, e.distinct.Count());
        EXPECT_EQ(std::stoul(corners[entry][1]), entry - e.region.vertexStarts[facet] + 1);
        EXPECT_EQ(vertex, e.distinct.entryIndex[entry]);
        double level = e.region.constants[facet];
        for (std::size_t k = 0; k < d; ++k) {
            level += static_cast<double>(e.region.normals[facet * d + k]) *
                     std::strtod(vertices[vertex][1 + k].c_str(), nullptr);
        }
        EXPECT_LT(std::fabs(level), 1e-5) << "corner " << entry << " off its facet";
    }

    const Rows measures = ReadCsv(Read("o/region_measures.csv"), &header);
    ASSERT_EQ(measures.size(), 1u);
    ASSERT_EQ(header.size(), 7 + d);
    EXPECT_EQ(measures[0][0], c.notion);
    EXPECT_EQ(std::stoul(measures[0][3]), e.distinct.Count());
    EXPECT_EQ(std::stoul(measures[0][4]), e.region.VertexCount());
    EXPECT_EQ(std::strtod(measures[0][5].c_str(), nullptr), e.measures.volume);
    EXPECT_EQ(std::strtod(measures[0][6].c_str(), nullptr), e.measures.surface);
    EXPECT_GT(e.measures.volume, 0.0);
    for (std::size_t k = 0; k < d; ++k)
        EXPECT_EQ(std::strtod(measures[0][7 + k].c_str(), nullptr), e.measures.barycenter[k]);
}

TEST_P(FormatTest, JsonHoldsTheLibrarysValues) {
    const FormatCase& c = GetParam();
    Write("p.txt", c.points);
    const Invocation result = Run({"region", "p.txt", "--notion", c.notion, "--alpha", std::to_string(c.alpha), "--out",
                                   "o", "--format", "json", "-q"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Expected e = Library(c.points, c.notion, std::stof(std::to_string(c.alpha)));
    const auto d = static_cast<std::size_t>(e.region.dimension);
    const nlohmann::json document = nlohmann::json::parse(Read("o/region.json"));
    EXPECT_EQ(document["dimension"], e.region.dimension);
    EXPECT_EQ(document["volume"].get<double>(), e.measures.volume);
    EXPECT_EQ(document["surface"].get<double>(), e.measures.surface);
    EXPECT_EQ(document["barycenter"].get<std::vector<double>>(), e.measures.barycenter);
    ASSERT_EQ(document["vertices"].size(), e.distinct.Count());
    for (std::size_t v = 0; v < e.distinct.Count(); ++v) {
        for (std::size_t k = 0; k < d; ++k) {
            EXPECT_EQ(Bits(document["vertices"][v][k].get<float>()), Bits(e.distinct.coordinates[v * d + k]));
        }
    }
    ASSERT_EQ(document["facets"].size(), e.region.FacetCount());
    for (std::size_t i = 0; i < e.region.FacetCount(); ++i) {
        const auto& facet = document["facets"][i];
        for (std::size_t k = 0; k < d; ++k)
            EXPECT_EQ(Bits(facet["normal"][k].get<float>()), Bits(e.region.normals[i * d + k]));
        EXPECT_EQ(Bits(facet["offset"].get<float>()), Bits(e.region.constants[i]));
        std::vector<std::size_t> expected;
        for (std::size_t entry = e.region.vertexStarts[i]; entry < e.region.vertexStarts[i + 1]; ++entry) {
            expected.push_back(e.distinct.entryIndex[entry] + 1);
        }
        EXPECT_EQ(facet["vertices"].get<std::vector<std::size_t>>(), expected);
    }
}

// GoogleTest does not accept spaces in a test name, so "four dimensions" becomes four_dimensions.
INSTANTIATE_TEST_SUITE_P(Regions, FormatTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) ch = ch == ' ' ? '_' : ch;
    return name;
});

TEST_F(CliTest, FormatChecked) {
    // Three points that span the plane are enough for a region, so the format is the only thing
    // left to refuse.
    Write("p.csv", "0,0\n1,0\n0,1\n");
    const Invocation result = Run({"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--format", "xlsx"});
    // The status the invocation table uses for usage errors.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("--format"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace cli_test
