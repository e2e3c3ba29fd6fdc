#include "point_table.h"

#include <algorithm>
#include <sstream>
#include "exit_status.h"
#include "notions.h"
#include "number_text.h"
#include "quorvel/outcome.h"

namespace quorvel_cli {

namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\f\v");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\f\v");
    return text.substr(first, last - first + 1);
}

struct Field {
    std::string text;
    bool quoted = false;
};

// The fields of a CSV line: commas separate them, whitespace around a field
// is dropped, and a field in double quotes may hold commas and doubled quotes.
std::vector<Field> SplitCsv(const std::string& line, const std::string& where) {
    std::vector<Field> fields;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        Field field;
        if (i < line.size() && line[i] == '"') {
            field.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field.text += '"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                field.text += line[i++];
            }
            if (!closed) throw InputError(QUORVEL_MALFORMED_CONTENT, where + ": a quoted field has no closing quote");
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            if (i < line.size() && line[i] != ',') {
                throw InputError(QUORVEL_MALFORMED_CONTENT,
                                 where + ": text after the closing quote of field " + std::to_string(fields.size() + 1));
            }
        } else {
            const auto comma = line.find(',', i);
            field.text = Trim(line.substr(i, comma == std::string::npos ? std::string::npos : comma - i));
            i = comma == std::string::npos ? line.size() : comma;
        }
        fields.push_back(std::move(field));
        if (i >= line.size()) break;
        ++i;  // the comma
    }
    return fields;
}

std::vector<Field> SplitWhitespace(const std::string& line) {
    std::vector<Field> fields;
    std::istringstream words(line);
    std::string word;
    while (words >> word) fields.push_back(Field{word, false});
    return fields;
}

// "1 value", "3 values".
std::string Count(std::size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// A hint when the first line starts with the notion keyword that starts a
// data file of the library's own format.
std::string LooksLikeDataFile(const std::vector<std::string>& firstLine) {
    if (firstLine.empty()) return "";
    const auto& known = KnownNotions();
    if (std::find(known.begin(), known.end(), firstLine[0]) == known.end()) return "";
    return "; this looks like a data file of the library's own format: give it to quorvel run";
}

}  // namespace

std::string DisplayName(const std::string& sourceName) {
    return sourceName == "-" ? std::string("standard input") : sourceName;
}

PointTable ReadPointTable(std::istream& in, const std::string& sourceName) {
    const std::string name = DisplayName(sourceName);
    PointTable table;
    bool formatKnown = false;
    bool headerPossible = true;
    std::size_t firstRowLine = 0;  // the line that fixed the column count
    std::size_t headerLine = 0;
    std::string line;
    std::size_t lineNumber = 0;

    while (std::getline(in, line)) {
        ++lineNumber;
        if (lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);  // byte order mark
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string content = Trim(line);
        if (content.empty() || content.front() == '#') continue;

        if (!formatKnown) {
            table.commaSeparated = content.find(',') != std::string::npos;
            formatKnown = true;
        }
        const std::string where = name + ":" + std::to_string(lineNumber);
        const std::vector<Field> fields = table.commaSeparated ? SplitCsv(content, where) : SplitWhitespace(content);

        // Convert every field; the first line may turn out to be a header.
        std::vector<float> values(fields.size());
        std::vector<NumberStatus> statuses(fields.size());
        std::size_t numbers = 0;
        for (std::size_t c = 0; c < fields.size(); ++c) {
            statuses[c] = ParseFloat(fields[c].text, values[c]);
            if (statuses[c] == NumberStatus::kOk) ++numbers;
        }

        const bool firstLine = headerPossible;
        if (headerPossible) {
            headerPossible = false;
            if (numbers == 0) {
                for (const Field& field : fields) table.columnNames.push_back(field.text);
                headerLine = lineNumber;
                continue;
            }
        }

        const int columns = static_cast<int>(fields.size());
        // A comma-separated table whose line holds spaces instead of commas.
        std::string separatorHint;
        if (table.commaSeparated && content.find(',') == std::string::npos &&
            content.find_first_of(" \t") != std::string::npos) {
            separatorHint = "; the table is read as comma-separated because its first line has a comma";
        }
        if (table.dimension == 0 && headerLine != 0 && columns != static_cast<int>(table.columnNames.size())) {
            throw InputError(QUORVEL_MALFORMED_CONTENT,
                             where + ": " + Count(columns, "value") + ", but the header on line " +
                                 std::to_string(headerLine) + " names " + Count(table.columnNames.size(), "column") +
                                 LooksLikeDataFile(table.columnNames) + separatorHint);
        }
        if (table.dimension != 0 && columns != table.dimension) {
            throw InputError(QUORVEL_MALFORMED_CONTENT,
                             where + ": " + Count(columns, "value") + ", but line " +
                                 std::to_string(firstRowLine) + " has " + std::to_string(table.dimension) +
                                 "; every point needs the same number of coordinates" + separatorHint);
        }
        for (std::size_t c = 0; c < fields.size(); ++c) {
            if (statuses[c] == NumberStatus::kOk) continue;
            std::string message = where + ": column " + std::to_string(c + 1) + ": ";
            if (fields[c].text.empty()) {
                message += "empty field; expected a coordinate";
            } else {
                message += Quote(fields[c].text) + " " + DescribeNumberStatus(statuses[c]) +
                           "; expected a coordinate (a decimal number such as -1.25 or 3e-2)";
                if (!table.commaSeparated && fields[c].text.find(',') != std::string::npos) {
                    message += "; the table is read as whitespace-separated because its first line has no comma";
                }
                if (firstLine) {
                    std::vector<std::string> texts;
                    for (const Field& field : fields) texts.push_back(field.text);
                    const std::string hint = LooksLikeDataFile(texts);
                    message += hint.empty() ? "; a header row names every column and holds no number" : hint;
                }
            }
            throw InputError(QUORVEL_MALFORMED_CONTENT, message);
        }
        if (table.dimension == 0) {
            table.dimension = columns;
            firstRowLine = lineNumber;
        }
        table.coordinates.insert(table.coordinates.end(), values.begin(), values.end());
    }
    if (in.bad()) throw InputError(QUORVEL_FILE_UNREADABLE, name + ": read error");
    if (table.RowCount() == 0) {
        throw InputError(QUORVEL_BAD_SIZE, name + (headerLine != 0 ? ": the header row is followed by no points"
                                                                   : ": no points (the table is empty)"));
    }
    return table;
}

}  // namespace quorvel_cli
