#include "region_tables.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <nlohmann/json.hpp>
#include "exit_status.h"
#include "input_files.h"
#include "quorvel/staged_files.h"
#include "notions.h"
#include "number_text.h"

namespace quorvel_cli {

namespace {

// The shortest text that reads back as the same double.
std::string DoubleText(double value) {
    // The shortest form of a double takes at most 24 characters, so the buffer has ample room.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("NaN");
}

// A CSV field: quoted when it holds a separator, a quote or a line break.
std::string CsvField(const std::string& text) {
    // Column names come from the user's table and may contain anything. The name a"b is written as
    // "a""b", with the inner quote doubled.
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::vector<std::string> CoordinateNames(const RegionTableInfo& info, int dimension) {
    // The names are used only if there is one per coordinate. Otherwise three dimensions get x1,
    // x2, x3, so the header always matches the number of values in a row.
    if (static_cast<int>(info.columnNames.size()) == dimension) return info.columnNames;
    std::vector<std::string> names;
    for (int k = 1; k <= dimension; ++k) names.push_back("x" + std::to_string(k));
    return names;
}

std::string AlphaText(const RegionTableInfo& info) {
    // The alpha held for such a notion had no part in the region, so writing it as a number would
    // mislead.
    return UsesWeightFile(info.notion) ? std::string("NA") : ShortestText(info.alpha);
}

// The facet table: facet, normal_<column>..., offset (normal . x + offset <= 0
// inside), after a first column `alpha` when `withAlpha`.
void StreamFacetCsv(const quorvel::Region& region, const RegionTableInfo& info, bool withAlpha, bool withHeader,
                    std::ostream& out) {
    const auto d = static_cast<std::size_t>(region.dimension);
    if (withHeader) {
        if (withAlpha) out << "alpha,";
        out << "facet";
        for (const std::string& name : CoordinateNames(info, region.dimension)) out << "," << CsvField("normal_" + name);
        out << ",offset\n";
    }
    const std::string alpha = withAlpha ? AlphaText(info) + "," : std::string();
    for (std::size_t i = 0; i < region.FacetCount(); ++i) {
        out << alpha << i + 1;
        for (std::size_t k = 0; k < d; ++k) out << "," << ShortestText(region.normals[i * d + k]);
        out << "," << ShortestText(region.constants[i]) << "\n";
    }
}

void WriteCsv(const quorvel::Region& region, const quorvel::DistinctVertexTable& distinct,
              const quorvel::RegionMeasures& measures, const RegionTableInfo& info, const std::string& directory,
              quorvel::detail::StagedFiles& staged) {
    const auto d = static_cast<std::size_t>(region.dimension);
    const std::vector<std::string> names = CoordinateNames(info, region.dimension);

    StageStreamedFile(staged, JoinPath(directory, "region_facets.csv"), "facet table",
                      [&](std::ostream& out) { StreamFacetCsv(region, info, false, true, out); });
    StageStreamedFile(staged, JoinPath(directory, "region_vertices.csv"), "vertex table", [&](std::ostream& out) {
        out << "vertex";
        for (const std::string& name : names) out << "," << CsvField(name);
        out << "\n";
        for (std::size_t v = 0; v < distinct.Count(); ++v) {
            out << v + 1;
            for (std::size_t k = 0; k < d; ++k) out << "," << ShortestText(distinct.coordinates[v * d + k]);
            out << "\n";
        }
    });
    StageStreamedFile(staged, JoinPath(directory, "region_facet_vertices.csv"), "facet-vertex table", [&](std::ostream& out) {
        out << "facet,corner,vertex\n";
        for (std::size_t i = 0; i < region.FacetCount(); ++i) {
            for (std::size_t e = region.vertexStarts[i]; e < region.vertexStarts[i + 1]; ++e) {
                out << i + 1 << "," << e - region.vertexStarts[i] + 1 << "," << distinct.entryIndex[e] + 1 << "\n";
            }
        }
    });
    StageStreamedFile(staged, JoinPath(directory, "region_measures.csv"), "measures table", [&](std::ostream& out) {
        out << "notion,alpha,facets,vertices,vertex_entries,volume,surface";
        for (const std::string& name : names) out << "," << CsvField("barycenter_" + name);
        out << "\n"
            << CsvField(info.notion) << "," << AlphaText(info) << "," << region.FacetCount() << ","
            << distinct.Count() << "," << region.VertexCount() << "," << DoubleText(measures.volume) << ","
            << DoubleText(measures.surface);
        for (std::size_t k = 0; k < d; ++k) {
            out << "," << (k < measures.barycenter.size() ? DoubleText(measures.barycenter[k]) : std::string("NA"));
        }
        out << "\n";
    });
}

// A float as a JSON number: the shortest decimal that reads back as it.
std::string JsonFloat(float value) { return std::isfinite(value) ? ShortestText(value) : std::string("null"); }
std::string JsonDouble(double value) { return std::isfinite(value) ? DoubleText(value) : std::string("null"); }
// Names as JSON: bytes that are not UTF-8 replaced, never an exception.
std::string JsonNames(const nlohmann::json& names) {
    return names.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The region document, written as it goes: one line per vertex and per
// facet, so that its memory does not grow with the region.
void StreamJson(const quorvel::Region& region, const quorvel::DistinctVertexTable& distinct,
                const quorvel::RegionMeasures& measures, const RegionTableInfo& info, std::ostream& out) {
    const auto d = static_cast<std::size_t>(region.dimension);
    out << "{\n \"notion\": " << JsonNames(info.notion) << ",\n \"alpha\": "
        << (UsesWeightFile(info.notion) ? std::string("null") : JsonFloat(info.alpha)) << ",\n \"dimension\": "
        << region.dimension << ",\n \"columns\": " << JsonNames(CoordinateNames(info, region.dimension))
        << ",\n \"volume\": " << JsonDouble(measures.volume) << ",\n \"surface\": " << JsonDouble(measures.surface)
        << ",\n \"barycenter\": [";
    for (std::size_t k = 0; k < measures.barycenter.size(); ++k) {
        out << (k == 0 ? "" : ", ") << JsonDouble(measures.barycenter[k]);
    }
    out << "],\n \"vertex_entries\": " << region.VertexCount() << ",\n \"vertices\": [";
    for (std::size_t v = 0; v < distinct.Count(); ++v) {
        out << (v == 0 ? "\n  [" : ",\n  [");
        for (std::size_t k = 0; k < d; ++k) out << (k == 0 ? "" : ", ") << JsonFloat(distinct.coordinates[v * d + k]);
        out << "]";
    }
    out << (distinct.Count() == 0 ? "" : "\n ") << "],\n \"facets\": [";
    for (std::size_t i = 0; i < region.FacetCount(); ++i) {
        out << (i == 0 ? "\n  " : ",\n  ") << "{\"normal\": [";
        for (std::size_t k = 0; k < d; ++k) out << (k == 0 ? "" : ", ") << JsonFloat(region.normals[i * d + k]);
        out << "], \"offset\": " << JsonFloat(region.constants[i]) << ", \"vertices\": [";
        for (std::size_t e = region.vertexStarts[i]; e < region.vertexStarts[i + 1]; ++e) {
            out << (e == region.vertexStarts[i] ? "" : ", ") << distinct.entryIndex[e] + 1;
        }
        out << "]}";
    }
    out << (region.FacetCount() == 0 ? "" : "\n ") << "]\n}\n";
}

void WriteJson(const quorvel::Region& region, const quorvel::DistinctVertexTable& distinct,
               const quorvel::RegionMeasures& measures, const RegionTableInfo& info, const std::string& directory,
               quorvel::detail::StagedFiles& staged) {
    StageStreamedFile(staged, JoinPath(directory, "region.json"), "region document",
                      [&](std::ostream& out) { StreamJson(region, distinct, measures, info, out); });
}

}  // namespace

TableFormat ParseTableFormat(const std::string& text) {
    if (text == "csv") return TableFormat::kCsv;
    if (text == "json") return TableFormat::kJson;
    throw CliError(kExitUsage, "--format \"" + text + "\": expected csv or json");
}

std::vector<std::string> RegionTableNames(TableFormat format) {
    // These names must match those that WriteCsv and WriteJson use, because the command reports
    // them as the files written.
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

namespace quorvel_cli {

void WriteRegionTablesTo(const quorvel::Region& region, const quorvel::DistinctVertexTable& distinct,
                         const quorvel::RegionMeasures& measures, const RegionTableInfo& info, TableFormat format,
                         bool first, bool withAlpha, std::ostream& out) {
    if (format == TableFormat::kCsv) StreamFacetCsv(region, info, withAlpha, first, out);
    if (format == TableFormat::kJson) StreamJson(region, distinct, measures, info, out);
}

}  // namespace quorvel_cli
