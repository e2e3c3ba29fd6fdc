#pragma once
// `quorvel region --contains POINTS`: which points lie in which region.
#include <cstddef>
#include <string>
#include <vector>

namespace quorvel_cli {

// One column of the table: its header and a 0/1 flag per point.
struct ContainsColumn {
    std::string header;
    std::vector<unsigned char> inside;
};

// CSV: a header row "point,<column headers>", then per row of the table its
// number (1 for the first row of the file) and its flags; the rows left out
// for a missing value (`skippedRows`, ascending positions among all rows)
// keep their numbers and get NA.
std::string ContainsCsv(std::size_t pointCount, const std::vector<ContainsColumn>& columns,
                        const std::vector<std::size_t>& skippedRows = {});

}  // namespace quorvel_cli
