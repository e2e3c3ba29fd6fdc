#pragma once
// The table of points a user has: one point per line, the coordinates
// separated by commas (CSV), semicolons, tabs or whitespace, with an optional
// header row that names the columns, and optionally a column of row labels
// and other columns that are not coordinates.
#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace quorvel_cli {

enum class Separator { kAuto, kComma, kSemicolon, kTab, kWhitespace };

// How to read a table; the defaults read a clean numeric table.
struct TableOptions {
    Separator separator = Separator::kAuto;
    char decimal = '.';                // '.' or ','
    std::vector<std::string> columns;  // names from the header or 1-based numbers; empty: every column
    bool skipMissing = false;          // drop rows with a missing value (NA, NaN, empty) in a coordinate
    // The longest line read: far beyond any table of numbers, and short of
    // what would run the memory out; a longer one is refused with its number.
    std::size_t longestLine = std::size_t{64} << 20;
};

struct PointTable {
    int dimension = 0;
    std::vector<float> coordinates;        // row after row, `dimension` per row
    std::vector<std::string> columnNames;  // of the coordinates, from the header row; empty without one
    bool commaSeparated = false;
    std::size_t skippedRows = 0;  // rows dropped for a missing value
    // The positions of the dropped rows among all the table's rows (from 0).
    std::vector<std::size_t> skippedRowIndices;
    std::vector<std::string> notes;  // what the reader left out and why

    std::size_t RowCount() const {
        return dimension > 0 ? coordinates.size() / static_cast<std::size_t>(dimension) : 0;
    }
};

// Reads a table from `in`; `sourceName` names it in messages ("-" is shown as
// "standard input"). With the automatic separator the table is
// comma-separated when its first non-blank line holds a comma (and the
// decimal mark is '.'), whitespace-separated otherwise. Blank lines and lines
// starting with '#' are skipped. The first line is a header when none of its
// fields is a number. A header with one name fewer than the rows, or whose
// first name is empty, marks the first column as row labels (as R writes
// them), left out unless --columns selects otherwise. Throws CliError with
// the file, line, column, token and what was expected on the first line that
// does not fit, and refuses input that is not text.
PointTable ReadPointTable(std::istream& in, const std::string& sourceName, const TableOptions& options = {});

// Reads the --sep argument: ",", ";", "tab" (or a tab), "whitespace" (or " ").
// Throws a usage error for anything else.
Separator ParseSeparator(const std::string& text);

// The options that --sep (empty: automatic), --decimal, --columns and --na
// (refuse or skip) ask for; throws a usage error for a decimal mark other
// than . or , and a separator ParseSeparator refuses.
TableOptions TableOptionsFrom(const std::string& sep, const std::string& decimal,
                              const std::vector<std::string>& columns, const std::string& na);

// "standard input" for "-", the name itself otherwise.
std::string DisplayName(const std::string& sourceName);

}  // namespace quorvel_cli
