#include "region_tables.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <sstream>
#include "exit_status.h"
#include "input_files.h"
#include "output/staged_files.h"
#include "notions.h"
#include "number_text.h"

namespace quorvel_cli {

namespace {

// The shortest text that reads back as the same double.
std::string DoubleText(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("NaN");
}

// The double nearest the float's shortest decimal: a JSON reader that parses
// it into a float gets the region's float back.
double JsonNumber(float value) { return std::stod(ShortestText(value)); }

// A CSV field: quoted when it holds a separator, a quote or a line break.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::vector<std::string> CoordinateNames(const RegionTableInfo& info, int dimension) {
    if (static_cast<int>(info.columnNames.size()) == dimension) return info.columnNames;
    std::vector<std::string> names;
    for (int k = 1; k <= dimension; ++k) names.push_back("x" + std::to_string(k));
    return names;
}

std::string AlphaText(const RegionTableInfo& info) {
    return UsesWeightFile(info.notion) ? std::string("NA") : ShortestText(info.alpha);
}

void WriteCsv(const quorvel::Region& region, const quorvel::DistinctVertexTable& distinct,
              const quorvel::RegionMeasures& measures, const RegionTableInfo& info, const std::string& directory,
              quorvel::detail::StagedFiles& staged) {
    const auto d = static_cast<std::size_t>(region.dimension);
    const std::vector<std::string> names = CoordinateNames(info, region.dimension);

    std::ostringstream facets;
    facets << "facet";
    for (const std::string& name : names) facets << "," << CsvField("normal_" + name);
    facets << ",constant\n";
    for (std::size_t i = 0; i < region.FacetCount(); ++i) {
        facets << i + 1;
        for (std::size_t k = 0; k < d; ++k) facets << "," << ShortestText(region.normals[i * d + k]);
        facets << "," << ShortestText(region.constants[i]) << "\n";
    }

    std::ostringstream vertices;
    vertices << "vertex";
    for (const std::string& name : names) vertices << "," << CsvField(name);
    vertices << "\n";
    for (std::size_t v = 0; v < distinct.Count(); ++v) {
        vertices << v + 1;
        for (std::size_t k = 0; k < d; ++k) vertices << "," << ShortestText(distinct.coordinates[v * d + k]);
        vertices << "\n";
    }

    std::ostringstream corners;
    corners << "facet,corner,vertex\n";
    for (std::size_t i = 0; i < region.FacetCount(); ++i) {
        for (std::size_t e = region.vertexStarts[i]; e < region.vertexStarts[i + 1]; ++e) {
            corners << i + 1 << "," << e - region.vertexStarts[i] + 1 << "," << distinct.entryIndex[e] + 1 << "\n";
        }
    }

    std::ostringstream summary;
    summary << "notion,alpha,facets,vertices,vertex_entries,volume,surface";
    for (const std::string& name : names) summary << "," << CsvField("barycenter_" + name);
    summary << "\n"
            << CsvField(info.notion) << "," << AlphaText(info) << "," << region.FacetCount() << "," << distinct.Count()
            << "," << region.VertexCount() << "," << DoubleText(measures.volume) << "," << DoubleText(measures.surface);
    for (std::size_t k = 0; k < d; ++k) {
        summary << "," << (k < measures.barycenter.size() ? DoubleText(measures.barycenter[k]) : std::string("NA"));
    }
    summary << "\n";

    StageTextFile(staged, JoinPath(directory, "region_facets.csv"), facets.str(), "facet table");
    StageTextFile(staged, JoinPath(directory, "region_vertices.csv"), vertices.str(), "vertex table");
    StageTextFile(staged, JoinPath(directory, "region_facet_vertices.csv"), corners.str(), "facet-vertex table");
    StageTextFile(staged, JoinPath(directory, "region_measures.csv"), summary.str(), "measures table");
}

void WriteJson(const quorvel::Region& region, const quorvel::DistinctVertexTable& distinct,
               const quorvel::RegionMeasures& measures, const RegionTableInfo& info, const std::string& directory,
              quorvel::detail::StagedFiles& staged) {
    const auto d = static_cast<std::size_t>(region.dimension);
    nlohmann::json vertices = nlohmann::json::array();
    for (std::size_t v = 0; v < distinct.Count(); ++v) {
        nlohmann::json row = nlohmann::json::array();
        for (std::size_t k = 0; k < d; ++k) row.push_back(JsonNumber(distinct.coordinates[v * d + k]));
        vertices.push_back(std::move(row));
    }
    nlohmann::json facets = nlohmann::json::array();
    for (std::size_t i = 0; i < region.FacetCount(); ++i) {
        nlohmann::json normal = nlohmann::json::array();
        for (std::size_t k = 0; k < d; ++k) normal.push_back(JsonNumber(region.normals[i * d + k]));
        nlohmann::json corners = nlohmann::json::array();
        for (std::size_t e = region.vertexStarts[i]; e < region.vertexStarts[i + 1]; ++e) {
            corners.push_back(distinct.entryIndex[e] + 1);
        }
        facets.push_back({{"normal", normal}, {"constant", JsonNumber(region.constants[i])}, {"vertices", corners}});
    }
    nlohmann::json document{
        {"notion", info.notion},
        {"alpha", UsesWeightFile(info.notion) ? nlohmann::json(nullptr) : nlohmann::json(JsonNumber(info.alpha))},
        {"dimension", region.dimension},
        {"columns", CoordinateNames(info, region.dimension)},
        {"volume", measures.volume},
        {"surface", measures.surface},
        {"barycenter", measures.barycenter},
        {"vertex_entries", region.VertexCount()},
        {"vertices", vertices},
        {"facets", facets},
    };
    StageTextFile(staged, JoinPath(directory, "region.json"), document.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", "region document");
}

}  // namespace

TableFormat ParseTableFormat(const std::string& text) {
    if (text == "csv") return TableFormat::kCsv;
    if (text == "json") return TableFormat::kJson;
    throw CliError(kExitUsage, "--format \"" + text + "\": expected csv or json");
}

std::vector<std::string> RegionTableNames(TableFormat format) {
    if (format == TableFormat::kCsv) {
        return {"region_facets.csv", "region_vertices.csv", "region_facet_vertices.csv", "region_measures.csv"};
    }
    if (format == TableFormat::kJson) return {"region.json"};
    return {};
}

void WriteRegionTables(const quorvel::Region& region, const quorvel::DistinctVertexTable& distinct,
                       const quorvel::RegionMeasures& measures, const RegionTableInfo& info,
                       const std::string& directory, TableFormat format, quorvel::detail::StagedFiles& staged) {
    if (format == TableFormat::kCsv) WriteCsv(region, distinct, measures, info, directory, staged);
    if (format == TableFormat::kJson) WriteJson(region, distinct, measures, info, directory, staged);
}

}  // namespace quorvel_cli
