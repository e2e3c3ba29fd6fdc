/*
 * Writes point membership as CSV text, one row per point. Each column must hold at least
 * pointCount flags, since they are indexed without a check.
 */
#include "contains_table.h"

namespace quorvel_cli {

std::string ContainsCsv(std::size_t pointCount, const std::vector<ContainsColumn>& columns) {
    std::string csv = "point";
    for (const ContainsColumn& column : columns) csv += "," + column.header;
    csv += "\n";
    for (std::size_t i = 0; i < pointCount; ++i) {
        csv += std::to_string(i + 1);
        for (const ContainsColumn& column : columns) csv += column.inside[i] != 0 ? ",1" : ",0";
        csv += "\n";
    }
    return csv;
}

}  // namespace quorvel_cli
