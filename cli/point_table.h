#pragma once
// The table of points a user has: one point per line, the coordinates
// separated by commas (CSV) or by whitespace, with an optional header row
// that names the columns.
#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace quorvel_cli {

struct PointTable {
    int dimension = 0;
    std::vector<float> coordinates;         // row after row, `dimension` per row
    std::vector<std::string> columnNames;   // from the header row; empty without one
    bool commaSeparated = false;

    std::size_t RowCount() const {
        return dimension > 0 ? coordinates.size() / static_cast<std::size_t>(dimension) : 0;
    }
};

// Reads a table from `in`; `sourceName` names it in messages ("-" is shown as
// "standard input"). The table is comma-separated when its first non-blank
// line holds a comma, whitespace-separated otherwise. Blank lines and lines
// starting with '#' are skipped. The first line is a header when none of its
// fields is a number. Throws CliError with the file, line, column, token and
// what was expected on the first line that does not fit.
PointTable ReadPointTable(std::istream& in, const std::string& sourceName);

// "standard input" for "-", the name itself otherwise.
std::string DisplayName(const std::string& sourceName);

}  // namespace quorvel_cli
