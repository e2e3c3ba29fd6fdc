#include "point_table.h"

#include <algorithm>
#include <cstdio>
#include "exit_status.h"
#include "shown_text.h"
#include "notions.h"
#include "number_text.h"
#include "quorvel/outcome.h"
#include "suggestion.h"

namespace quorvel_cli {

namespace {

// The newline is not in the set because getline has already removed it. Text of nothing but
// whitespace gives "", which callers use to recognise a blank line.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\f\v");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\f\v");
    return text.substr(first, last - first + 1);
}

// `quoted` matters when the first line is judged: a bare NA counts there as a missing value, while
// a quoted "NA" can be a column name.
struct Field {
    std::string text;
    bool quoted = false;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The fields of a line: `separator` separates them ('\0': runs of
// whitespace), whitespace around a field is dropped, and a field in double
// quotes may hold separators and doubled quotes.
std::vector<Field> SplitFields(const std::string& line, char separator, const std::string& where) {
    const bool whitespace = separator == '\0';
    auto isSeparator = [&](char c) { return whitespace ? IsBlank(c) : c == separator; };
    std::vector<Field> fields;
    std::size_t i = 0;
    // Each pass reads one field and the separator after it. With a real separator, "1,,2," gives
    // four fields: 1, empty, 2 and empty, because a separator at the end still starts one more
    // field.
    while (true) {
        while (i < line.size() && IsBlank(line[i]) && !(separator == '\t' && line[i] == '\t')) ++i;
        // In whitespace mode the end of the line starts no field, so blanks never produce an empty
        // one.
        if (whitespace && i >= line.size()) break;
        Field field;
        // A quote is special only as the first character of a field; one further in is kept as
        // ordinary text by the other branch.
        if (i < line.size() && line[i] == '"') {
            field.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    // Two quotes in a row stand for one, so "a""b" in the input becomes a"b. This
                    // must be tested before the quote is taken as the closing one.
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
            // Padding after the closing quote is dropped up to the separator. In whitespace mode
            // the blank is itself the separator and has to stay for the check below.
            if (!whitespace) {
                while (i < line.size() && IsBlank(line[i]) && line[i] != separator) ++i;
            }
            if (i < line.size() && !isSeparator(line[i])) {
                std::string message =
                    where + ": text after the closing quote of field " + std::to_string(fields.size() + 1);
                // The character found here often is the table's real separator, as when "a";"b" is
                // read with commas, so the message names the option that would read it.
                const char next = line[i];
                if (next == ';' || next == ',' || next == '\t') {
                    message += std::string("; the fields seem to be separated by ") +
                               (next == ';'   ? "semicolons: add --sep ';'"
                                : next == ',' ? "commas: add --sep ','"
                                              : "tabs: add --sep tab");
                    if (next == ';') message += " (and --decimal , if the numbers have decimal commas)";
                }
                throw InputError(QUORVEL_MALFORMED_CONTENT, message);
            }
        } else {
            std::size_t end = i;
            while (end < line.size() && !isSeparator(line[end])) ++end;
            field.text = Trim(line.substr(i, end - i));
            i = end;
        }
        fields.push_back(std::move(field));
        if (i >= line.size()) break;
        ++i;  // the separator
        // A run of blanks counts as one separator, so the rest of the run is skipped here.
        if (whitespace) {
            while (i < line.size() && IsBlank(line[i])) ++i;
            if (i >= line.size()) break;
        }
    }
    return fields;
}

// Reads the next line (without its line feed); false at the end of the
// input. Throws CliError naming the line when it is longer than `longest`.
bool NextLine(std::istream& in, std::string& line, std::size_t longest, std::size_t lineNumber,
              const std::string& name) {
    line.clear();
    std::streambuf* const buffer = in.rdbuf();
    if (buffer == nullptr) return false;
    bool any = false;
    for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
        any = true;
        if (c == '\n') return true;
        if (line.size() == longest) {
            throw InputError(QUORVEL_MALFORMED_CONTENT, name + ":" + std::to_string(lineNumber) +
                                                            ": the line is longer than " + std::to_string(longest) +
                                                            " bytes; expected one point per line");
        }
        line.push_back(static_cast<char>(c));
    }
    in.setstate(std::ios::eofbit);
    return any;
}

// "1 value", "3 values".
std::string Count(std::size_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// A hint when the first line starts with the notion keyword that starts a
// data file of the library's own format.
std::string LooksLikeDataFile(const std::vector<Field>& firstLine) {
    // The first field must equal a keyword exactly. The hint starts with "; " so that callers can
    // append it to any message, and is empty when it does not apply.
    if (firstLine.empty()) return "";
    const auto& known = KnownNotions();
    if (std::find(known.begin(), known.end(), firstLine[0].text) == known.end()) return "";
    return "; this looks like a data file of the library's own format: give it to quorvel run";
}

// Wraps stored header names as fields again, so that LooksLikeDataFile can also judge a header
// line whose fields are gone by the time the next row disagrees with it.
std::vector<Field> HeaderFields(const std::vector<std::string>& names) {
    std::vector<Field> fields;
    for (const std::string& name : names) fields.push_back(Field{name, false});
    return fields;
}

// The words R, spreadsheets and other programs write for a missing value.
bool IsMissing(const std::string& text) {
    // The comparison is exact, so "na" or "N/A" is not missing but ordinary text that fails as a
    // coordinate. An empty field counts, quoted or not.
    return text.empty() || text == "NA" || text == "NaN" || text == "nan" || text == "NAN" || text == "-nan";
}

// Refuses input that is not text: a UTF-16 or UTF-32 byte-order mark, or a
// NUL or other control byte that text never holds.
void CheckText(const std::string& line, std::size_t lineNumber, const std::string& name) {
    // Little-endian UTF-32 starts with the same two bytes, FF FE, and is refused here too. Its
    // big-endian form starts with a zero byte and is caught by the loop below.
    if (lineNumber == 1 && line.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(line[0]), b1 = static_cast<unsigned char>(line[1]);
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
            throw InputError(QUORVEL_MALFORMED_CONTENT,
                             name +
                                 ": the file is UTF-16 text (it starts with a UTF-16 byte-order mark); "
                                 "save or convert it as UTF-8 (for example iconv -f UTF-16 -t UTF-8)");
        }
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        // The four characters let through are ones Trim drops. Bytes from 0x80 up pass as well, so
        // UTF-8 names are accepted; the unsigned cast keeps those from comparing as negative.
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\f' && c != '\v') {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(c));
            std::string message = name + ":" + std::to_string(lineNumber) + ": byte " + code + " at position " +
                                  std::to_string(i + 1) + ": this is not a text file";
            message += c == 0 ? " (a binary file, or UTF-16 text: save it as UTF-8 text)"
                              : "; expected a table of numbers as text";
            throw InputError(QUORVEL_MALFORMED_CONTENT, message);
        }
    }
}

// The zero character stands for whitespace in SplitFields. kAuto would map to it as well, so the
// separator has to be detected before this is called.
char SeparatorChar(Separator separator) {
    switch (separator) {
        case Separator::kComma: return ',';
        case Separator::kSemicolon: return ';';
        case Separator::kTab: return '\t';
        default: return '\0';
    }
}

// With decimal commas a comma says nothing about the fields, so only semicolons and then tabs are
// looked for: "1,5;2,5" gives a semicolon. With a decimal point, tabs are not told apart from
// spaces, and a tabbed line without a comma is read as whitespace-separated.
Separator DetectSeparator(const std::string& content, char decimal) {
    if (decimal == ',') {
        if (content.find(';') != std::string::npos) return Separator::kSemicolon;
        if (content.find('\t') != std::string::npos) return Separator::kTab;
        return Separator::kWhitespace;
    }
    return content.find(',') != std::string::npos ? Separator::kComma : Separator::kWhitespace;
}

// What the first data row fixes: where the coordinates are and their names.
struct Layout {
    std::size_t width = 0;              // fields per row
    bool rowLabels = false;             // column 1 holds row labels
    std::vector<std::string> names;     // per field; empty without a header
    std::vector<std::size_t> selected;  // the coordinate columns, 0-based
    bool chosen = false;                // selected by --columns
};

std::string NameList(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        // The row-label column has an empty name and would leave a gap in the list.
        if (name.empty()) continue;
        list += (list.empty() ? "" : ", ") + name;
    }
    return list;
}

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::size_t> SelectColumns(const std::vector<std::string>& wanted, const Layout& layout,
                                       const std::string& name) {
    std::vector<std::size_t> selected;
    for (const std::string& token : wanted) {
        std::size_t column = layout.width;
        const auto named = std::find(layout.names.begin(), layout.names.end(), token);
        if (!token.empty() && named != layout.names.end()) {
            column = static_cast<std::size_t>(named - layout.names.begin());
        } else if (AllDigits(token)) {
            const unsigned long number = token.size() > 9 ? 0 : std::stoul(token);
            if (number < 1 || number > layout.width) {
                throw CliError(kExitUsage, "--columns " + token + ": " + name + " has " +
                                               Count(layout.width, "column") + ", numbered 1 to " +
                                               std::to_string(layout.width));
            }
            column = number - 1;
        } else {
            std::string message = "--columns " + Quote(token) + ": no column of " + name + " has this name";
            if (layout.names.empty()) {
                message +=
                    " (the table has no header row: give column numbers, 1 to " + std::to_string(layout.width) + ")";
            } else {
                const std::string nearest = NearestWord(token, layout.names);
                if (!nearest.empty()) message += "; did you mean " + nearest + "?";
                message += " The columns are " + NameList(layout.names);
            }
            throw CliError(kExitUsage, message);
        }
        if (std::find(selected.begin(), selected.end(), column) != selected.end()) {
            throw CliError(kExitUsage, "--columns selects column " + std::to_string(column + 1) +
                                           (layout.names.empty() ? "" : " (" + layout.names[column] + ")") + " twice");
        }
        selected.push_back(column);
    }
    return selected;
}

