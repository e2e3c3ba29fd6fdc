#pragma once
// The region in full precision for the analysis that follows: as CSV tables
// that load into a data frame with one call, or as one JSON document.
#include <ostream>
#include <string>
#include <vector>
#include "quorvel/region.h"
#include "quorvel/region_measures.h"

namespace quorvel::detail {
class StagedFiles;
}

namespace quorvel_cli {

enum class TableFormat { kNone, kCsv, kJson };

// "csv" or "json"; throws a usage error for anything else.
TableFormat ParseTableFormat(const std::string& text);

// What the tables say of the region besides its facets.
struct RegionTableInfo {
    std::string notion;
    float alpha = 1.0f;                    // not written for "general"
    std::vector<std::string> columnNames;  // of the coordinates; x1, x2, ... when empty
};

// The names of the files WriteRegionTables writes for `format`.
std::vector<std::string> RegionTableNames(TableFormat format);

// Writes into `directory`, for kCsv:
//   region_facets.csv          facet, normal_<column>..., offset (normal . x + offset <= 0
//                              inside, as scipy writes halfspaces)
//   region_vertices.csv        vertex, <column>...: each distinct vertex once
//   region_facet_vertices.csv  facet, corner, vertex: each facet's corners in
//                              order (cyclic in 2D and 3D)
//   region_measures.csv        one row: notion, alpha, facets, vertices,
//                              vertex_entries, volume, surface, barycenter_<column>...
// and for kJson region.json with the same content. Facets and vertices are
// numbered from 1, in the order of the library's files. Coordinates are the
// shortest decimals that read back as the region's floats, measures the
// shortest that read back as their doubles. The files go into the command's
// staged files; throws CliError when one cannot be written.
void WriteRegionTables(const quorvel::Region& region, const quorvel::DistinctVertexTable& distinct,
                       const quorvel::RegionMeasures& measures, const RegionTableInfo& info,
                       const std::string& directory, TableFormat format, quorvel::detail::StagedFiles& staged);

// The same on a stream (`--out -`): for kCsv the facet table, its header
// only when `first`, after a column `alpha` when `withAlpha`; for kJson the
// region document.
void WriteRegionTablesTo(const quorvel::Region& region, const quorvel::DistinctVertexTable& distinct,
                         const quorvel::RegionMeasures& measures, const RegionTableInfo& info, TableFormat format,
                         bool first, bool withAlpha, std::ostream& out);

}  // namespace quorvel_cli
