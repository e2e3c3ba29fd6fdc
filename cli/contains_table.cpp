#include "contains_table.h"

namespace quorvel_cli {

std::string ContainsCsv(std::size_t pointCount, const std::vector<ContainsColumn>& columns,
                        const std::vector<std::size_t>& skippedRows) {
    std::string csv = "point";
    for (const ContainsColumn& column : columns) csv += "," + column.header;
    csv += "\n";
    std::size_t skipped = 0;
    for (std::size_t row = 0, i = 0; i < pointCount || skipped < skippedRows.size(); ++row) {
        csv += std::to_string(row + 1);
        if (skipped < skippedRows.size() && skippedRows[skipped] == row) {
            ++skipped;
            for (std::size_t k = 0; k < columns.size(); ++k) csv += ",NA";
        } else {
            for (const ContainsColumn& column : columns) csv += column.inside[i] != 0 ? ",1" : ",0";
            ++i;
        }
        csv += "\n";
    }
    return csv;
}

}  // namespace quorvel_cli