// Why a field is not a coordinate, with what would fix it.
std::string FieldFault(const Field& field, NumberStatus status, std::size_t column, const Layout& layout,
                       const TableOptions& options, Separator separator, bool firstLine,
                       const std::vector<Field>& fields, const std::vector<NumberStatus>& statuses) {
    // Describes the field first, then adds the hint of the first case that matches and returns.
    // The order matters: clues to a wrong separator come before the general advice about headers
    // and text columns, which would mislead for a row that was split wrongly.
    std::string message = "column " + std::to_string(column + 1) + ": ";
    const std::string& text = field.text;
    const bool missing = IsMissing(text);
    if (text.empty()) {
        message += "empty field; expected a coordinate";
    } else if (missing && status == NumberStatus::kNotANumber) {
        message += "missing value " + Quote(text) + "; expected a coordinate";
    } else {
        message += Quote(text) + " " + DescribeNumberStatus(status) +
                   "; expected a coordinate (a decimal number such as -1.25 or 3e-2)";
    }
    // A row-label column has an empty name, which is not worth quoting.
    if (!layout.names.empty() && !layout.names[column].empty()) {
        message += "; column " + std::to_string(column + 1) + " is " + Quote(layout.names[column]);
    }
    if (missing) {
        message += "; rows with a missing value are left out with --na skip";
        return message;
    }
    if (separator == Separator::kWhitespace && text.find(';') != std::string::npos) {
        message += "; the fields seem to be separated by semicolons: add --sep ';'";
        if (text.find(',') != std::string::npos) message += " (and --decimal , for decimal commas)";
        return message;
    }
    // A table with decimal commas lands here when its commas were taken as separators: "1,5;2,5"
    // splits into "1", "5;2" and "5", and the second field holds the semicolon.
    if (separator == Separator::kComma && text.find(';') != std::string::npos) {
        message += "; the fields seem to be separated by semicolons: add --sep ';'";
        if (options.decimal != ',') message += " --decimal , if the numbers have decimal commas";
        return message;
    }
    if (separator == Separator::kWhitespace && text.find(',') != std::string::npos) {
        message += options.separator == Separator::kAuto
                       ? "; the table is read as whitespace-separated because its first line has no comma"
                       : "";
        if (options.decimal != ',') message += "; for decimal commas add --decimal ,";
        return message;
    }
    // Whitespace has returned above, so semicolons or tabs are left. If the header name holds a
    // comma too, as with "x,y" over "1,2" under --sep tab, the commas separate fields; if only the
    // value does, they are taken as decimal marks.
    if (options.decimal != ',' && separator != Separator::kComma && text.find(',') != std::string::npos) {
        const bool headerToo = !layout.names.empty() && layout.names[column].find(',') != std::string::npos;
        message += headerToo ? "; the header and the rows seem to be separated by commas: give --sep ','"
                             : "; for decimal commas add --decimal ,";
        return message;
    }
    // The first content line was taken as data because a field in it is a number or all are
    // missing, so text beside numbers may be a faulty header or the library's own format.
    if (firstLine) {
        const std::string hint = LooksLikeDataFile(fields);
        message += hint.empty() ? "; a header row names every column and holds no number" : hint;
        return message;
    }
    if (!layout.chosen && status == NumberStatus::kNotANumber) {
        // A column of text among the coordinates: name the ones that are numbers.
        std::vector<std::string> numeric;
        // Only the failing row is consulted: under the header x, colour, y, the row "1.5 red 2"
        // suggests --columns x,y. A column without a name is given by its number.
        for (const std::size_t c : layout.selected) {
            if (statuses[c] == NumberStatus::kOk || IsMissing(fields[c].text)) {
                numeric.push_back(layout.names.empty() || layout.names[c].empty() ? std::to_string(c + 1)
                                                                                  : layout.names[c]);
            }
        }
        std::string list;
        for (const std::string& n : numeric) list += (list.empty() ? "" : ",") + n;
        message += "; to leave out columns that are not coordinates, select the others with --columns";
        if (!list.empty()) message += " " + list;
    }
    return message;
}

}  // namespace

Separator ParseSeparator(const std::string& text) {
    if (text == ",") return Separator::kComma;
    if (text == ";") return Separator::kSemicolon;
    if (text == "\t" || text == "tab" || text == "\\t") return Separator::kTab;
    if (text == " " || text == "whitespace" || text == "space") return Separator::kWhitespace;
    throw CliError(kExitUsage, "--sep " + Quote(text) + ": expected ',', ';', tab or whitespace");
}

TableOptions TableOptionsFrom(const std::string& sep, const std::string& decimal,
                              const std::vector<std::string>& columns, const std::string& na) {
    TableOptions options;
    if (!sep.empty()) options.separator = ParseSeparator(sep);
    if (decimal != "." && decimal != ",") throw CliError(kExitUsage, "--decimal \"" + decimal + "\": expected . or ,");
    options.decimal = decimal[0];
    options.columns = columns;
    options.skipMissing = na == "skip";
    return options;
}

std::string DisplayName(const std::string& sourceName) {
    return sourceName == "-" ? std::string("standard input") : sourceName;
}

PointTable ReadPointTable(std::istream& in, const std::string& sourceName, const TableOptions& options) {
    const std::string name = DisplayName(sourceName);
    if (options.decimal != '.' && options.decimal != ',') {
        throw CliError(kExitUsage, std::string("--decimal \"") + options.decimal + "\": expected . or ,");
    }
    if (options.decimal == ',' && options.separator == Separator::kComma) {
        throw CliError(kExitUsage,
                       "--decimal , cannot go with --sep ',': a comma cannot both separate fields and "
                       "mark decimals; tables with decimal commas are usually separated by ';'");
    }
    PointTable table;
    Separator separator = options.separator;
    bool formatKnown = false;
    bool headerPossible = true;
    bool haveHeader = false;
    std::vector<std::string> header;
    std::size_t firstRowLine = 0;  // the line that fixed the column count
    std::size_t headerLine = 0;
    Layout layout;
    std::string line;
    std::size_t lineNumber = 0;

    while (NextLine(in, line, options.longestLine, lineNumber + 1, name)) {
        ++lineNumber;
        CheckText(line, lineNumber, name);
        if (lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);  // byte order mark
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string content = separator == Separator::kTab ? line : Trim(line);
        if (Trim(content).empty() || Trim(content).front() == '#') continue;

        if (!formatKnown) {
            if (separator == Separator::kAuto) separator = DetectSeparator(content, options.decimal);
            table.commaSeparated = separator == Separator::kComma;
            formatKnown = true;
        }
        const std::string where = name + ":" + std::to_string(lineNumber);
        const std::vector<Field> fields = SplitFields(content, SeparatorChar(separator), where);

        // Convert every field; the first line may turn out to be a header.
        std::vector<float> values(fields.size());
        std::vector<NumberStatus> statuses(fields.size());
        std::size_t numbers = 0, missing = 0;
        for (std::size_t c = 0; c < fields.size(); ++c) {
            std::string text = fields[c].text;
            if (options.decimal == ',') std::replace(text.begin(), text.end(), ',', '.');
            statuses[c] = ParseFloat(text, values[c]);
            if (statuses[c] == NumberStatus::kOk) ++numbers;
            if (IsMissing(fields[c].text) && !fields[c].quoted) ++missing;
        }

        const bool firstLine = headerPossible;
        if (headerPossible) {
            headerPossible = false;
            if (numbers == 0 && missing < fields.size()) {
                for (const Field& field : fields) header.push_back(field.text);
                haveHeader = true;
                headerLine = lineNumber;
                continue;
            }
        }

        const std::size_t columns = fields.size();
        // A comma-separated table whose line holds spaces instead of commas.
        std::string separatorHint;
        if (separator == Separator::kComma && content.find(',') == std::string::npos &&
            content.find_first_of(" \t") != std::string::npos) {
            separatorHint = "; the table is read as comma-separated because its first line has a comma";
        }
        if (layout.width == 0) {
            // The first data row fixes the layout.
            layout.width = columns;
            if (haveHeader) {
                if (header.size() + 1 == columns) {
                    layout.rowLabels = true;
                    layout.names.push_back("");
                    layout.names.insert(layout.names.end(), header.begin(), header.end());
                } else if (header.size() == columns) {
                    layout.names = header;
                    layout.rowLabels = columns > 1 && header[0].empty();
                } else {
                    throw InputError(QUORVEL_MALFORMED_CONTENT,
                                     where + ": " + Count(columns, "value") + ", but the header on line " +
                                         std::to_string(headerLine) + " names " + Count(header.size(), "column") +
                                         LooksLikeDataFile(HeaderFields(header)) + separatorHint);
                }
            }
            if (!options.columns.empty()) {
                layout.selected = SelectColumns(options.columns, layout, name);
                layout.chosen = true;
            } else {
                for (std::size_t c = layout.rowLabels ? 1 : 0; c < columns; ++c) layout.selected.push_back(c);
                if (layout.rowLabels) {
                    table.notes.push_back("column 1 of " + name +
                                          " has no name in the header and is taken as row "
                                          "labels: it is left out (select columns with --columns)");
                }
            }
            for (const std::size_t c : layout.selected) {
                if (!layout.names.empty()) table.columnNames.push_back(layout.names[c]);
            }
            table.dimension = static_cast<int>(layout.selected.size());
            firstRowLine = lineNumber;
        } else if (columns != layout.width) {
            throw InputError(QUORVEL_MALFORMED_CONTENT,
                             where + ": " + Count(columns, "value") + ", but line " + std::to_string(firstRowLine) +
                                 " has " + std::to_string(layout.width) +
                                 "; every point needs the same number of coordinates" + separatorHint);
        }

        bool skip = false;
        for (const std::size_t c : layout.selected) {
            if (statuses[c] == NumberStatus::kOk) continue;
            if (options.skipMissing && IsMissing(fields[c].text)) {
                skip = true;
                continue;
            }
            throw InputError(QUORVEL_MALFORMED_CONTENT,
                             where + ": " +
                                 FieldFault(fields[c], statuses[c], c, layout, options, separator,
                                            firstLine && !haveHeader, fields, statuses));
        }
        if (skip) {
            table.skippedRowIndices.push_back(table.RowCount() + table.skippedRows);
            ++table.skippedRows;
            continue;
        }
        for (const std::size_t c : layout.selected) table.coordinates.push_back(values[c]);
    }
    if (in.bad()) throw InputError(QUORVEL_FILE_UNREADABLE, name + ": read error");
    if (table.skippedRows > 0) {
        table.notes.push_back(name + ": " + Count(table.skippedRows, "row") +
                              " with a missing value left out (--na skip)");
    }
    if (table.RowCount() == 0) {
        std::string message =
            name + (headerLine != 0 ? ": the header row is followed by no points" : ": no points (the table is empty)");
        if (table.skippedRows > 0) message = name + ": every row has a missing value; no points are left";
        throw InputError(QUORVEL_BAD_SIZE, message);
    }
    return table;
}

}  // namespace quorvel_cli
